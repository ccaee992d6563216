// The "go" command: reading its parameters, the depth limit and time budget
// they give, and the step of the table's age at every "go".
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "board/keys.h"
#include "search/tt.h"
#include "support/case_name.h"
#include "support/fresh_search.h"
#include "uci/go_cmd.h"
#include "uci/position_cmd.h"

namespace {

constexpr double NONE = -1.0;

struct AllocationCase {
    const char* name;
    const char* line;
    std::uint8_t colour_move;  // 1 White, 0 Black
    std::uint16_t history;     // game_history_count
    int depth_limit;
    double budget;             // seconds per iteration before the hard limit
    double wall_cap;           // seconds of wall time for the whole search, NONE: no cap
    std::uint64_t nodes = 0;   // the node limit, 0: none
};

// The case by name in test listings.
void PrintTo(const AllocationCase& c, std::ostream* os) { *os << c.line; }

// Budgets and caps are written the way they are derived, so the comparison
// is exact. The cap of a clock is a tenth of the own time plus half the own
// increment, at most half the own time; that of a movetime is 30 ms less
// than it, but at least half of it.
const AllocationCase allocation_cases[] = {
    {"DepthOnly", "go depth 5", 1, 0, 5, NONE, NONE},
    {"DepthWinsOverInfinite", "go depth 5 infinite", 1, 0, 5, NONE, NONE},
    {"DepthWinsOverMovetime", "go movetime 3000 depth 7", 1, 0, 7, NONE, NONE},
    {"DepthWinsOverClock", "go wtime 60000 btime 60000 depth 9", 0, 0, 9, NONE, NONE},
    {"Infinite", "go infinite", 1, 0, 50, NONE, NONE},
    {"InfiniteWinsOverClock", "go infinite wtime 60000", 1, 0, 50, NONE, NONE},
    {"Movetime", "go movetime 3000", 1, 0, 50, 1.0, 3.0 - 0.030},
    {"MovetimeWinsOverClock", "go movetime 3000 wtime 60000", 1, 0, 50, 1.0, 3.0 - 0.030},
    {"MovetimeWinsOverMovestogo", "go wtime 60000 movestogo 10 movetime 3000", 0, 0, 50, 1.0, 3.0 - 0.030},
    {"MovetimeOf100", "go movetime 100", 0, 200, 50, 0.1 / 3.0, 0.1 - 0.030},
    {"MovetimeAtTwiceTheMargin", "go movetime 60", 1, 0, 50, 0.06 / 3.0, 0.030},
    {"MovetimeCapAtLeastHalf", "go movetime 45", 1, 0, 50, 0.045 / 3.0, 0.045 / 2},
    {"MovestogoTwoCountsAsFour", "go wtime 60000 movestogo 2", 1, 0, 50, (0.0 + 60.0 / 4) / 3.0, 6.0},
    {"MovestogoForty", "go wtime 60000 winc 500 movestogo 40", 1, 0, 50, (0.5 + 60.0 / 40) / 3.0, 6.0 + 0.25},
    {"MovestogoBlackClock", "go wtime 60000 btime 20000 winc 3000 binc 1000 movestogo 10", 0, 0, 50,
     (1.0 + 20.0 / 10) / 3.0, 2.0 + 0.5},
    {"MovestogoWithoutOwnTime", "go btime 20000 movestogo 5", 1, 0, 50, (0.0 + -1.0 / 5) / 3.0, NONE},
    {"WhiteClockStart", "go wtime 60000 winc 1000", 1, 0, 50, (1.0 + 60.0 / 80) / 3.0, 6.0 + 0.5},
    {"BlackUsesBlackClock", "go wtime 60000 btime 30000 winc 1000 binc 2000", 0, 0, 50, (2.0 + 30.0 / 80) / 3.0,
     3.0 + 1.0},
    {"BlackIncrementsDefaultToZero", "go wtime 10000 btime 10000", 0, 0, 50, (0.0 + 10.0 / 80) / 3.0, 1.0},
    {"Move31", "go wtime 60000 btime 60000", 1, 60, 50, (0.0 + 60.0 / 50) / 3.0, 6.0},
    {"OddHistoryHalved", "go wtime 60000 btime 60000", 1, 61, 50, (0.0 + 60.0 / 50) / 3.0, 6.0},
    {"AtLeast20Moves", "go wtime 60000 btime 60000", 1, 119, 50, (0.0 + 60.0 / 21) / 3.0, 6.0},
    {"Halfmove120", "go wtime 60000 btime 60000", 0, 120, 50, (0.0 + 60.0 / 20) / 3.0, 6.0},
    {"LongGameStaysAt20", "go wtime 60000 btime 60000", 1, 250, 50, (0.0 + 60.0 / 20) / 3.0, 6.0},
    // The clock of the game lost on time: a tenth of 492 ms plus half of 100 ms.
    {"GameLostOnTime", "go wtime 211 btime 492 winc 100 binc 100", 0, 179, 50, (0.1 + 0.492 / 20) / 3.0,
     0.0492 + 0.05},
    {"CapAtMostHalfTheClock", "go wtime 100 btime 100 winc 1000 binc 1000", 1, 0, 50, (1.0 + 0.1 / 80) / 3.0, 0.05},
    {"EmptyClockNoTime", "go wtime 0 btime 1000", 1, 0, 50, 0.0, 0.0},
    // A remaining time below zero (an interface's answer to a few
    // milliseconds overstepped) is no time, never "no clock"; no increment
    // counts below zero either.
    {"OversteppedClock", "go wtime -240000 btime 1000", 1, 0, 50, 0.0, 0.0},
    {"OversteppedClockMovestogo", "go wtime -12000 movestogo 4", 1, 0, 50, 0.0, 0.0},
    {"ClockOfMinus1000IsGiven", "go wtime -1000", 1, 0, 50, 0.0, 0.0},
    {"OversteppedBlackClock", "go wtime 5000 btime -30 winc 100 binc 100", 0, 0, 50, 0.1 / 3.0, 0.0},
    {"IncrementOnEmptyClock", "go wtime 0 winc 400", 1, 0, 50, 0.4 / 3.0, 0.0},
    {"NegativeIncrement", "go wtime 60000 winc -3000", 1, 0, 50, (0.0 + 60.0 / 80) / 3.0, 6.0},
    {"NegativeIncrementWithoutOwnTime", "go btime 5000 winc -2750 movestogo 4", 1, 0, 50, (0.0 + -1.0 / 4) / 3.0,
     NONE},
    {"NegativeMovetime", "go movetime -3000", 1, 0, 50, 0.0, 0.0},
    {"NoLimits", "go", 1, 0, 255, NONE, NONE},
    {"GoFollowedByLetters", "goal depth 4", 1, 0, 4, NONE, NONE},
    {"RunsOfBlanks", "go   depth    6  ", 1, 0, 6, NONE, NONE},
    {"Depth300KeepsLowByte", "go depth 300", 1, 0, 44, NONE, NONE},
    {"Depth256IsZero", "go depth 256", 1, 0, 0, NONE, NONE},
    {"DepthWordIsZero", "go depth ten", 1, 0, 0, NONE, NONE},
    {"DepthMinusOneIsAbsent", "go depth -1", 1, 0, 255, NONE, NONE},
    {"Depth255IsAbsent", "go depth 255", 1, 0, 255, NONE, NONE},
    {"DepthWithTrailingLetters", "go depth 7x", 1, 0, 7, NONE, NONE},
    {"DepthLastKeepsDefault", "go depth", 1, 0, 255, NONE, NONE},
    {"MovetimeLastKeepsDefault", "go movetime", 1, 0, 255, NONE, NONE},
    {"ClockLastKeepsDefault", "go btime 5000 wtime", 1, 0, 50, (0.0 + -1.0 / 80) / 3.0, NONE},
    {"MovetimeMinus1000IsAbsent", "go movetime -1000", 1, 0, 255, NONE, NONE},
    {"ValueTokenIsConsumed", "go movetime depth 4", 1, 0, 50, 0.0, 0.0},
    {"PonderAndMateSkipped", "go ponder mate 3 depth 3", 1, 0, 3, NONE, NONE},
    {"KeywordsMatchWholeTokens", "go depths 4 wtimes 1000 node 5", 1, 0, 255, NONE, NONE},
    // The node limit comes on top of whatever else the line gives.
    {"NodesAlone", "go nodes 100000", 1, 0, 255, NONE, NONE, 100000},
    {"NodesWithDepth", "go nodes 5000 depth 3", 1, 0, 3, NONE, NONE, 5000},
    {"NodesWithMovetime", "go movetime 3000 nodes 7", 1, 0, 50, 1.0, 3.0 - 0.030, 7},
    {"NodesOne", "go nodes 1", 1, 0, 255, NONE, NONE, 1},
    {"NodesBeyond32Bits", "go nodes 5000000000", 1, 0, 255, NONE, NONE, 5000000000ULL},
    // Numbers of any length saturate; a node count from 2^62 on is none.
    {"NodesJustBelow2To62", "go nodes 4611686018427387903", 1, 0, 255, NONE, NONE, 4611686018427387903ULL},
    {"Nodes2To62IsNone", "go nodes 4611686018427387904", 1, 0, 255, NONE, NONE, 0},
    {"Nodes2To64Plus500IsNone", "go nodes 18446744073709552116 depth 5", 1, 0, 5, NONE, NONE, 0},
    {"Nodes30DigitsIsNone", "go nodes 123456789012345678901234567890", 1, 0, 255, NONE, NONE, 0},
    {"Nodes30NinesIsNone", "go nodes 999999999999999999999999999999 depth 4", 1, 0, 4, NONE, NONE, 0},
    {"Movetime30Digits", "go movetime 999999999999999999999999999999", 1, 0, 50, 2147483.647 / 3.0,
     2147483.647 - 0.030},
    {"Clock30Digits", "go wtime 999999999999999999999999999999", 1, 0, 50, 2147483.647 / 80 / 3.0,
     214748.3647},
    {"NegativeClock30Digits", "go wtime -999999999999999999999999999999", 1, 0, 50, 0.0, 0.0},
    {"Depth30DigitsKeepsLowByteOfTheLargest", "go depth 999999999999999999999999999999", 1, 0, 255, NONE, NONE},
    {"NodesZeroIsNone", "go nodes 0 depth 2", 1, 0, 2, NONE, NONE, 0},
    {"NodesNegativeIsNone", "go nodes -5", 1, 0, 255, NONE, NONE, 0},
    {"NodesWordIsNone", "go nodes many", 1, 0, 255, NONE, NONE, 0},
    {"NodesLastKeepsDefault", "go depth 4 nodes", 1, 0, 4, NONE, NONE, 0},
    {"NodesValueIsConsumed", "go nodes depth 4", 1, 0, 255, NONE, NONE, 0},
    // The moves of "searchmoves" run to the next word of the table.
    {"SearchmovesThenDepth", "go searchmoves e2e4 d2d4 depth 3", 1, 0, 3, NONE, NONE},
    {"SearchmovesThenNodes", "go searchmoves e2e4 nodes 500", 1, 0, 255, NONE, NONE, 500},
    {"SearchmovesThenPonder", "go searchmoves e2e4 ponder movetime 300", 1, 0, 50, 0.1, 0.3 - 0.030},
    {"OtherWordsSkipped", "go ponder searchmoves e2e4 d2d4 nodes 5000 mate 3 depth 3", 1, 0, 3, NONE, NONE, 5000},
};

class TimeAllocationTable : public testing::TestWithParam<AllocationCase> {};

TEST_P(TimeAllocationTable, DepthBudgetHardLimitWallCapAndNodes) {
    const AllocationCase& c = GetParam();
    const TimeAllocation a = allocate_time(c.colour_move, c.history, parse_go(c.line));
    EXPECT_EQ(int(a.depth_limit), c.depth_limit) << c.line;
    EXPECT_DOUBLE_EQ(a.search_budget, c.budget) << c.line;
    EXPECT_DOUBLE_EQ(a.time_limit, 50.0 * c.budget) << c.line;
    EXPECT_EQ(a.wall_capped, c.wall_cap != NONE) << c.line;
    EXPECT_DOUBLE_EQ(a.wall_capped ? a.wall_cap : NONE, c.wall_cap) << c.line;
    EXPECT_EQ(a.node_limit, c.nodes) << c.line;
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeAllocationTable, testing::ValuesIn(allocation_cases), CaseName());

// Whatever the numbers of a clock line, its budget is never the -1.0 that
// means "no budget", and a clock given for the side to move always caps the
// search's wall time.
TEST(TimeAllocation, AClockAlwaysBoundsTheMove) {
    const char* const times[] = {"-999999999999", "-240000", "-12000", "-3000", "-1000", "-1", "0", "1", "1000"};
    const char* const increments[] = {"", " winc -3000 binc -3000", " winc -2750 binc -2750", " winc 0 binc 0",
                                      " winc 1000 binc 1000"};
    const char* const moves_to_go[] = {"", " movestogo 1", " movestogo 4", " movestogo 12", " movestogo 40"};
    for (const std::uint8_t colour : {std::uint8_t(1), std::uint8_t(0)})
        for (const char* own : times)
            for (const char* inc : increments)
                for (const char* mtg : moves_to_go)
                    for (const bool other_given : {false, true}) {
                        const std::string clock = colour == 1 ? "wtime " : "btime ";
                        const std::string other = colour == 1 ? " btime 1000" : " wtime 1000";
                        const std::string line = "go " + clock + own + (other_given ? other : "") + inc + mtg;
                        const TimeAllocation a = allocate_time(colour, 0, parse_go(line.c_str()));
                        EXPECT_NE(a.search_budget, -1.0) << line;
                        EXPECT_GE(a.search_budget, 0.0) << line;
                        EXPECT_TRUE(a.wall_capped) << line;
                        EXPECT_GE(a.wall_cap, 0.0) << line;
                        EXPECT_FALSE(a.unbounded) << line;
                    }
}

// Only a search that nothing but the interface can end stops at the end of
// its input.
TEST(TimeAllocation, UnboundedOnlyWithoutAnyLimit) {
    for (const char* line : {"go", "go infinite", "goal", "go ponder", "go nodes 0", "go infinite wtime 1000"})
        EXPECT_TRUE(allocate_time(1, 0, parse_go(line)).unbounded) << line;
    for (const char* line : {"go depth 9", "go movetime 100", "go wtime 100", "go btime 100 movestogo 3",
                             "go nodes 10", "go infinite nodes 10"})
        EXPECT_FALSE(allocate_time(1, 0, parse_go(line)).unbounded) << line;
}

// The parameters themselves, for the conversions that the budgets above
// only show through a division.
TEST(GoParameters, ConvertsMillisecondsAndKeepsDefaults) {
    const GoParameters none = parse_go("go");
    EXPECT_EQ(none.depth, -1);
    EXPECT_EQ(none.movestogo, -1);
    EXPECT_EQ(none.wtime, -1.0);
    EXPECT_EQ(none.btime, -1.0);
    EXPECT_EQ(none.winc, 0.0);
    EXPECT_EQ(none.binc, 0.0);
    EXPECT_EQ(none.movetime, -1.0);
    EXPECT_FALSE(none.infinite);

    const GoParameters p = parse_go("go wtime 1234 btime 5 winc 250 binc 1 movestogo 300 movetime 42 infinite");
    EXPECT_DOUBLE_EQ(p.wtime, 1.234);
    EXPECT_DOUBLE_EQ(p.btime, 0.005);
    EXPECT_DOUBLE_EQ(p.winc, 0.25);
    EXPECT_DOUBLE_EQ(p.binc, 0.001);
    EXPECT_EQ(p.movestogo, 44);
    EXPECT_DOUBLE_EQ(p.movetime, 0.042);
    EXPECT_TRUE(p.infinite);

    EXPECT_FALSE(none.wtime_given);
    EXPECT_FALSE(none.btime_given);
    EXPECT_TRUE(p.wtime_given);
    EXPECT_TRUE(p.btime_given);
    EXPECT_TRUE(parse_go("go wtime -1000").wtime_given) << "-1000 ms is a time like any other";
    EXPECT_FALSE(parse_go("go btime 5 wtime").wtime_given) << "a keyword without its value gives nothing";

    EXPECT_DOUBLE_EQ(parse_go("go wtime -500").wtime, -0.5);
    EXPECT_DOUBLE_EQ(parse_go("go wtime +500").wtime, 0.5);
    EXPECT_DOUBLE_EQ(parse_go("go wtime soon").wtime, 0.0);
    EXPECT_EQ(parse_go("go movestogo 200").movestogo, -56);
}

// ---------------------------------------------------------------------------
// Every "go" steps the age: 1, 2, ..., 251, then 1 again.

class GoCommandAge : public FreshSearch {
protected:
    void SetUp() override {
        FreshSearch::SetUp();  // as after "uci"
        set_position(board_, "position startpos");
    }

