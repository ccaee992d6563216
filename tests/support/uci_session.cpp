#include "support/uci_session.h"

#include <algorithm>
#include <cctype>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/movegen.h"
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

std::string mask_nps(const std::string& output) {
    std::string out;
    out.reserve(output.size());
    std::size_t i = 0;
    while (i < output.size()) {
        if (output.compare(i, 4, "nps ") == 0) {
            out += "nps N";
            i += 4;
            while (i < output.size() && std::isdigit(static_cast<unsigned char>(output[i]))) ++i;
        } else {
            out += output[i++];
        }
    }
    return out;
}

std::string erase_all(std::string text, const std::string& piece) {
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at)) text.erase(at, piece.size());
    return text;
}

namespace {

T_move_list pseudo_legal(const T_Bitboard& board) {
    T_move_list list;
    if (board.colour_move == 1) {
        generate_captures_white(board, list);
        generate_quiet_white(board, list);
    } else {
        generate_captures_black(board, list);
        generate_quiet_black(board, list);
    }
    return list;
}

// Makes entry i of the list; false (and the board as it was) when the move
// leaves the mover's king attacked.
template <Colour C> bool make_legal(T_Bitboard& board, T_move_list& list, std::uint8_t i, bool keep) {
    T_undo undo;
    make_move<C>(i, undo, list.moves, board);
    const bool legal = king_attacked<C>(board) == 0;
    if (!legal || !keep) unmake_move<C>(i, undo, list.moves, board);
    return legal;
}

bool try_move(T_Bitboard& board, T_move_list& list, std::uint8_t i, bool keep) {
    return board.colour_move == 1 ? make_legal<Colour::white>(board, list, i, keep)
                                  : make_legal<Colour::black>(board, list, i, keep);
}

}  // namespace

std::vector<std::string> legal_moves(const std::string& fen, const std::vector<std::string>& moves) {
    T_Bitboard board{};
    if (!read_fen(board, "fen " + fen)) return {};
    for (const std::string& text : moves) {
        T_move_list list = pseudo_legal(board);
        bool played = false;
        for (std::uint8_t i = 0; i < list.move_count && !played; ++i)
            if (move_text(list.moves[i]) == text) played = try_move(board, list, i, true);
        if (!played) return {};
    }
    std::vector<std::string> out;
    T_move_list list = pseudo_legal(board);
    for (std::uint8_t i = 0; i < list.move_count; ++i)
        if (try_move(board, list, i, false)) out.push_back(move_text(list.moves[i]));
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
