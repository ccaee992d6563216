// The report lines, byte for byte: move text, the progress line before each
// root move, the per-move line with its empty-line rule and its error block,
// the iteration line with its speed, "bestmove", the answers to "uci" and
// "isready"; then the same calls in the GUI dialect.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "board/move.h"
#include "search/clock.h"
#include "search/pv.h"
#include "search/score.h"
#include "search/search.h"
#include "search/state.h"
#include "support/case_name.h"
#include "support/fresh_search.h"
#include "uci/report.h"

namespace {

constexpr unsigned sq(const char* name) { return unsigned(name[0] - 'a') + 8 * unsigned(name[1] - '1'); }

constexpr Move quiet(unsigned piece, const char* from, const char* to) {
    return make_move_word(piece, QUIET, sq(from), sq(to), 0);
}

const Move E2E4 = quiet(PAWN, "e2", "e4");
const Move E7E5 = quiet(PAWN, "e7", "e5");
const Move G1F3 = quiet(KNIGHT, "g1", "f3");
const Move B8C6 = quiet(KNIGHT, "b8", "c6");
const Move F1B5 = quiet(BISHOP, "f1", "b5");
const Move G7H8N = make_move_word(PAWN, CAPTURE_PROMOTE_KNIGHT, sq("g7"), sq("h8"), ROOK);
const Move D1D8 = quiet(ROOK, "d1", "d8");
const Move G8H7 = quiet(KING, "g8", "h7");
const Move D8H8 = quiet(ROOK, "d8", "h8");

T_PV line_of(std::vector<Move> moves, std::int32_t score_move) {
    T_PV pv{};
    for (std::size_t k = 0; k < moves.size(); ++k) pv.pv_moves[k] = moves[k];
    pv.pv_length = std::uint8_t(moves.size());
    pv.score_move = score_move;
    return pv;
}

// Every test starts, and leaves the program, with the report memories of a
// fresh program.
class Reports : public FreshSearch {};

// ---------------------------------------------------------------------------

struct MoveTextCase {
    const char* name;
    Move move;
    const char* text;
};

// The case by name in test listings.
void PrintTo(const MoveTextCase& c, std::ostream* os) { *os << c.name; }

const MoveTextCase move_text_cases[] = {
    {"PawnPush", E2E4, "e2e4"},
    {"KnightCorner", quiet(KNIGHT, "a1", "b3"), "a1b3"},
    {"Capture", make_move_word(PAWN, CAPTURE, sq("d4"), sq("e5"), PAWN), "d4e5"},
    {"CapturePromotionKnight", G7H8N, "g7h8n"},
    {"CapturePromotionBishop", make_move_word(PAWN, CAPTURE_PROMOTE_BISHOP, sq("b2"), sq("a1"), ROOK), "b2a1b"},
    {"CapturePromotionRook", make_move_word(PAWN, CAPTURE_PROMOTE_ROOK, sq("a7"), sq("b8"), KNIGHT), "a7b8r"},
    {"CapturePromotionQueen", make_move_word(PAWN, CAPTURE_PROMOTE_QUEEN, sq("g2"), sq("h1"), ROOK), "g2h1q"},
    {"PromotionKnight", make_move_word(PAWN, PROMOTE_KNIGHT, sq("h7"), sq("h8"), 0), "h7h8n"},
    {"PromotionBishop", make_move_word(PAWN, PROMOTE_BISHOP, sq("c2"), sq("c1"), 0), "c2c1b"},
    {"PromotionRook", make_move_word(PAWN, PROMOTE_ROOK, sq("b2"), sq("b1"), 0), "b2b1r"},
    {"PromotionQueen", make_move_word(PAWN, PROMOTE_QUEEN, sq("e7"), sq("e8"), 0), "e7e8q"},
    {"WhiteCastlesShort", make_move_word(KING, CASTLE_KING, sq("e1"), sq("g1"), 0), "e1g1"},
    {"WhiteCastlesLong", make_move_word(KING, CASTLE_QUEEN, sq("e1"), sq("c1"), 0), "e1c1"},
    {"BlackCastlesShort", make_move_word(KING, CASTLE_KING, sq("e8"), sq("g8"), 0), "e8g8"},
    {"BlackCastlesLong", make_move_word(KING, CASTLE_QUEEN, sq("e8"), sq("c8"), 0), "e8c8"},
    {"WhiteEnPassant", make_move_word(PAWN, EN_PASSANT, sq("e5"), sq("d6"), PAWN), "e5d6"},
    {"BlackEnPassant", make_move_word(PAWN, EN_PASSANT, sq("b4"), sq("a3"), PAWN), "b4a3"},
    {"FarCorner", quiet(QUEEN, "h8", "a1"), "h8a1"},
};

class MoveText : public testing::TestWithParam<MoveTextCase> {};

TEST_P(MoveText, LongAlgebraic) {
    const MoveTextCase& c = GetParam();
    EXPECT_EQ(move_text(c.move), c.text);
    char buffer[8] = "#######";
    move_text(c.move, buffer);
    EXPECT_STREQ(buffer, c.text);
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveText, testing::ValuesIn(move_text_cases), CaseName());

// ---------------------------------------------------------------------------

TEST_F(Reports, CurrmoveLine) {
    T_move_list list{};
    list.moves[0] = G1F3;
    list.moves[1] = E2E4;
    list.moves[2] = G7H8N;
    list.move_count = 3;
    testing::internal::CaptureStdout();
    print_currmove(list, 3, 1, 5);
    print_currmove(list, 1, 2, 2);
    print_currmove(list, 255, 0, 200);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "info currmove e2e4 currmovenumber 3 depth 5\n"
              "info currmove g7h8n currmovenumber 1 depth 2\n"
              "info currmove g1f3 currmovenumber 255 depth 200\n");
}

