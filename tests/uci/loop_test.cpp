// The command loop seen from outside: the engine runs as a child process
// and every byte it prints is compared with what the interface must read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/paths.h"
#include "support/uci_session.h"

namespace {

using namespace uci_test;

const std::string WARNING = "WARNING ! Unknown command\n";

std::string times(int n, const std::string& text) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

// ---------------------------------------------------------------------------
// Recognition of the command words, the replies byte for byte, exit status.

struct LoopCase {
    const char* name;
    std::string input;
    std::string output;
    int status;
};

void PrintTo(const LoopCase& c, std::ostream* out) { *out << c.name; }

class CommandLoop : public testing::TestWithParam<LoopCase> {};

TEST_P(CommandLoop, AnswersExactly) {
    const LoopCase& c = GetParam();
    int status = -2;
    const std::string output = run_engine(c.input, &status, 30);
    EXPECT_EQ(output, c.output);
    EXPECT_EQ(status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLoop,
    testing::Values(
        LoopCase{"handshake", "uci\n", HANDSHAKE, 0},
        LoopCase{"handshake_repeated", "uci\nuci\n", times(2, HANDSHAKE), 0},
        LoopCase{"readiness", "isready\n", READYOK, 0},
        LoopCase{"last_line_without_newline", "isready\nisready", times(2, READYOK), 0},
        LoopCase{"uci_with_trailing_blank", "uci \n", WARNING, 0},
        LoopCase{"uci_in_capitals", "UCI\n", WARNING, 0},
        // One carriage return before the line end is the DOS way of ending a
        // line, and dropped; any other stays part of the line.
        LoopCase{"isready_with_carriage_return", "isready\r\n", READYOK, 0},
        LoopCase{"handshake_with_carriage_returns", "uci\r\nisready\r\n", HANDSHAKE + std::string(READYOK), 0},
        LoopCase{"quit_with_carriage_return", "quit\r\nisready\n", "", 1},
        LoopCase{"carriage_return_at_end_of_input", "isready\r", READYOK, 0},
        LoopCase{"two_carriage_returns", "isready\r\r\n", WARNING, 0},
        LoopCase{"carriage_return_inside", "is\rready\n", WARNING, 0},
        LoopCase{"blank_before_carriage_return", "isready \r\n", WARNING, 0},
        LoopCase{"isready_after_tab", "\tisready\n", WARNING, 0},
        LoopCase{"debug_without_blank", "debug\n", WARNING, 0},
        LoopCase{"empty_line", "\n", WARNING, 0},
        LoopCase{"carriage_return_only", "\r\n", WARNING, 0},
        LoopCase{"position_followed_by_letter", "positionx\n", WARNING, 0},
        LoopCase{"position_alone", "position\n", WARNING, 0},
        LoopCase{"setoption_alone", "setoption\n", WARNING, 0},
        LoopCase{"ucinewgame_with_trailing_blank", "ucinewgame \n", WARNING, 0},
        LoopCase{"stop_in_capitals", "STOP\n", WARNING, 0},
        LoopCase{"ponderhit_with_trailing_blank", "ponderhit \n", WARNING, 0},
        LoopCase{"quit_with_trailing_blank_is_no_quit", "quit \nisready\n", WARNING + READYOK, 0},
        LoopCase{"silent_commands",
                 "debug on\ndebug \nponderhit\nstop\nucinewgame\nsetoption name Hash value 2\n"
                 "setoption name Style value 3\nsetoption \nposition startpos\n",
                 "", 0},
        LoopCase{"warning_does_not_stop_the_loop", "uci\nisready\nbogus\n\nisready\n",
                 HANDSHAKE + std::string(READYOK) + WARNING + WARNING + READYOK, 0},
        LoopCase{"quit", "quit\n", "", 1},
        LoopCase{"quit_ends_at_once", "isready\nquit\nisready\n", READYOK, 1},
        LoopCase{"quit_after_handshake", "uci\nquit\n", HANDSHAKE, 1},
        LoopCase{"end_of_input", "", "", 0}),
    CaseName());

// ---------------------------------------------------------------------------
// Commands around a search.

// Any line beginning with "go" is a "go" command: the rest of the word is
// the first token, which the command drops, so "goal depth 2" is "go depth 2".
TEST(CommandLoopSearch, LineBeginningWithGoIsGo) {
    int s1 = -2, s2 = -2;
    const std::string go = run_engine("uci\nposition startpos\ngo depth 2\n", &s1);
    const std::string goal = run_engine("uci\nposition startpos\ngoal depth 2\n", &s2);
    EXPECT_EQ(mask_nps(goal), mask_nps(go));
    EXPECT_EQ(count_lines(goal, "bestmove "), 1);
    EXPECT_TRUE(is_legal(last_bestmove(goal), START_FEN)) << goal;
    EXPECT_EQ(s1, 0);
    EXPECT_EQ(s2, 0);
}

// "ucinewgame" empties the table but keeps the board: the search after it is
// the same search of the position set before it.
TEST(CommandLoopSearch, UcinewgameKeepsTheBoard) {
    const std::string fen = "4k3/8/8/3q4/8/8/8/3QK3 w - - 0 1";
    const std::string set = "uci\nposition fen " + fen + "\n";
    const std::string plain = run_engine(set + "go depth 3\n");
    const std::string renewed = run_engine(set + "ucinewgame\ngo depth 3\n");
    EXPECT_EQ(mask_nps(renewed), mask_nps(plain));
    EXPECT_EQ(last_bestmove(renewed), "d1d5");

    // Without an iteration the answer is the position's first legal move,
    // the capture, and not the start position's b1a3.
    EXPECT_EQ(run_engine(set + "ucinewgame\ngo depth 0\n"), HANDSHAKE + std::string("bestmove d1d5\n"));
}

// A second "uci" draws new keys and a fresh table; the session goes on and
// still searches the position it had.
TEST(CommandLoopSearch, SecondHandshakeKeepsTheBoard) {
    const std::string out = run_engine("uci\nposition startpos moves e2e4\nuci\ngo depth 3\nisready\n");
    EXPECT_EQ(out.substr(0, 2 * std::string(HANDSHAKE).size()), times(2, HANDSHAKE));
    EXPECT_TRUE(is_legal(last_bestmove(out), START_FEN, {"e2e4"})) << out;
    EXPECT_EQ(out.substr(out.size() - std::string(READYOK).size()), READYOK);
}

// A "position" before the first "uci" draws keys early, but the first "uci"
// draws the generator's first keys again: everything after its handshake is
// what a session that starts with "uci" prints. (With the early keys kept,
// or a second set drawn, the table collides elsewhere and this search
// prints other lines.)
TEST(CommandLoopSearch, FirstHandshakeDrawsTheFirstKeys) {
    const std::string session = "position startpos moves e2e4 e7e5\ngo depth 8\n";
    int s1 = -2, s2 = -2;
    const std::string plain = run_engine("uci\n" + session, &s1);
    const std::string early = run_engine("position startpos\nuci\n" + session, &s2);
    ASSERT_EQ(plain.substr(0, std::string(HANDSHAKE).size()), HANDSHAKE);
    EXPECT_EQ(mask_nps(early), mask_nps(plain));
    EXPECT_EQ(count_lines(plain, "bestmove "), 1);
    EXPECT_EQ(s1, 0);
    EXPECT_EQ(s2, 0);
}

// ---------------------------------------------------------------------------
// "position" through the protocol. "go depth 0" answers the first legal move
// of the position in generation order, which shows which position the line
// left behind, side to move included.

struct PositionCase {
    const char* name;
    std::string setup;  // lines sent before the line under test
    std::string line;
    int move_errors;
    int fen_errors;
    std::string fen;                 // the position the line must leave ...
    std::vector<std::string> moves;  // ... reached by these moves
    std::string first;               // its first legal move
    std::string fen_problem = "";    // what the fen warning says, if there is one
};

void PrintTo(const PositionCase& c, std::ostream* out) { *out << c.name; }

class PositionThroughProtocol : public testing::TestWithParam<PositionCase> {};

TEST_P(PositionThroughProtocol, LeavesThisPosition) {
    const PositionCase& c = GetParam();
    const std::vector<std::string> legal = legal_moves(c.fen, c.moves);
    ASSERT_FALSE(legal.empty()) << "fixture position has no legal move";
    ASSERT_EQ(legal.front(), c.first) << "fixture disagrees with the generators";

    int status = -2;
    const std::string out = run_engine("uci\n" + c.setup + c.line + "\ngo depth 0\n", &status, 30);
    const std::string expected = HANDSHAKE + times(c.move_errors, "WARNING ! moves error\n") +
                                 times(c.fen_errors, "WARNING ! fen error: " + c.fen_problem + "\n") + "bestmove " +
                                 c.first + "\n";
    EXPECT_EQ(out, expected);
    EXPECT_EQ(status, 0);
}

const std::string PROMOTE = "8/P7/1k6/8/8/8/8/4K3 w - - 0 1";

INSTANTIATE_TEST_SUITE_P(
    Lines, PositionThroughProtocol,
    testing::Values(
        PositionCase{"startpos", "", "position startpos", 0, 0, START_FEN, {}, "b1a3"},
        PositionCase{"one_move", "", "position startpos moves e2e4", 0, 0, START_FEN, {"e2e4"}, "b8a6"},
        PositionCase{"two_moves", "", "position startpos moves e2e4 e7e5", 0, 0, START_FEN, {"e2e4", "e7e5"}, "e1e2"},
        PositionCase{"blanks_between_moves", "", "position startpos moves e2e4   e7e5  ", 0, 0, START_FEN,
                     {"e2e4", "e7e5"}, "e1e2"},
        PositionCase{"moves_word_without_moves", AFTER_E4, "position startpos moves ", 0, 0, START_FEN, {}, "b1a3"},
        PositionCase{"moves_word_without_blank", AFTER_E4, "position startpos moves", 0, 0, START_FEN, {}, "b1a3"},
        PositionCase{"any_line_without_fen_is_startpos", AFTER_E4, "position anything", 0, 0, START_FEN, {}, "b1a3"},
        PositionCase{"fen_word_without_blank_is_startpos", AFTER_E4, "position fen", 0, 0, START_FEN, {}, "b1a3"},
        PositionCase{"fen_found_anywhere", "", "position startpos fen 4k3/8/8/8/8/8/8/4K2R b K - 0 1", 0, 0,
                     "4k3/8/8/8/8/8/8/4K2R b K - 0 1", {}, "e8d7"},
        PositionCase{"unreachable_square", "", "position startpos moves e2e5", 1, 0, START_FEN, {}, "b1a3"},
        PositionCase{"rejected_move_then_good_one", "", "position startpos moves e2e5 e2e4", 1, 0, START_FEN,
                     {"e2e4"}, "b8a6"},
        PositionCase{"move_of_the_side_not_to_move", "", "position startpos moves e7e5", 1, 0, START_FEN, {}, "b1a3"},
        PositionCase{"rejected_in_the_middle", "", "position startpos moves e2e4 e7e4 e7e5", 1, 0, START_FEN,
                     {"e2e4", "e7e5"}, "e1e2"},
        PositionCase{"queen_letter_on_a_plain_move", "", "position startpos moves e2e4q", 0, 0, START_FEN, {"e2e4"},
                     "b8a6"},
        // The promoted piece decides the reply: a queen or rook on a8 covers a5.
        PositionCase{"promotion_to_queen", "", "position fen " + PROMOTE + " moves a7a8q", 0, 0, PROMOTE, {"a7a8q"},
                     "b6b5"},
        PositionCase{"promotion_to_rook", "", "position fen " + PROMOTE + " moves a7a8r", 0, 0, PROMOTE, {"a7a8r"},
                     "b6b5"},
        PositionCase{"promotion_to_bishop", "", "position fen " + PROMOTE + " moves a7a8b", 0, 0, PROMOTE, {"a7a8b"},
                     "b6a5"},
        PositionCase{"promotion_to_knight", "", "position fen " + PROMOTE + " moves a7a8n", 0, 0, PROMOTE, {"a7a8n"},
                     "b6a5"},
        // A line ended the DOS way: the carriage return is no promotion letter
        // and no part of a FEN field.
        PositionCase{"move_before_carriage_return", "", "position startpos moves e2e4\r", 0, 0, START_FEN, {"e2e4"},
                     "b8a6"},
        PositionCase{"promotion_letter_before_carriage_return", "", "position fen " + PROMOTE + " moves a7a8n\r", 0, 0,
                     PROMOTE, {"a7a8n"}, "b6a5"},
        PositionCase{"fen_before_carriage_return", "", "position fen 4k3/8/8/8/8/8/8/4K2R b K - 0 1\r", 0, 0,
                     "4k3/8/8/8/8/8/8/4K2R b K - 0 1", {}, "e8d7"},
        PositionCase{"promoted_queen_moves_on", "", "position fen " + PROMOTE + " moves a7a8q b6b5 a8h1", 0, 0,
                     PROMOTE, {"a7a8q", "b6b5", "a8h1"}, "b5a4"},
        PositionCase{"promoted_rook_cannot_move_diagonally", "", "position fen " + PROMOTE + " moves a7a8r b6b5 a8h1",
                     1, 0, PROMOTE, {"a7a8r", "b6b5"}, "e1d1"},
        PositionCase{"promotion_letter_in_capitals", "", "position fen " + PROMOTE + " moves a7a8Q b6b5", 2, 0,
                     PROMOTE, {}, "a7a8q"},
        PositionCase{"fen_refused_keeps_position", AFTER_E4, "position fen 8/8/8/8/8/8/8/8 w - - 0 1", 0, 1,
                     START_FEN, {"e2e4"}, "b8a6", "White has no king"},
        PositionCase{"fen_refused_with_moves", AFTER_E4, "position fen 8/8/8/8 w - - 0 1 moves e2e4", 0, 1,
                     START_FEN, {"e2e4"}, "b8a6", "4 ranks instead of 8"},
        PositionCase{"fen_empty", AFTER_E4, "position fen ", 0, 1, START_FEN, {"e2e4"}, "b8a6", "no piece placement"},
        // Positions that could not be played on, and a move that is no move.
        PositionCase{"fen_side_not_to_move_in_check", AFTER_E4, "position fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", 0, 1,
                     START_FEN, {"e2e4"}, "b8a6", "Black is in check with White to move"},
        PositionCase{"fen_king_capture_with_moves", AFTER_E4,
                     "position fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1 moves e1e8", 0, 1, START_FEN, {"e2e4"}, "b8a6",
                     "Black is in check with White to move"},
        PositionCase{"fen_trailing_words", AFTER_E4, "position fen 4k3/8/8/8/8/8/8/4K3 hello world", 0, 1, START_FEN,
                     {"e2e4"}, "b8a6", "side to move 'hello' is not w or b"},
        PositionCase{"fen_unknown_letter", AFTER_E4, "position fen Kxk w - - 0 1", 0, 1, START_FEN, {"e2e4"}, "b8a6",
                     "rank 8: 'x' is no piece letter or square count"},
        PositionCase{"move_into_check", "", "position startpos moves e2e4 f7f6 d1h5 e8f7", 1, 0, START_FEN,
                     {"e2e4", "f7f6", "d1h5"}, "g7g6"}),
    CaseName());

}  // namespace
