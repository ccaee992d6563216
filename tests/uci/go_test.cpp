// The "go" command: reading its parameters, the depth limit and time budget
// they give, and the step of the table's age at every "go".
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "board/keys.h"
#include "search/memory.h"
#include "search/tt.h"
#include "support/case_name.h"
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
};

// The case by name in test listings.
void PrintTo(const AllocationCase& c, std::ostream* os) { *os << c.line; }

// Budgets are written the way they are derived, so the comparison is exact.
const AllocationCase allocation_cases[] = {
    {"DepthOnly", "go depth 5", 1, 0, 5, NONE},
    {"DepthWinsOverInfinite", "go depth 5 infinite", 1, 0, 5, NONE},
    {"DepthWinsOverMovetime", "go movetime 3000 depth 7", 1, 0, 7, NONE},
    {"DepthWinsOverClock", "go wtime 60000 btime 60000 depth 9", 0, 0, 9, NONE},
    {"Infinite", "go infinite", 1, 0, 50, NONE},
    {"InfiniteWinsOverClock", "go infinite wtime 60000", 1, 0, 50, NONE},
    {"Movetime", "go movetime 3000", 1, 0, 50, 1.0},
    {"MovetimeWinsOverClock", "go movetime 3000 wtime 60000", 1, 0, 50, 1.0},
    {"MovetimeWinsOverMovestogo", "go wtime 60000 movestogo 10 movetime 3000", 0, 0, 50, 1.0},
    {"MovestogoTwoCountsAsFour", "go wtime 60000 movestogo 2", 1, 0, 50, (0.0 + 60.0 / 4) / 3.0},
    {"MovestogoForty", "go wtime 60000 winc 500 movestogo 40", 1, 0, 50, (0.5 + 60.0 / 40) / 3.0},
    {"MovestogoBlackClock", "go wtime 60000 btime 20000 winc 3000 binc 1000 movestogo 10", 0, 0, 50,
     (1.0 + 20.0 / 10) / 3.0},
    {"MovestogoWithoutOwnTime", "go btime 20000 movestogo 5", 1, 0, 50, (0.0 + -1.0 / 5) / 3.0},
    {"WhiteClockStart", "go wtime 60000 winc 1000", 1, 0, 50, (1.0 + 60.0 / 80) / 3.0},
    {"BlackUsesBlackClock", "go wtime 60000 btime 30000 winc 1000 binc 2000", 0, 0, 50, (2.0 + 30.0 / 80) / 3.0},
    {"BlackIncrementsDefaultToZero", "go wtime 10000 btime 10000", 0, 0, 50, (0.0 + 10.0 / 80) / 3.0},
    {"Move31", "go wtime 60000 btime 60000", 1, 60, 50, (0.0 + 60.0 / 50) / 3.0},
    {"OddHistoryHalved", "go wtime 60000 btime 60000", 1, 61, 50, (0.0 + 60.0 / 50) / 3.0},
    {"AtLeast20Moves", "go wtime 60000 btime 60000", 1, 119, 50, (0.0 + 60.0 / 21) / 3.0},
    {"Halfmove120", "go wtime 60000 btime 60000", 0, 120, 50, (0.0 + 60.0 / 20) / 3.0},
    {"LongGameStaysAt20", "go wtime 60000 btime 60000", 1, 250, 50, (0.0 + 60.0 / 20) / 3.0},
    {"NoLimits", "go", 1, 0, 255, NONE},
    {"GoFollowedByLetters", "goal depth 4", 1, 0, 4, NONE},
    {"RunsOfBlanks", "go   depth    6  ", 1, 0, 6, NONE},
    {"Depth300KeepsLowByte", "go depth 300", 1, 0, 44, NONE},
    {"Depth256IsZero", "go depth 256", 1, 0, 0, NONE},
    {"DepthWordIsZero", "go depth ten", 1, 0, 0, NONE},
    {"DepthMinusOneIsAbsent", "go depth -1", 1, 0, 255, NONE},
    {"Depth255IsAbsent", "go depth 255", 1, 0, 255, NONE},
    {"DepthWithTrailingLetters", "go depth 7x", 1, 0, 7, NONE},
    {"DepthLastKeepsDefault", "go depth", 1, 0, 255, NONE},
    {"MovetimeLastKeepsDefault", "go movetime", 1, 0, 255, NONE},
    {"ClockLastKeepsDefault", "go btime 5000 wtime", 1, 0, 50, (0.0 + -1.0 / 80) / 3.0},
    {"MovetimeMinus1000IsAbsent", "go movetime -1000", 1, 0, 255, NONE},
    {"ValueTokenIsConsumed", "go movetime depth 4", 1, 0, 50, 0.0},
    {"OtherWordsSkipped", "go ponder searchmoves e2e4 d2d4 nodes 5000 mate 3 depth 3", 1, 0, 3, NONE},
    {"UnknownWordsOnly", "go nodes 100000", 1, 0, 255, NONE},
    {"KeywordsMatchWholeTokens", "go depths 4 wtimes 1000", 1, 0, 255, NONE},
};

class TimeAllocationTable : public testing::TestWithParam<AllocationCase> {};

TEST_P(TimeAllocationTable, DepthBudgetAndHardLimit) {
    const AllocationCase& c = GetParam();
    const TimeAllocation a = allocate_time(c.colour_move, c.history, parse_go(c.line));
    EXPECT_EQ(int(a.depth_limit), c.depth_limit) << c.line;
    EXPECT_DOUBLE_EQ(a.search_budget, c.budget) << c.line;
    EXPECT_DOUBLE_EQ(a.time_limit, 50.0 * c.budget) << c.line;
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeAllocationTable, testing::ValuesIn(allocation_cases), CaseName());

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

    EXPECT_DOUBLE_EQ(parse_go("go wtime -500").wtime, -0.5);
    EXPECT_DOUBLE_EQ(parse_go("go wtime +500").wtime, 0.5);
    EXPECT_DOUBLE_EQ(parse_go("go wtime soon").wtime, 0.0);
    EXPECT_EQ(parse_go("go movestogo 200").movestogo, -56);
}

// ---------------------------------------------------------------------------
// Every "go" steps the age: 1, 2, ..., 251, then 1 again.

class GoCommandAge : public testing::Test {
protected:
    void SetUp() override {
        create_hash_table(1);
        reset_search_memory();  // as after "uci"
        set_position(board_, "position startpos");
    }
    void TearDown() override { reset_search_memory(); }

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