// ---------------------------------------------------------------------------

struct InfoPvCase {
    const char* name;
    std::int32_t last_score;  // report memory before the call
    std::uint8_t last_depth;
    std::uint8_t white_to_move;
    std::vector<Move> line;
    std::int32_t line_score;  // score_move of the line
    std::uint64_t nodes;
    std::uint8_t depth;
    std::int32_t score;  // White's point of view
    const char* text;
    std::int32_t last_score_after;
    std::uint8_t last_depth_after;
};

void PrintTo(const InfoPvCase& c, std::ostream* os) { *os << c.name; }

const std::vector<Move> RUY = {E2E4, E7E5, G1F3, B8C6, F1B5};

const InfoPvCase info_pv_cases[] = {
    {"WhiteCentipawns", NO_REPORT_YET, 0, 1, RUY, 34, 1234, 5, 34,
     "info  depth 5 seldepth 5 score cp 34 nodes 1234 pv e2e4 e7e5 g1f3 b8c6 f1b5 \n", 34, 5},
    {"BlackGoodForBlack", 0, 1, 0, {E7E5}, -150, 77, 3, -150,
     "info  depth 3 seldepth 1 score cp 150 nodes 77 pv e7e5 \n", -150, 3},
    {"BlackBadForBlack", 0, 1, 0, {E7E5}, 150, 77, 3, 150,
     "info  depth 3 seldepth 1 score cp -150 nodes 77 pv e7e5 \n", 150, 3},
    {"SameScoreSameDepthOnlyEmptyLine", 34, 5, 1, RUY, 34, 5000, 5, 34, "\n", 34, 5},
    {"SameScoreNewDepthEmptyLineThenLine", 34, 5, 1, RUY, 34, 5000, 6, 34,
     "\ninfo  depth 6 seldepth 5 score cp 34 nodes 5000 pv e2e4 e7e5 g1f3 b8c6 f1b5 \n", 34, 6},
    {"NewScoreSameDepth", 34, 5, 1, RUY, 35, 5000, 5, 35,
     "info  depth 5 seldepth 5 score cp 35 nodes 5000 pv e2e4 e7e5 g1f3 b8c6 f1b5 \n", 35, 5},
    {"SameScoreOtherColourStillEmpty", 34, 5, 0, RUY, 34, 5000, 5, 34, "\n", 34, 5},
    {"WhiteMatesInOne", 0, 0, 1, {D1D8}, 999000, 20, 1, 999000,
     "info  depth 1 seldepth 1 score mate 1 nodes 20 pv d1d8 \n", 999000, 1},
    {"WhiteMatesInTwo", 0, 0, 1, {D1D8, G8H7, D8H8}, 997000, 210, 2, 997000,
     "info  depth 2 seldepth 3 score mate 2 nodes 210 pv d1d8 g8h7 d8h8 \n", 997000, 2},
    {"WhiteIsMated", 0, 0, 1, {G1F3, E7E5}, -998000, 9, 4, -998000,
     "info  depth 4 seldepth 2 score mate -1 nodes 9 pv g1f3 e7e5 \n", -998000, 4},
    {"BlackMatesInOne", 0, 0, 0, {E7E5}, -999000, 9, 2, -999000,
     "info  depth 2 seldepth 1 score mate 1 nodes 9 pv e7e5 \n", -999000, 2},
    {"BlackIsMated", 0, 0, 0, {E7E5, G1F3}, 998000, 9, 2, 998000,
     "info  depth 2 seldepth 2 score mate -1 nodes 9 pv e7e5 g1f3 \n", 998000, 2},
    {"EdgeOfCentipawns", 0, 0, 1, {E2E4}, 900000, 1, 1, 900000,
     "info  depth 1 seldepth 1 score cp 900000 nodes 1 pv e2e4 \n", 900000, 1},
    {"FirstMateScore", 0, 0, 1, {E2E4}, 900001, 1, 1, 900001,
     "info  depth 1 seldepth 1 score mate 1 nodes 1 pv e2e4 \n", 900001, 1},
    {"EdgeOfCentipawnsNegative", 0, 0, 1, {E2E4}, -900000, 1, 1, -900000,
     "info  depth 1 seldepth 1 score cp -900000 nodes 1 pv e2e4 \n", -900000, 1},
    {"LineScoreOfOtherSignPrintsLine", 0, 0, 1, {E2E4}, 40, 3, 1, -40,
     "info  depth 1 seldepth 1 score cp -40 nodes 3 pv e2e4 \n", -40, 1},
    {"LineMismatchBlock", 0, 0, 1, {E2E4, E7E5}, 35, 99, 3, 40,
     "info  depth 3 seldepth 2 score cp 40 nodes 99\nERROR LINE \n value = 40\n p_PV_best_point.score_move = 35\n"
     "**********************\n  \n\n",
     40, 3},
    {"EmptyLine", 7, 7, 1, {}, 0, 0, 1, 0, "info  depth 1 seldepth 0 score cp 0 nodes 0 pv \n", 0, 1},
};

