/*
 * Runs the engine on a script and picks apart what it prints: best moves, lines by prefix, and the
 * speed and time figures, which are masked so that outputs differing only there compare equal. A
 * separate group works in process, setting up a board from a FEN and replaying moves to say which
 * moves are legal.
 */
#include "support/uci_session.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "support/board_support.h"
#include "support/child_process.h"
#include "support/paths.h"
#include "uci/position_cmd.h"
#include "uci/report.h"

namespace uci_test {

std::string run_engine(const std::string& input, int* status, double timeout) {
    return run_with_input(engine_binary, input, status, timeout);
}

std::vector<std::string> bestmoves(const std::string& output) {
    std::vector<std::string> moves;
    const std::string word = "bestmove ";
    std::size_t line = 0;
    while (line < output.size()) {
        std::size_t end = output.find('\n', line);
        if (end == std::string::npos) end = output.size();
        // Keeps the rest of the line after the word, so "bestmove e2e4 ponder e7e5" gives "e2e4
        // ponder e7e5".
        if (output.compare(line, word.size(), word) == 0) moves.push_back(output.substr(line + word.size(), end - line - word.size()));
        line = end + 1;
    }
    return moves;
}

std::string last_bestmove(const std::string& output) {
    const std::vector<std::string> moves = bestmoves(output);
    return moves.empty() ? std::string() : moves.back();
}

int count_lines(const std::string& output, const std::string& prefix) {
    int n = 0;
    std::size_t line = 0;
    while (line < output.size()) {
        if (output.compare(line, prefix.size(), prefix) == 0) ++n;
        const std::size_t end = output.find('\n', line);
        if (end == std::string::npos) break;
        line = end + 1;
    }
    return n;
}

namespace {

// Every `key` followed by digits that end at one of the characters of `ends`
// becomes `key` followed by `mask`.
std::string mask_number(const std::string& text, const std::string& key, const char* mask, const char* ends) {
    std::string out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t k = text.find(key, at);
        if (k == std::string::npos) break;
        std::size_t d = k + key.size();
        const std::size_t digits = d;
        while (d < text.size() && std::isdigit(static_cast<unsigned char>(text[d]))) ++d;
        out.append(text, at, k - at);
        out += key;
        // strchr() also matches the terminating zero of `ends`, so a zero byte in the text is
        // ruled out first. Digits that run to the end of the text stay unmasked.
        if (d > digits && d < text.size() && text[d] != '\0' && std::strchr(ends, text[d])) {
            out += mask;
            // The end character is not consumed, so the space after one number can open the next
            // key.
            at = d;
        } else {
            at = digits;
        }
    }
    out.append(text, at, std::string::npos);
    return out;
}

}  // namespace

std::string mask_nps(const std::string& text) { return mask_number(text, " nps ", "N", " "); }

std::string mask_time(const std::string& text) { return mask_number(text, " time ", "T", " \n"); }

std::string erase_all(std::string text, const std::string& piece) {
    // The search resumes where the piece was cut, so `piece` must not be empty: an empty match
    // would never move on.
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at)) text.erase(at, piece.size());
    return text;
}

std::vector<std::string> legal_moves(const std::string& fen, const std::vector<std::string>& moves) {
    T_Bitboard board{};
    if (!read_playable_fen(board, "fen " + fen)) return {};
    for (const std::string& text : moves) {
        // The `::` reaches the board's generator; without it this function's own name would be
        // found.
        const std::vector<Move> legal = ::legal_moves(board);
        // Checked before it is played; an illegal move gives the same empty list as an unreadable
        // FEN or a position with no moves.
        if (std::none_of(legal.begin(), legal.end(), [&](Move m) { return move_text(m) == text; })) return {};
        play_move_string(board, text);
    }
    std::vector<std::string> out;
    for (Move m : ::legal_moves(board)) out.push_back(move_text(m));
    return out;
}

bool is_legal(const std::string& move, const std::string& fen, const std::vector<std::string>& moves) {
    const std::vector<std::string> legal = legal_moves(fen, moves);
    return std::find(legal.begin(), legal.end(), move) != legal.end();
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace uci_test
