/*
 * Plays a game between two engine processes and records how it ended. After a handshake with both,
 * each ply rebuilds the board from the start position and the moves so far, tests for an end by
 * rule, sends the position and a "go" to the side to move, and times the answer. The reply is
 * charged to the clock before its move is checked, so a late answer loses on time whatever it
 * says. The referee's board, clocks and repetition counts belong to it alone; the engines only
 * ever see text.
 */
#include "support/referee.h"

#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <utility>

#include "board/attacks.h"
#include "support/board_support.h"
#include "support/child_process.h"
#include "uci/position_cmd.h"
#include "uci/report.h"

namespace {

// Microseconds on the steady clock, so a change of the system time during a game cannot alter a
// clock.
std::int64_t now_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct LegalMove {
    Move word;
    std::string text;
};

// Keeps the encoded move beside its text: the text is matched with the engine's answer, the
// encoded move then tells the piece and capture.
std::vector<LegalMove> legal_move_list(const T_Bitboard& board) {
    std::vector<LegalMove> out;
    for (Move m : legal_moves(board)) out.push_back({m, move_text(m)});
    return out;
}

// The half-move counter of a FEN (its fifth field), 0 when absent.
int fen_halfmove_clock(const std::string& fen) {
    // Each read overwrites `field`, so after five reads it holds the fifth: "w - - 12 40" after
    // the board field gives 12. A field that is not a number, such as "-", makes stoi() throw and
    // counts as 0.
    std::istringstream in(fen);
    std::string field;
    for (int k = 0; k < 5; ++k)
        if (!(in >> field)) return 0;
    try {
        return std::stoi(field);
    } catch (...) {
        return 0;
    }
}

std::string join(const std::vector<std::string>& moves) {
    std::string s;
    for (const std::string& m : moves) {
        if (!s.empty()) s += ' ';
        s += m;
    }
    return s;
}

// Keeps the end, where the last thing an engine printed is: of 1000 characters, "..." and the last
// 600.
std::string tail(const std::string& text, std::size_t n = 600) {
    return text.size() <= n ? text : "..." + text.substr(text.size() - n);
}

// rfind() from position 0 can match only at the start of the line, so these words further along do
// not count.
bool is_error_line(const std::string& line) {
    return line.rfind("ERROR", 0) == 0 || line.rfind("white test_", 0) == 0 || line.rfind("black test_", 0) == 0 ||
           line.rfind("WARNING", 0) == 0;
}

class Engine {
public:
    Engine(const std::string& program, const char* name) : process_(program), name_(name) {}

    ChildProcess& process() { return process_; }
    const char* name() const { return name_; }

    // "uci", "isready", "ucinewgame", "isready"; an empty string when all
    // were answered in time.
    std::string handshake(double timeout) {
        bool found = false;
        process_.send("uci\n");
        std::string out = process_.read_until("uciok", timeout, &found);
        if (!found) return std::string(name_) + " engine gave no \"uciok\"; it printed: " + tail(out);
        // The first round waits until start-up is done, the second until "ucinewgame" has been
        // dealt with.
        for (int round = 0; round < 2; ++round) {
            if (round == 1) process_.send("ucinewgame\n");
            process_.send("isready\n");
            out = process_.read_until("readyok", timeout, &found);
            if (!found) return std::string(name_) + " engine gave no \"readyok\"; it printed: " + tail(out);
        }
        return "";
    }

    // Why the engine stopped answering: it ended, or it is still thinking.
    std::string silence_reason() {
        // wait_exit() gives -1 both for a timeout and for a signal, so the time it took tells them
        // apart: a return well before the 0.5 s are up, under 400 ms, means the process has ended.
        const std::int64_t before = now_us();
        const int status = process_.wait_exit(0.5);
        if (status >= 0) return "the engine ended with exit status " + std::to_string(status);
        if (now_us() - before < 400000) return "the engine was killed by a signal";
        return "the engine is still running";
    }

    void quit() {
        process_.send("quit\n");
        // End of input follows "quit", so an engine that reads on finds nothing more to wait for.
        process_.close_input();
        process_.wait_exit(5);
    }

private:
    ChildProcess process_;
    const char* name_;
};

}  // namespace

const char* game_end_name(GameEnd end) {
    switch (end) {
    case GameEnd::checkmate: return "checkmate";
    case GameEnd::stalemate: return "stalemate";
    case GameEnd::repetition: return "threefold repetition";
    case GameEnd::fifty_moves: return "fifty-move rule";
    case GameEnd::insufficient_material: return "insufficient material";
    case GameEnd::move_cap: return "move cap";
    case GameEnd::forfeit: return "forfeit on time";
    case GameEnd::failure: return "failure";
    }
    return "?";
}