class InfoPv : public Reports, public testing::WithParamInterface<InfoPvCase> {};

TEST_P(InfoPv, LineAndReportMemory) {
    const InfoPvCase& c = GetParam();
    report_memory.last_info_score = c.last_score;
    report_memory.last_info_depth = c.last_depth;
    const T_PV pv = line_of(c.line, c.line_score);
    testing::internal::CaptureStdout();
    print_info_pv(c.white_to_move, pv, c.nodes, c.depth, c.score);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
    EXPECT_EQ(report_memory.last_info_score, c.last_score_after);
    EXPECT_EQ(int(report_memory.last_info_depth), int(c.last_depth_after));
}

INSTANTIATE_TEST_SUITE_P(Cases, InfoPv, testing::ValuesIn(info_pv_cases), CaseName());

// The memory starts at a score no search gives, and carries from one call
// (and one search) to the next.
TEST_F(Reports, InfoPvSequenceCarriesMemory) {
    report_memory.last_info_score = NO_REPORT_YET;
    report_memory.last_info_depth = 0;
    const T_PV pv = line_of(RUY, 12);
    testing::internal::CaptureStdout();
    print_info_pv(1, pv, 10, 5, 12);
    print_info_pv(1, pv, 20, 5, 12);
    print_info_pv(1, pv, 30, 6, 12);
    print_info_pv(1, pv, 40, 6, 12);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "info  depth 5 seldepth 5 score cp 12 nodes 10 pv e2e4 e7e5 g1f3 b8c6 f1b5 \n"
              "\n"
              "\ninfo  depth 6 seldepth 5 score cp 12 nodes 30 pv e2e4 e7e5 g1f3 b8c6 f1b5 \n"
              "\n");
    EXPECT_EQ(report_memory.last_info_score, 12);
    EXPECT_EQ(int(report_memory.last_info_depth), 6);
}