    // Runs `count` "go depth 1" commands; returns their output.
    std::string run_go(int count) {
        testing::internal::CaptureStdout();
        for (int i = 0; i < count; ++i) go_command(board_, "go depth 1");
        return testing::internal::GetCapturedStdout();
    }

    T_Bitboard board_{};
};

TEST_F(GoCommandAge, SixthGoLeavesAgeSix) {
    const std::string out = run_go(6);
    EXPECT_EQ(int(hash_age), 6);
    // Each of them searched and answered.
    std::size_t answers = 0;
    for (std::size_t at = out.find("bestmove "); at != std::string::npos; at = out.find("bestmove ", at + 1))
        ++answers;
    EXPECT_EQ(answers, 6u) << out;
}

TEST_F(GoCommandAge, WrapsFrom251To1) {
    run_go(251);
    EXPECT_EQ(int(hash_age), 251);
    run_go(1);
    EXPECT_EQ(int(hash_age), 1) << "the 252nd go";
    run_go(1);
    EXPECT_EQ(int(hash_age), 2);
}

TEST_F(GoCommandAge, DepthZeroStillStepsAge) {
    testing::internal::CaptureStdout();
    go_command(board_, "go depth 0");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "bestmove b1a3\n");
    EXPECT_EQ(int(hash_age), 1);
}

}  // namespace