std::string GameRecord::summary() const {
    std::ostringstream s;
    s << result << " by " << game_end_name(end) << " after " << moves.size() << " plies in " << seconds << " s;"
      << " least clock left: white " << min_clock_ms[WHITE_SIDE] << " ms, black " << min_clock_ms[BLACK_SIDE]
      << " ms; longest move: white " << max_think_ms[WHITE_SIDE] << " ms, black " << max_think_ms[BLACK_SIDE]
      << " ms; time used: white " << total_think_ms[WHITE_SIDE] << " ms, black " << total_think_ms[BLACK_SIDE]
      << " ms";
    if (!detail.empty()) s << "\n" << detail;
    return s.str();
}

std::vector<std::string> legal_move_texts(const T_Bitboard& board) {
    std::vector<std::string> out;
    for (const LegalMove& m : legal_move_list(board)) out.push_back(m.text);
    return out;
}

bool side_to_move_in_check(const T_Bitboard& board) {
    return white_to_move(board) ? king_attacked<Colour::white>(board) != 0 : king_attacked<Colour::black>(board) != 0;
}

bool insufficient_material(const T_Bitboard& board) {
    const Bitboard heavy = board.white_piece[PAWN] | board.black_piece[PAWN] | board.white_piece[ROOK] |
                           board.black_piece[ROOK] | board.white_piece[QUEEN] | board.black_piece[QUEEN];
    if (heavy) return false;
    const Bitboard minors =
        board.white_piece[KNIGHT] | board.black_piece[KNIGHT] | board.white_piece[BISHOP] | board.black_piece[BISHOP];
    // At most one knight or bishop on the whole board: king and bishop against king is a draw, but
    // a bishop on each side counts two and the game goes on.
    return bit_count(minors) <= 1;
}

