// The checks that end a search on a limit: a wall deadline that has passed
// stops a running depth within a bounded amount of work, whatever way its
// nodes end; the processor-time budget and hard limit compare as stated.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>

#include "board/keys.h"
#include "board/movegen.h"
#include "search/clock.h"
#include "search/interrupt.h"
#include "search/repetition.h"
#include "search/reports.h"
#include "search/search.h"
#include "search/state.h"
#include "support/fresh_search.h"
#include "support/paths.h"
#include "uci/go_cmd.h"
#include "uci/position_cmd.h"

namespace {

std::string first_line(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

struct DeadlineCase {
    const char* name;
    std::string position;  // a whole "position" line
};

void PrintTo(const DeadlineCase& c, std::ostream* out) { *out << c.name; }

class PassedDeadline : public FreshSearch, public testing::WithParamInterface<DeadlineCase> {};

// A depth-14 search whose deadline is already behind it, started without the
// driver's check before each depth: the deadline is read within the first
// few thousand nodes it enters, so the depth stops within a fraction of a
// millisecond. In the lost game's ending almost every node ends in the
// table, a repetition or a mate, and never reaches the horizon.
TEST_P(PassedDeadline, StopsTheRunningDepthWithinAFewThousandNodes) {
    T_Bitboard board{};
    set_position(board, GetParam().position);
    compute_material(board);
    compute_hash_key(board);
    start_key_history(board.hash_key);
    T_move_list root;
    generate_all_moves(board, root);

    const TimeAllocation a = allocate_time(board.colour_move, game_history_count, parse_go("go movetime 5000"));
    start_search_clock(a, wall_clock() - 10000000);  // "go" read ten seconds ago
    QuietReports quiet;
    if (white_to_move(board)) root_search<Colour::white>(board, root, 14, quiet);
    else root_search<Colour::black>(board, root, 14, quiet);

    EXPECT_EQ(search_state.stop_search, 1);
    EXPECT_LE(search_state.root_move_count + search_state.node_count, 4000u);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, PassedDeadline,
    testing::Values(DeadlineCase{"lost_game_ending", first_line(test_data("fixtures/deadline-ending.position"))},
                    DeadlineCase{"start_position", "position startpos"},
                    DeadlineCase{"kiwipete",
                                 "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"}),
    [](const testing::TestParamInfo<DeadlineCase>& info) { return std::string(info.param.name); });

// Standard input replaced by a pipe for the length of a test, so that the
// polls read what the test writes.
class PipedInput {
public:
    PipedInput() {
        EXPECT_EQ(pipe(fds_), 0);
        saved_ = dup(STDIN_FILENO);
        dup2(fds_[0], STDIN_FILENO);
    }
    ~PipedInput() {
        dup2(saved_, STDIN_FILENO);
        for (int fd : {saved_, fds_[0], fds_[1]}) close(fd);
    }
    void send(const std::string& text) { EXPECT_EQ(write(fds_[1], text.data(), text.size()), ssize_t(text.size())); }

private:
    int fds_[2] = {-1, -1};
    int saved_ = -1;
};

// The node entries after which a search with no limit at all polls even
// though no horizon step came: not one check sooner than ENTRIES_PER_POLL
// entries after the last poll, and within two checks of it.
void start_unlimited_search() {
    reset_search_state();
    start_search_clock(allocate_time(1, 0, parse_go("go infinite")), wall_clock());
}

std::uint64_t entries_until_stopped(std::uint64_t most) {
    std::uint64_t n = 0;
    for (; !search_state.stop_search && n < most; ++n) count_node_entry();
    return n;
}

class EntryPolls : public FreshSearch {};

TEST_F(EntryPolls, AreMadeOnceTheEntriesSinceTheLastPollReachTheirCount) {
    ASSERT_FALSE(input_failed());
    PipedInput input;
    input.send("stop\n");
    start_unlimited_search();
    const std::uint64_t n = entries_until_stopped(4 * ENTRIES_PER_POLL);
    end_search_clock();
    EXPECT_GE(n, ENTRIES_PER_POLL);
    EXPECT_LE(n, ENTRIES_PER_POLL + 2 * ENTRY_CHECK_SPAN);

    // A poll of the horizon step counts as well: the entries start again
    // from it. (The line it reads is dropped.)
    input.send("x\nstop\n");
    start_unlimited_search();
    EXPECT_EQ(entries_until_stopped(ENTRIES_PER_POLL / 2), ENTRIES_PER_POLL / 2);
    poll_input();
    EXPECT_EQ(search_state.stop_search, 0) << "the first line is not stop";
    const std::uint64_t after = entries_until_stopped(4 * ENTRIES_PER_POLL);
    end_search_clock();
    EXPECT_GE(after, ENTRIES_PER_POLL);
    EXPECT_LE(after, ENTRIES_PER_POLL + 2 * ENTRY_CHECK_SPAN);
}

class ProcessorTime : public FreshSearch {};

// The soft budget ends the deepening only after a depth from the fourth on
// that took strictly longer than it; no budget never does.
TEST_F(ProcessorTime, BudgetEndsTheDeepeningFromDepthFourWhenExceeded) {
    struct Case {
        double budget, seconds;
        int depth;
        bool ends;
    };
    const Case cases[] = {
        {0.5, 0.6, 4, true},  {0.5, 0.6, 3, false}, {0.5, 9.0, 1, false},  {0.5, 0.5, 4, false},
        {0.5, 0.51, 9, true}, {-1.0, 99.0, 9, false}, {0.0, 0.01, 4, true}, {-0.2, 0.01, 4, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(budget_ends_deepening(c.budget, c.seconds, std::uint8_t(c.depth)), c.ends)
            << c.budget << " " << c.seconds << " " << c.depth;
}

// The hard limit stops a depth that has used more processor time than it;
// at exactly the limit it does not, and a limit of 0 or below never does.
TEST_F(ProcessorTime, HardLimitIsStrictAndOnlyPositive) {
    struct Case {
        double limit;
        std::int64_t used_us;
        bool stops;
    };
    const Case cases[] = {
        {10.0, 10500000, true}, {10.0, 10000000, false}, {0.0, 99000000, false}, {-50.0, 99000000, false},
        {0.02, 5000, false},  // the elapsed time is never taken below 0.01 s
        {0.005, 5000, true},
    };
    for (const Case& c : cases) {
        search_state.time_limit = c.limit;
        search_state.time_start = 1000000;
        search_state.time_now = search_state.time_start + c.used_us;
        search_state.stop_search = 0;
        check_hard_limit();
        EXPECT_EQ(search_state.stop_search, c.stops ? 1 : 0) << c.limit << " " << c.used_us;
    }
}

}  // namespace