// ---------------------------------------------------------------------------

struct IterationCase {
    const char* name;
    std::uint8_t colour_move;
    std::vector<Move> line;  // the line that stands after the depth
    std::uint64_t nodes;
    std::int64_t microseconds;  // processor time of the iteration
    std::uint8_t depth;
    std::int32_t score;
    const char* text;
};

void PrintTo(const IterationCase& c, std::ostream* os) { *os << c.name; }

const IterationCase iteration_cases[] = {
    {"FlooredAt10ms", 1, {E2E4}, 20, 5000, 1, 40, "info  nps 2000 depth 1 seldepth 1 score cp 40 nodes 20 pv e2e4 \n"},
    {"ZeroTimeFloored", 1, {E2E4}, 20, 0, 1, 40, "info  nps 2000 depth 1 seldepth 1 score cp 40 nodes 20 pv e2e4 \n"},
    // 21 / 0.0105 is a hair below 2000 in doubles: truncated, not rounded.
    {"TruncatesNotRounds", 1, {E2E4}, 21, 10500, 1, 40,
     "info  nps 1999 depth 1 seldepth 1 score cp 40 nodes 21 pv e2e4 \n"},
    {"Truncated", 1, RUY, 1000, 300000, 5, -3,
     "info  nps 3333 depth 5 seldepth 5 score cp -3 nodes 1000 pv e2e4 e7e5 g1f3 b8c6 f1b5 \n"},
    {"HalfSecond", 0, {E7E5, G1F3}, 12345, 500000, 2, -150,
     "info  nps 24690 depth 2 seldepth 2 score cp 150 nodes 12345 pv e7e5 g1f3 \n"},
    {"BlackMatesInTwo", 0, {E7E5, G1F3, B8C6}, 300, 5000, 3, -997000,
     "info  nps 30000 depth 3 seldepth 3 score mate 2 nodes 300 pv e7e5 g1f3 b8c6 \n"},
    {"WhiteAlreadyMated", 1, {}, 0, 0, 1, -1000000, "info  nps 0 depth 1 seldepth 0 score mate 0 nodes 0 pv \n"},
    {"BlackAlreadyMated", 0, {}, 0, 0, 1, 1000000, "info  nps 0 depth 1 seldepth 0 score mate 0 nodes 0 pv \n"},
};

class IterationInfo : public Reports, public testing::WithParamInterface<IterationCase> {};

TEST_P(IterationInfo, LineWithSpeed) {
    const IterationCase& c = GetParam();
    const T_PV line = line_of(c.line, c.score);
    T_Bitboard board{};
    board.colour_move = c.colour_move;
    // The driver's time of an iteration, with its floor.
    search_state.time_start = 1000000;
    search_state.time_now = search_state.time_start + c.microseconds;
    const double seconds = time_elapsed();
    testing::internal::CaptureStdout();
    print_iteration_info(board, c.nodes, seconds, c.depth, c.score, line);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, IterationInfo, testing::ValuesIn(iteration_cases), CaseName());

// The iteration line never touches the per-move memory.
TEST_F(Reports, IterationLineLeavesInfoMemory) {
    report_memory.last_info_score = 5;
    report_memory.last_info_depth = 9;
    T_Bitboard board{};
    board.colour_move = 1;
    testing::internal::CaptureStdout();
    print_iteration_info(board, 20, 0.01, 9, 5, line_of({E2E4}, 5));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(report_memory.last_info_score, 5);
    EXPECT_EQ(int(report_memory.last_info_depth), 9);
}

// ---------------------------------------------------------------------------