GameRecord play_game(const GameSetup& setup) {
    const std::int64_t game_start = now_us();
    GameRecord record;
    const TimeControl& tc = setup.clock;
    // Clocks run in microseconds, so the fractions of a millisecond lost in the "go" text do not
    // add up over a game.
    std::int64_t clock_us[2] = {tc.base_ms * 1000, tc.base_ms * 1000};
    int moves_made[2] = {0, 0};
    const bool by_movetime = tc.movetime_ms > 0;
    // Starts from the full allowance, so the first smaller remainder replaces it.
    for (int s : {WHITE_SIDE, BLACK_SIDE}) record.min_clock_ms[s] = by_movetime ? tc.movetime_ms : tc.base_ms;

    Engine white(setup.white_program, "white");
    Engine black(setup.black_program, "black");
    // Indexed by WHITE_SIDE and BLACK_SIDE, like the clocks.
    Engine* engines[2] = {&white, &black};

    const std::string start = setup.fen.empty() ? "position startpos" : "position fen " + setup.fen;
    int halfmove_clock = setup.fen.empty() ? 0 : fen_halfmove_clock(setup.fen);
    // Occurrences of each position by the engine's key. That key marks every
    // double step, even one no pawn can take, so a position right after one
    // never counts as repeated: at worst a draw is seen a few plies late.
    std::map<std::uint64_t, int> seen;

    // Only fills in the record; the caller must still leave the loop or return.
    auto finish = [&](GameEnd end, std::string result, std::string detail = "") {
        record.end = end;
        record.result = std::move(result);
        record.detail = std::move(detail);
    };
    // Reads the clocks when called, so a message built after the time was charged shows the
    // reduced clock.
    auto context = [&](const std::string& position_line) {
        std::ostringstream s;
        s << "at ply " << record.moves.size() << ", clocks white " << clock_us[WHITE_SIDE] / 1000 << " ms, black "
          << clock_us[BLACK_SIDE] / 1000 << " ms\n  " << position_line;
        return s.str();
    };

    for (Engine* e : engines) {
        const std::string error = e->handshake(setup.handshake_seconds);
        if (!error.empty()) {
            finish(GameEnd::failure, "*", error);
            record.seconds = double(now_us() - game_start) / 1e6;
            // quit() is skipped here; the processes are left to the destructors of `white` and
            // `black`.
            return record;
        }
    }

    T_Bitboard board{};
    for (;;) {
        const std::string position_line =
            record.moves.empty() ? start : start + " moves " + join(record.moves);
        set_position(board, position_line);
        const std::vector<LegalMove> legal = legal_move_list(board);
        const int mover = white_to_move(board) ? WHITE_SIDE : BLACK_SIDE;
        const char* mover_loses = mover == WHITE_SIDE ? "0-1" : "1-0";

        // Comes before the draw tests, so a mate given on the move that brings the counter to 100
        // still wins.
        if (legal.empty()) {
            if (side_to_move_in_check(board)) finish(GameEnd::checkmate, mover_loses);
            else finish(GameEnd::stalemate, "1/2-1/2");
            break;
        }
        // Counts the position before the move is asked for, the starting one included, so the
        // third occurrence ends the game at once.
        if (++seen[board.hash_key] >= 3) {
            finish(GameEnd::repetition, "1/2-1/2");
            break;
        }
        // The counter is in half-moves, so 100 is fifty moves by each side.
        if (halfmove_clock >= 100) {
            finish(GameEnd::fifty_moves, "1/2-1/2");
            break;
        }
        if (insufficient_material(board)) {
            finish(GameEnd::insufficient_material, "1/2-1/2");
            break;
        }
        if (int(record.moves.size()) >= setup.max_plies) {
            finish(GameEnd::move_cap, "1/2-1/2");
            break;
        }

        std::ostringstream go;
        if (by_movetime) {
            // The clock is refilled for every move, so the charge and forfeit tests below serve
            // both modes.
            clock_us[mover] = tc.movetime_ms * 1000;
            go << "go movetime " << tc.movetime_ms;
        } else {
            go << "go wtime " << clock_us[WHITE_SIDE] / 1000 << " btime " << clock_us[BLACK_SIDE] / 1000 << " winc "
               << tc.increment_ms << " binc " << tc.increment_ms;
            // Moves left in this side's period: with 40 per period, 40 before its first move, 1
            // after 39, and 40 again after 40.
            if (tc.moves_per_period > 0)
                go << " movestogo " << tc.moves_per_period - moves_made[mover] % tc.moves_per_period;
        }
        go << "\n";

        Engine& engine = *engines[mover];
        engine.process().send(position_line + "\n");
        // Waits beyond the clock, so an answer that is a little late is judged a loss on time and
        // not a missing answer. With 1000 ms left and 1 s of grace the wait is 2 s.
        const double wait = double(clock_us[mover]) / 1e6 + setup.grace_seconds;
        // Taken after the position is sent and just before "go", so writing the position line is
        // not charged to the engine.
        const std::int64_t sent = now_us();
        engine.process().send(go.str());
        bool found = false;
        const std::string out = engine.process().read_until("bestmove", wait, &found);
        const std::int64_t used = now_us() - sent;

        if (!found) {
            std::ostringstream s;
            s << engine.name() << " gave no bestmove (" << engine.silence_reason() << "; waited up to " << wait << " s) "
              << context(position_line) << "\n  " << go.str() << "  last output: " << tail(out);
            finish(GameEnd::failure, "*", s.str());
            break;
        }

        // Self-check lines and the move itself.
        std::string move;
        {
            std::istringstream lines(out);
            std::string line;
            while (std::getline(lines, line)) {
                if (is_error_line(line))
                    record.engine_errors.push_back(std::string(engine.name()) + " at ply " +
                                                   std::to_string(record.moves.size()) + ": " + line);
                if (line.rfind("bestmove", 0) == 0) {
                    std::istringstream words(line);
                    std::string word;
                    // Takes only the second word, so a "ponder" part is ignored. A bare "bestmove"
                    // leaves `move` empty, which fails the legality test below.
                    words >> word >> move;
                }
            }
        }

        // With 1000 ms left and 30.4 ms used, 969.6 ms remain: the record notes 30 ms of thought
        // and 969 ms left, and a 10 ms increment then makes 979.6 ms.
        clock_us[mover] -= used;
        const std::int64_t think_ms = used / 1000;
        record.total_think_ms[mover] += think_ms;
        if (think_ms > record.max_think_ms[mover]) record.max_think_ms[mover] = think_ms;
        if (clock_us[mover] / 1000 < record.min_clock_ms[mover]) record.min_clock_ms[mover] = clock_us[mover] / 1000;
        // Tested in microseconds, since dividing first would round an overrun of half a
        // millisecond to 0. The increment is added later and cannot rescue the move.
        if (clock_us[mover] < 0) {
            std::ostringstream s;
            s << engine.name() << " lost on time: it thought " << think_ms << " ms " << context(position_line)
              << "\n  " << go.str();
            finish(GameEnd::forfeit, mover_loses, s.str());
            break;
        }

        // Points into `legal`, which lives until the end of this pass.
        const LegalMove* played = nullptr;
        for (const LegalMove& m : legal)
            if (m.text == move) played = &m;
        if (!played) {
            std::ostringstream s;
            s << engine.name() << " answered \"bestmove " << move << "\", "
              << (move == "0000" ? "but it has legal moves" : "which is not a legal move") << " "
              << context(position_line) << "\n  " << go.str() << "  legal moves:";
            for (const LegalMove& m : legal) s << ' ' << m.text;
            finish(GameEnd::failure, "*", s.str());
            break;
        }

        if (!by_movetime) clock_us[mover] += tc.increment_ms * 1000;
        ++moves_made[mover];
        // Comes after the count goes up, so with 40 per period the new time arrives on completing
        // moves 40, 80 and so on.
        if (tc.moves_per_period > 0 && moves_made[mover] % tc.moves_per_period == 0) clock_us[mover] += tc.base_ms * 1000;
        const bool irreversible = move_piece(played->word) == PAWN || move_captured(played->word) != 0 ||
                                  move_kind(played->word) == EN_PASSANT;
        // Castling and other quiet piece moves add one; pawn moves and captures start again from
        // 0.
        halfmove_clock = irreversible ? 0 : halfmove_clock + 1;
        record.moves.push_back(move);
    }

    // Reached by every end inside the loop, failures included, so `seconds` also covers the
    // shutdown.
    for (Engine* e : engines) e->quit();
    record.seconds = double(now_us() - game_start) / 1e6;
    return record;
}
