// Hostile input through the protocol. The engine under test is the sanitizer
// build in the sanitizer test program, so a read or write out of bounds, an
// overflow or a leak of state between commands shows up here as a failed
// exit status, a self-check line or a move that is not legal.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "search/tt.h"
#include "support/child_process.h"
#include "support/paths.h"
#include "support/uci_session.h"

namespace {

using namespace uci_test;

const std::string FEN_ERROR = "WARNING ! fen error";
const std::string MOVES_ERROR = "WARNING ! moves error";

// Lines that the engine prints only when its own consistency checks fail.
void expect_no_self_check_failure(const std::string& out) {
    EXPECT_EQ(count_lines(out, "ERROR"), 0) << out;
    EXPECT_EQ(count_lines(out, "white test_"), 0) << out;
}

void expect_ends_ready(const std::string& out) {
    const std::string ready = READYOK;
    ASSERT_GE(out.size(), ready.size()) << out;
    EXPECT_EQ(out.substr(out.size() - ready.size()), ready);
}

// ---------------------------------------------------------------------------
// Malformed positions and moves: each is refused or cleaned up, the search
// that follows runs on the position it left, and the engine still answers.

struct HostileCase {
    const char* name;
    std::string lines;  // sent after "uci"
    int fen_errors;
    int move_errors;
    std::string fen;  // the position the lines must leave ...
    std::vector<std::string> moves;  // ... reached by these moves
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileInput : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, IsRefusedOrCleanedAndTheEngineGoesOn) {
    const HostileCase& c = GetParam();
    int status = -2;
    const std::string out = run_engine("uci\n" + c.lines + "go depth 3\nisready\n", &status, 60);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(count_lines(out, FEN_ERROR), c.fen_errors) << out;
    EXPECT_EQ(count_lines(out, MOVES_ERROR), c.move_errors) << out;
    expect_no_self_check_failure(out);
    expect_ends_ready(out);
    const std::vector<std::string> moves = bestmoves(out);
    ASSERT_EQ(moves.size(), 1u) << out;
    const std::vector<std::string> legal = legal_moves(c.fen, c.moves);
    if (legal.empty()) EXPECT_EQ(moves[0], "0000");
    else EXPECT_TRUE(is_legal(moves[0], c.fen, c.moves)) << moves[0];
}

std::string refused(const std::string& fen) { return AFTER_E4 + "position fen " + fen + "\n"; }
std::string fen_line(const std::string& fen) { return "position fen " + fen + "\n"; }

INSTANTIATE_TEST_SUITE_P(
    MovesAndFens, HostileInput,
    testing::Values(
        // Move tokens that name no move.
        HostileCase{"short_token_at_end", "position startpos moves e2e4 e7\n", 0, 1, START_FEN, {"e2e4"}},
        HostileCase{"one_letter_token", "position startpos moves e\n", 0, 1, START_FEN, {}},
        HostileCase{"squares_off_the_board", "position startpos moves i2i4 e2e9 b0a3 `1a3 e2e4\n", 0, 4, START_FEN,
                    {"e2e4"}},
        HostileCase{"promotion_letter_on_plain_moves", "position startpos moves g1f3r b1c3b e2e4n\n", 0, 3,
                    START_FEN, {}},
        HostileCase{"unknown_promotion_letter", fen_line("4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8x"), 0, 1,
                    "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", {}},
        HostileCase{"tab_inside_move_list", "position startpos moves e2e4\te7e5\n", 0, 2, START_FEN, {}},
        HostileCase{"carriage_return_after_move", "position startpos moves e2e4\r\n", 0, 0, START_FEN, {"e2e4"}},
        HostileCase{"carriage_return_inside_move_list", "position startpos moves e2e4\re7e5\r\n", 0, 2, START_FEN, {}},
        // Placements outside the board or out of reach of a game: the line is
        // refused and the position before it stays, side to move included.
        HostileCase{"first_row_too_long", refused("rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), 1, 0,
                    START_FEN, {"e2e4"}},
        HostileCase{"nine_rows", refused("4k3/8/8/8/8/8/8/8/4K3 w - - 0 1"), 1, 0, START_FEN, {"e2e4"}},
        HostileCase{"digits_run_past_the_board", refused("4k3/8/8/8/8/8/8/99999999999999999999999999999999K w - -"),
                    1, 0, START_FEN, {"e2e4"}},
        HostileCase{"no_kings", refused("8/8/8/8/8/8/8/8 w - - 0 1"), 1, 0, START_FEN, {"e2e4"}},
        HostileCase{"two_white_kings", refused("4k3/8/8/8/8/8/8/3KK3 w - - 0 1"), 1, 0, START_FEN, {"e2e4"}},
        HostileCase{"no_black_king", refused("8/8/8/8/8/8/8/4K3 w - - 0 1"), 1, 0, START_FEN, {"e2e4"}},
        HostileCase{"pawn_on_last_rank", refused("P3k3/8/8/8/8/8/8/4K3 w - - 0 1"), 1, 0, START_FEN, {"e2e4"}},
        HostileCase{"pawn_on_first_rank", refused("4k3/8/8/8/8/8/8/p3K3 b - - 0 1"), 1, 0, START_FEN, {"e2e4"}},
        HostileCase{"nine_pawns", refused("4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1"), 1, 0, START_FEN, {"e2e4"}},
        HostileCase{"seventeen_pieces", refused("rnbqkbnr/pppppppp/8/8/4Q3/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), 1, 0,
                    START_FEN, {"e2e4"}},
        HostileCase{"promoted_without_missing_pawn", refused("4k3/8/8/8/8/8/PPPPPPPP/QQ2K3 w - - 0 1"), 1, 0,
                    START_FEN, {"e2e4"}},
        HostileCase{"promoted_with_missing_pawn", fen_line("4k3/8/8/8/8/8/PPPPPPP1/QQ2K3 w - - 0 1"), 0, 0,
                    "4k3/8/8/8/8/8/PPPPPPP1/QQ2K3 w - - 0 1", {}},
        HostileCase{"trailing_digits", refused("4k3/8/8/8/8/8/8/4K39999999999999999999 w - - 0 1"), 1, 0, START_FEN,
                    {"e2e4"}},
        HostileCase{"many_slashes_after_placement", refused("4k3/8/8/8/8/8/8/4K3" + std::string(300, '/') + " b - -"),
                    1, 0, START_FEN, {"e2e4"}},
        HostileCase{"unknown_letter", refused("Kxk w - - 0 1"), 1, 0, START_FEN, {"e2e4"}},
        HostileCase{"seven_ranks", refused("4k3/8/3B4/3pP3/8/8/4K3 w - d6 0 1"), 1, 0, START_FEN, {"e2e4"}},
        HostileCase{"trailing_words", refused("4k3/8/8/8/8/8/8/4K3 hello world"), 1, 0, START_FEN, {"e2e4"}},
        // Castling rights without their king and rook are dropped.
        HostileCase{"castling_without_rooks", fen_line("4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1 moves e1g1"), 0, 1,
                    "4k3/8/8/8/8/8/8/4K3 w - - 0 1", {}},
        HostileCase{"castling_with_king_moved", fen_line("4k3/8/8/8/8/8/8/R2K3R w KQ - 0 1"), 0, 0,
                    "4k3/8/8/8/8/8/8/R2K3R w - - 0 1", {}},
        HostileCase{"black_castling_rooks_moved", fen_line("1r2k1r1/8/8/8/8/8/8/4K3 b kq - 0 1 moves e8g8"), 0, 1,
                    "1r2k1r1/8/8/8/8/8/8/4K3 b - - 0 1", {}},
        HostileCase{"castling_kept_when_possible", fen_line("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8"),
                    0, 0, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1g1", "e8c8"}},
        // An en-passant target is kept only behind an enemy pawn that just
        // made its double step.
        HostileCase{"en_passant_without_pawn", fen_line("4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1 moves d5e6"), 0, 1,
                    "4k3/8/8/3P4/8/8/8/4K3 w - - 0 1", {}},
        HostileCase{"en_passant_without_pawn_black", fen_line("4k3/8/8/8/3p4/8/8/4K3 b - e3 0 1 moves d4e3"), 0, 1,
                    "4k3/8/8/8/3p4/8/8/4K3 b - - 0 1", {}},
        HostileCase{"en_passant_on_wrong_rank", fen_line("4k3/8/8/3Pp3/8/8/8/4K3 w - e3 0 1 moves d5e6"), 0, 1,
                    "4k3/8/8/3Pp3/8/8/8/4K3 w - - 0 1", {}},
        HostileCase{"en_passant_kept", fen_line("4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1 moves d5e6"), 0, 0,
                    "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", {"d5e6"}},
        HostileCase{"en_passant_field_garbage", refused("4k3/8/8/3Pp3/8/8/8/4K3 w - z9 0 1"), 1, 0, START_FEN, {"e2e4"}},
        HostileCase{"en_passant_field_cut_short", refused("4k3/8/8/3Pp3/8/8/8/4K3 w - e"), 1, 0, START_FEN, {"e2e4"}},
        // A square taken by a piece is read as "-": no capture onto it.
        HostileCase{"en_passant_onto_own_bishop", fen_line("4k3/8/3B4/3pP3/8/8/8/4K3 w - d6 0 1 moves e5d6"), 0, 1,
                    "4k3/8/3B4/3pP3/8/8/8/4K3 w - - 0 1", {}},
        HostileCase{"en_passant_onto_enemy_bishop", fen_line("4k3/8/3b4/3pP3/8/8/8/4K3 w - d6 0 1"), 0, 0,
                    "4k3/8/3b4/3pP3/8/8/8/4K3 w - - 0 1", {}},
        // Missing fields mean none; the side to move stays as it was.
        HostileCase{"fields_missing_before_moves", fen_line("4k3/8/8/8/8/8/8/R3K2R w moves e1g1"), 0, 1,
                    "4k3/8/8/8/8/8/8/R3K2R w - - 0 1", {}},
        HostileCase{"no_en_passant_field", fen_line("4k3/8/8/8/8/8/8/R3K2R w KQ moves e1g1"), 0, 0,
                    "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", {"e1g1"}},
        HostileCase{"placement_only", refused("4k3/8/8/8/8/8/8/4K3"), 1, 0, START_FEN, {"e2e4"}},
        // Positions the side to move cannot play on are refused.
        HostileCase{"king_en_prise", refused("4k3/8/8/8/8/8/4R3/4K3 w - - 0 1"), 1, 0, START_FEN, {"e2e4"}},
        HostileCase{"king_capture_in_moves", refused("4k3/8/8/8/8/8/8/4R1K1 w - - 0 1 moves e1e8"), 1, 0, START_FEN,
                    {"e2e4"}},
        HostileCase{"kings_touching", refused("8/8/8/3kK3/8/8/8/8 b - - 0 1"), 1, 0, START_FEN, {"e2e4"}},
        HostileCase{"king_takes_king", refused("r1k5/rPK5/8/8/8/8/8/8 b - - 0 1"), 1, 0, START_FEN, {"e2e4"}},
        HostileCase{"check_answered_then_search", fen_line("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1 moves e1e2 e8d8"), 0, 0,
                    "4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", {"e1e2", "e8d8"}},
        // A move that leaves the own king attacked is no move.
        HostileCase{"move_into_check", fen_line("4k3/8/8/8/8/8/8/r3K3 w - - 0 1 moves e1f1"), 0, 1,
                    "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", {}},
        HostileCase{"king_walks_into_check", "position startpos moves e2e4 f7f6 d1h5 e8f7\n", 0, 1, START_FEN,
                    {"e2e4", "f7f6", "d1h5"}}),
    CaseName());

// A session may skip "uci": the first "position" or "go" draws the same keys
// silently, so the search is the one the session with "uci" makes.
TEST(HostileSession, SearchBeforeHandshakeUsesTheSameKeys) {
    const std::string session = "position startpos moves e2e4 e7e5 g1f3\ngo depth 6\n";
    int s1 = -2, s2 = -2;
    const std::string without = run_engine(session, &s1);
    const std::string with = run_engine("uci\n" + session, &s2);
    EXPECT_EQ(s1, 0);
    EXPECT_EQ(s2, 0);
    EXPECT_EQ(HANDSHAKE + mask_nps(without), mask_nps(with));
    EXPECT_TRUE(is_legal(last_bestmove(without), START_FEN, {"e2e4", "e7e5", "g1f3"}));
}

// ---------------------------------------------------------------------------
// Line length: 65533 characters are a line; a longer one is no command and
// is answered with the warning, and the reading goes on after it.

// The input is written when the case runs: every test program registers
// every case at its start, and these inputs are long.
struct LengthCase {
    const char* name;
    std::string (*input)();
    std::string output;  // exactly
};

void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.name; }

class LineLength : public testing::TestWithParam<LengthCase> {};

TEST_P(LineLength, OverlongLineIsAnUnknownCommand) {
    const LengthCase& c = GetParam();
    int status = -2;
    const std::string out = run_engine(c.input(), &status, 60);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, c.output);
}

std::string padded(const std::string& head, std::size_t length) { return head + std::string(length - head.size(), 'x'); }
// A line of `length` characters that sets the position after e2e4.
std::string e2e4_line(std::size_t length) {
    const std::string head = "position startpos moves e2e4";
    return head + std::string(length - head.size(), ' ');
}

const std::string UNKNOWN = "WARNING ! Unknown command\n";

INSTANTIATE_TEST_SUITE_P(
    Lines, LineLength,
    testing::Values(
        LengthCase{"longest_line", [] { return std::string(65533, 'x') + "\nisready\n"; }, UNKNOWN + READYOK},
        LengthCase{"one_too_long", [] { return std::string(65534, 'x') + "\nisready\n"; }, UNKNOWN + READYOK},
        LengthCase{"far_too_long", [] { return std::string(200000, 'x') + "\nisready\n"; }, UNKNOWN + READYOK},
        LengthCase{"two_in_a_row",
                   [] { return std::string(70000, 'x') + "\n" + std::string(65534, 'y') + "\nisready\n"; },
                   UNKNOWN + UNKNOWN + READYOK},
        LengthCase{"too_long_after_handshake", [] { return "uci\n" + std::string(70000, ' ') + "\nisready\n"; },
                   HANDSHAKE + UNKNOWN + READYOK},
        // The command word at its head does not make it a command.
        LengthCase{"too_long_isready", [] { return padded("isready ", 65534) + "\nisready\n"; }, UNKNOWN + READYOK},
        LengthCase{"too_long_go", [] { return "position startpos\n" + padded("go depth 0 ", 65534) + "\nisready\n"; },
                   UNKNOWN + READYOK},
        LengthCase{"too_long_quit_stays", [] { return padded("quit", 65534) + "\nisready\n"; }, UNKNOWN + READYOK},
        // A last line without its newline is dropped the same way.
        LengthCase{"too_long_at_end_of_input", [] { return "isready\n" + std::string(65534, 'x'); }, READYOK + UNKNOWN},
        LengthCase{"longest_go_line", [] { return "position startpos\n" + padded("go depth 0 ", 65533) + "\nisready\n"; },
                   "bestmove b1a3\n" + std::string(READYOK)},
        // The carriage return of a DOS line end does not count.
        LengthCase{"longest_line_with_carriage_return",
                   [] { return "position startpos\n" + e2e4_line(65533) + "\r\ngo depth 0\n"; },
                   "bestmove b8a6\n"},
        LengthCase{"one_too_long_with_carriage_return",
                   [] { return "position startpos\n" + e2e4_line(65534) + "\r\ngo depth 0\n"; }, UNKNOWN + "bestmove b1a3\n"},
        LengthCase{"longest_line_with_carriage_return_inside",
                   [] { return "position startpos\n" + e2e4_line(65533) + "\rx\ngo depth 0\n"; }, UNKNOWN + "bestmove b1a3\n"}),
    CaseName());

// An overlong line that arrives while a search polls is dropped silently,
// and the input is still read: the search runs to its depth and prints all
// of it, the "isready" behind the long line is answered once (by a later
// poll or by the loop), and "stop" and "quit" still work.
TEST(LineLengthDuringSearch, SearchCompletesAndTheInputIsStillRead) {
    const std::string setup = "uci\nposition startpos\ngo depth 9\n";
    int s1 = -2, s2 = -2;
    const std::string plain = run_engine(setup, &s1);
    const std::string cut = run_engine(setup + std::string(70000, 'x') + "\nisready\n", &s2);
    EXPECT_EQ(s1, 0);
    EXPECT_EQ(s2, 0);
    EXPECT_EQ(mask_nps(erase_all(cut, READYOK)), mask_nps(plain));
    EXPECT_EQ(count_lines(cut, "readyok"), 1);
    EXPECT_EQ(count_lines(cut, "WARNING"), 0) << "dropped silently during the search";
    EXPECT_TRUE(is_legal(last_bestmove(cut), START_FEN));
}

TEST(LineLengthDuringSearch, StopAndQuitAfterAnOverlongLineAreSeen) {
    for (const char* last : {"stop", "quit"}) {
        SCOPED_TRACE(last);
        ChildProcess engine(engine_binary);
        engine.send("uci\nposition startpos\ngo infinite\n");
        bool found = false;
        engine.read_until("info", 30, &found);
        ASSERT_TRUE(found);
        engine.send(std::string(100000, 'x') + "\n" + last + "\n");
        std::string rest;
        if (std::string(last) == "stop") {
            rest = engine.read_until("bestmove ", 30, &found);
            EXPECT_TRUE(found) << "stop behind the long line was not seen";
            engine.close_input();
            EXPECT_EQ(engine.wait_exit(30), 0);
        } else {
            EXPECT_EQ(engine.wait_exit(30), 1) << "quit behind the long line was not seen";
            rest = engine.read_all(5);
            EXPECT_EQ(count_lines(rest, "bestmove"), 0) << rest;
        }
        EXPECT_EQ(count_lines(rest, "WARNING"), 0);
    }
}

// ---------------------------------------------------------------------------
// A seeded random stream of malformed, truncated, oversized and valid lines.

class StreamMaker {
public:
    explicit StreamMaker(std::uint32_t seed) : random_(seed) {}

    std::string make(int lines) {
        std::string stream = "uci\n";
        for (int i = 0; i < lines; ++i) {
            bool trusted = false;
            const std::string line = next_line(trusted);
            stream += tame(line, trusted) + "\n";
        }
        // A search still running (one with a time limit polls, answers an
        // "isready" at once and goes on) ends at the "stop"; the last
        // "isready" is then surely read by the loop.
        return stream + "stop\nisready\n";
    }

private:
    unsigned below(unsigned n) { return unsigned(random_() % n); }
    bool chance(unsigned percent) { return below(100) < percent; }
    template <std::size_t N> const char* pick(const char* const (&list)[N]) { return list[below(N)]; }

    char random_byte() {
        static const char special[] = {'\0', '\r', '\t', ' ', ' ', '/', '-', '9', 'k', 'K'};
        if (chance(30)) return special[below(sizeof special)];
        char c;
        do c = char(below(256));
        while (c == '\n');
        return c;
    }

    std::string random_bytes(std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += random_byte();
        return s;
    }

    std::string number() {
        static const char* const numbers[] = {"0", "-1", "1", "255", "256", "65535", "65536", "-2147483648",
                                              "2147483647", "99999999999999999999999", "-99999999999999999", "+3",
                                              "3x", "", "1e9", "0x10", "-0"};
        return pick(numbers);
    }

    // A "go" line that ends by itself: a small depth, a short time, a clock
    // too short or negative; an unlimited search is always followed by "stop".
    std::string bounded_go() {
        static const char* const lines[] = {
            "go depth 1", "go depth 2", "go depth 3", "go depth 258", "go depth -254", "go depth +2",
            "go depth 0", "go depth abc", "go depth 3 infinite", "go infinite depth 2",
            "go wtime 99999999999999999999 btime -99999999999 depth 2", "go movetime 20", "go movetime 0",
            "go movetime -5", "go wtime 300 btime 300 winc 0 binc 0", "go wtime -5000 btime -5000",
            "go movestogo 0", "go wtime 200 btime 200 movestogo 1", "go depth 2 searchmoves e2e4 ponder",
            "go depth 2\r", "go  depth   2  ", "go depth 1 wtime", "go movetime 10 depth", "go depth 2 movetime"};
        if (chance(4)) return chance(50) ? "go infinite\nstop" : "go\nstop";
        return pick(lines);
    }

    std::string random_square() { return {char('a' + below(8)), char('1' + below(8))}; }

    // A placement with one king a side and material a game can reach, most
    // of the time; now and then a broken one.
    std::string random_fen() {
        char board[64];
        for (char& c : board) c = '.';
        auto place = [&](char piece, bool pawn) {
            for (int tries = 0; tries < 50; ++tries) {
                const unsigned s = pawn ? 8 + below(48) : below(64);
                if (board[s] == '.') {
                    board[s] = piece;
                    return;
                }
            }
        };
        place('K', false);
        place('k', false);
        for (const char* side : {"PNBRQ", "pnbrq"}) {
            const unsigned pawns = below(9);
            for (unsigned i = 0; i < pawns; ++i) place(side[0], true);
            for (int t = 1; t <= 4; ++t)
                for (unsigned i = 0, n = below(t == 4 ? 2 : 3); i < n; ++i) place(side[t], false);
        }
        if (chance(10)) board[below(64)] = "PpKkQ9x"[below(7)];
        std::string fen;
        for (int row = 7; row >= 0; --row) {
            int empty = 0;
            for (int file = 0; file < 8; ++file) {
                const char c = board[8 * row + file];
                if (c == '.') {
                    ++empty;
                    continue;
                }
                if (empty) fen += char('0' + empty);
                empty = 0;
                fen += c;
            }
            if (empty) fen += char('0' + empty);
            if (row) fen += '/';
        }
        static const char* const castling[] = {"KQkq", "-", "K", "q", "Kk", "KQkqKQkq", "x"};
        fen += chance(50) ? " w " : " b ";
        fen += pick(castling);
        fen += " " + (chance(70) ? std::string("-") : random_square()) + " 0 1";
        return fen;
    }

    // Up to `plies` legal moves from the position, chosen at random.
    std::string random_game(const std::string& fen, unsigned plies) {
        std::vector<std::string> moves;
        std::string text;
        for (unsigned i = 0; i < plies; ++i) {
            const std::vector<std::string> legal = legal_moves(fen, moves);
            if (legal.empty()) break;
            moves.push_back(legal[below(unsigned(legal.size()))]);
            text += " " + moves.back();
        }
        return text;
    }

    std::string truncated() {
        static const char* const lines[] = {
            "position fen", "position fen ", "position fen 8/8/8/8", "position fen 8/8/8/8/8/8/8/8",
            "position startpos moves e2", "position startpos moves e2e", "position startpos moves ",
            "position startpos moves", "position fen 4k3/8/8/8/8/8/8/4K3 w KQkq e", "position fen rnbqkbnr/pp",
            "position ", "go depth\nstop", "go wtime\nstop", "go btime 1000 winc", "setoption name Hash value",
            "setoption name Hash value ", "setoption name Hash", "setoption ", "setoption name", "debug ", "d",
            "i", "isread", "uc", "ucinewgam", "p", "stop ", "quit ", "ponder"};
        return pick(lines);
    }

    std::string valid() {
        static const char* const lines[] = {
            "isready", "ucinewgame", "uci", "setoption name Hash value 2", "setoption name Hash value 1",
            "setoption name Hash value 65537", "setoption name Hash value 0", "setoption name Hash value -65535",
            "position startpos", "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5",
            "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
            "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1 moves b4b1 h4g3",
            "position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8n", "debug on", "ponderhit", "stop"};
        return pick(lines);
    }

    std::string mutated(std::string line) {
        for (unsigned k = 0, n = 1 + below(3); k < n && !line.empty(); ++k) {
            const unsigned at = below(unsigned(line.size()));
            switch (below(3)) {
            case 0: line[at] = random_byte(); break;
            case 1: line.insert(line.begin() + at, random_byte()); break;
            default: line.erase(at, 1); break;
            }
        }
        return line;
    }

    std::string long_line() {
        const std::size_t length = 10000 + below(50001);
        switch (below(4)) {
        case 0: return random_bytes(length);
        case 1: {
            // A game that shuffles the knights back and forth: thousands of
            // moves, the replay counter wrapping many times.
            std::string line = "position startpos moves";
            while (line.size() < length) line += " g1f3 g8f6 f3g1 f6g8";
            return line;
        }
        case 2: return "position fen " + random_bytes(length);
        default: {
            std::string line = "go depth 2";
            while (line.size() < length) line += " " + std::string(pick({"x", "depth", "wtime", "nodes", "5"}));
            return line;
        }
        }
    }

    // "go" with an odd number; those the engine reads as no limit (or as
    // hours) are followed by "stop".
    std::string go_with_number() {
        const std::string n = number();
        const std::string line = std::string(pick({"go depth ", "go movetime ", "go wtime ", "go btime "})) + n;
        const bool depth = line.compare(0, 9, "go depth ") == 0;
        const bool short_search = !n.empty() && (depth ? n.size() <= 2 && n != "-1" : n.size() <= 3);
        return short_search ? line : line + "\nstop";
    }

    // `trusted` tells whether a "go" line among the result ends by itself.
    std::string next_line(bool& trusted) {
        static const char* const heads[] = {"go", "position ", "setoption ", "debug ", "uci", "isready"};
        const unsigned roll = below(1000);
        trusted = false;
        if (roll < 200) return random_bytes(below(80));
        if (roll < 400) return mutated(valid());
        if (roll < 500) return std::string(pick(heads)) + random_bytes(below(40));
        trusted = true;
        if (roll < 504) return long_line();
        if (roll < 600) return truncated();
        if (roll < 700) return valid();
        if (roll < 780) {
            const std::string fen = random_fen();
            std::string line = "position fen " + fen;
            if (chance(50)) line += " moves" + random_game(fen, below(6));
            if (chance(20)) line += " e2e4 a7a8q h1h8r 0000";
            return line;
        }
        if (roll < 800) return "position startpos moves" + random_game(START_FEN, 20 + below(120));
        if (roll < 840) return bounded_go();
        if (roll < 900) return "isready";
        if (roll < 980) return "setoption name Hash value " + number();
        return go_with_number();
    }

    // Keeps the stream from running forever or allocating a gigabyte: table
    // sizes stay small, "quit" stays out, and a random line that happens to
    // be a "go" (which may ask for any depth or none) gets a small depth as
    // its last tokens, twice in case a keyword before it takes the first
    // "depth" as its value. The C-string reading of the line would hide
    // anything behind a NUL byte, so those go.
    static std::string tame(std::string line, bool trusted) {
        if (line == "quit") return "#quit";
        if (line.compare(0, 10, "setoption ") == 0 && table_size(line) > 16) return "#" + line;
        if (!trusted && line.compare(0, 2, "go") == 0) {
            std::erase(line, '\0');
            return line + " depth 2 depth 2\nstop";
        }
        return line;
    }

    // The table size a "setoption" line asks for, as the engine reads it.
    static unsigned table_size(const std::string& line) { return parse_hash_option(line.c_str()); }

    std::mt19937 random_;
};

class RandomStream : public testing::TestWithParam<std::uint32_t> {};

TEST_P(RandomStream, EngineSurvivesAndStillAnswers) {
    const std::string stream = StreamMaker(GetParam()).make(sanitized_build() ? 1000 : 2000);
    int status = -2;
    const std::string out = run_engine(stream, &status, 300);
    EXPECT_EQ(status, 0) << "the engine died or hung";
    expect_ends_ready(out);
    expect_no_self_check_failure(out);
    EXPECT_GT(count_lines(out, "bestmove "), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomStream, testing::Values(1u, 2u, 3u));

}  // namespace