TEST_F(Reports, Bestmove) {
    testing::internal::CaptureStdout();
    print_bestmove(G7H8N);
    print_bestmove(make_move_word(KING, CASTLE_QUEEN, sq("e8"), sq("c8"), 0));
    print_bestmove(0);  // no legal move
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "bestmove g7h8n\nbestmove e8c8\nbestmove 0000\n");
}

// ---------------------------------------------------------------------------

TEST_F(Reports, HandshakeEndAndReadiness) {
    testing::internal::CaptureStdout();
    print_uciok();
    print_readyok();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "uciok \nreadyok \n\n");
}

// ---------------------------------------------------------------------------
// The GUI dialect, on a clock the test sets: "go" was read at 5 s.

std::int64_t clock_now = 0;
std::int64_t test_clock() { return clock_now; }
constexpr std::int64_t GO_READ_AT = 5000000;

class GuiReports : public Reports {
protected:
    void SetUp() override {
        Reports::SetUp();
        output_dialect = Dialect::gui;
        report_clock = test_clock;
        start_reports(GO_READ_AT);
        at_milliseconds(0);
    }
    void TearDown() override {
        output_dialect = Dialect::plain;
        report_clock = wall_clock;
        Reports::TearDown();
    }
    static void at_milliseconds(std::int64_t ms) { clock_now = GO_READ_AT + ms * 1000; }
    static std::string per_move(std::uint8_t white, const T_PV& pv, std::uint64_t nodes, std::uint8_t depth,
                                std::int32_t score) {
        testing::internal::CaptureStdout();
        print_info_pv(white, pv, nodes, depth, score);
        return testing::internal::GetCapturedStdout();
    }
    static std::string iteration(std::uint8_t colour, std::uint8_t depth, std::int32_t score, const T_PV& line) {
        T_Bitboard board{};
        board.colour_move = colour;
        testing::internal::CaptureStdout();
        print_iteration_info(board, 999, 0.5, depth, score, line);  // its nodes and seconds are the plain line's
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(GuiReports, HandshakeEndAndReadinessWithoutBlanks) {
    testing::internal::CaptureStdout();
    print_uciok();
    print_readyok();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "uciok\nreadyok\n");
}

TEST_F(GuiReports, CurrmoveLineCarriesNoDepth) {
    T_move_list list{};
    list.moves[0] = G7H8N;
    list.move_count = 1;
    testing::internal::CaptureStdout();
    print_currmove(list, 7, 0, 5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "info currmove g7h8n currmovenumber 7\n");
}

// Nodes counted from "go" (the depths before plus this one's), the time since
// "go" on the wall clock, the speed from both; no blank at the end.
TEST_F(GuiReports, PerMoveLineCountsFromGo) {
    search_state.search_total_nodes = 1000;
    at_milliseconds(250);
    EXPECT_EQ(per_move(1, line_of(RUY, 34), 234, 5, 34),
              "info depth 5 seldepth 5 score cp 34 nodes 1234 nps 4936 time 250 pv e2e4 e7e5 g1f3 b8c6 f1b5\n");
    at_milliseconds(3);
    EXPECT_EQ(per_move(0, line_of({E7E5}, -150), 10, 3, -150),
              "info depth 3 seldepth 1 score cp 150 nodes 1010 nps 336666 time 3 pv e7e5\n");
    // Under a millisecond the speed is per millisecond.
    search_state.search_total_nodes = 0;
    at_milliseconds(0);
    EXPECT_EQ(per_move(1, line_of({D1D8, G8H7, D8H8}, 997000), 21, 2, 997000),
              "info depth 2 seldepth 3 score mate 2 nodes 21 nps 21000 time 0 pv d1d8 g8h7 d8h8\n");
    // A clock that went back shows 0.
    clock_now = GO_READ_AT - 7000;
    EXPECT_EQ(per_move(0, line_of({E7E5, G1F3}, 998000), 9, 2, 998000),
              "info depth 2 seldepth 2 score mate -1 nodes 9 nps 9000 time 0 pv e7e5 g1f3\n");
}

// A line is shown once: a root move that leaves the best line as it was
// prints nothing (no empty line either), and the iteration's end after its
// best move's line gives only the depth's final counts.
TEST_F(GuiReports, NoLineShownTwice) {
    const T_PV ruy = line_of(RUY, 12);
    at_milliseconds(10);
    EXPECT_NE(per_move(1, ruy, 10, 5, 12), "");
    EXPECT_EQ(per_move(1, ruy, 20, 5, 12), "");
    search_state.search_total_nodes = 30;
    EXPECT_EQ(iteration(1, 5, 12, ruy), "info depth 5 seldepth 5 nodes 30 nps 3000 time 10\n");
    // The next depth with the same line and score is a new line.
    EXPECT_EQ(per_move(1, ruy, 40, 6, 12),
              "info depth 6 seldepth 5 score cp 12 nodes 70 nps 7000 time 10 pv e2e4 e7e5 g1f3 b8c6 f1b5\n");
    // A better move at the same depth, then the iteration's end on it.
    const T_PV better = line_of({G1F3, B8C6}, 20);
    EXPECT_NE(per_move(1, better, 50, 6, 20), "");
    search_state.search_total_nodes = 90;
    at_milliseconds(30);
    EXPECT_EQ(iteration(1, 6, 20, better), "info depth 6 seldepth 2 nodes 90 nps 3000 time 30\n");
    // ... and once more is still no line.
    EXPECT_EQ(per_move(1, better, 60, 6, 20), "");
    // A new search starts with an empty memory.
    start_reports(GO_READ_AT);
    EXPECT_NE(per_move(1, better, 50, 6, 20), "");
}

TEST_F(GuiReports, IterationLineWhenNotShownBefore) {
    search_state.search_total_nodes = 12345;  // the driver has added the depth's nodes
    at_milliseconds(500);
    EXPECT_EQ(iteration(0, 2, -150, line_of({E7E5, G1F3}, -150)), "info depth 2 seldepth 2 score cp 150 nodes 12345 nps 24690 time 500 pv e7e5 g1f3\n");
    // A root already mated or stalemated has no line: no pv field at all.
    const T_PV none = line_of({}, 0);
    search_state.search_total_nodes = 0;
    EXPECT_EQ(iteration(1, 1, -1000000, none), "info depth 1 seldepth 0 score mate 0 nodes 0 nps 0 time 500\n");
    EXPECT_EQ(iteration(1, 2, 0, none), "info depth 2 seldepth 0 score cp 0 nodes 0 nps 0 time 500\n");
}

// A depth cut short by a stop that ends on a line shown already, its own
// best move's or the last completed depth's, does not show it again, nor as
// deeper: only the counts, at the depth the line was shown at.
TEST_F(GuiReports, StoppedDepthRepeatsNoLine) {
    const T_PV line = line_of(RUY, 12);
    EXPECT_NE(per_move(1, line, 10, 7, 12), "");
    search_state.search_total_nodes = 20;
    EXPECT_EQ(iteration(1, 7, 12, line), "info depth 7 seldepth 5 nodes 20 nps 20000 time 0\n");
    search_state.root_stopped = true;
    search_state.search_total_nodes = 50;
    EXPECT_EQ(iteration(1, 8, 12, line), "info depth 7 seldepth 5 nodes 50 nps 50000 time 0\n");
    // A line it did not show before is shown, at the stopped depth.
    search_state.search_total_nodes = 77;
    EXPECT_EQ(iteration(1, 8, 0, line_of({E2E4}, 0)), "info depth 8 seldepth 1 score cp 0 nodes 77 nps 77000 time 0 pv e2e4\n");
}

// The failed check of a line's score is one line of its own after the head.
TEST_F(GuiReports, LineMismatchIsOneErrorLine) {
    at_milliseconds(2);
    EXPECT_EQ(per_move(1, line_of({E2E4, E7E5}, 35), 99, 3, 40),
              "info depth 3 seldepth 2 score cp 40 nodes 99 nps 49500 time 2\n"
              "ERROR LINE value = 40 p_PV_best_point.score_move = 35\n");
}

}  // namespace
