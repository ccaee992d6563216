#include "search/clock.h"

#include <ctime>

#include "board/board.h"
#include "search/interrupt.h"
#include "search/search.h"
#include "search/state.h"

namespace {

constexpr double HARD_LIMIT_BUDGETS = 50.0;
constexpr double BUDGET_DIVISOR = 3.0;
constexpr int MIN_MOVES_TO_GO = 4;
// With a clock and no "movestogo", the moves still to play are guessed as
// 80 less one per two half-moves played, but at least 20.
constexpr int MOVES_LEFT_AT_START = 80;
constexpr int MIN_MOVES_LEFT = 20;
constexpr int BUDGET_FROM_DEPTH = 4;  // the budget ends the deepening only from this depth on
constexpr double MIN_ELAPSED = 0.01;

// Wall-clock caps: with a fixed time per move, answer this much before it
// ends (but use at least half of it), which leaves the pipes and a busy
// machine's scheduler room before the interface's own clock runs out; with a clock, never use more than a
// tenth of the remaining time plus half the increment, and never more than
// half the remaining time.
constexpr double MOVETIME_MARGIN = 0.030;
constexpr double MOVETIME_FLOOR = 0.5;
constexpr double CLOCK_SHARE = 0.1;
constexpr double INCREMENT_SHARE = 0.5;
constexpr double CLOCK_CEILING = 0.5;

constexpr std::uint32_t NEVER = 0xFFFFFFFFu;

std::int64_t read(clockid_t which) {
    timespec ts;
    clock_gettime(which, &ts);
    return std::int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

std::uint64_t nodes_counted() {
    const T_search_state& s = search_state;
    return s.search_total_nodes + s.root_move_count + s.node_count;
}

// The entries until the next check: the deadline is read every
// WALL_CHECK_NODES entries; the node limit cannot be passed in fewer entries
// than it has nodes left, since every counted node is followed by the entry
// of its child; and the entries since the last input poll are counted at
// least every ENTRY_CHECK_SPAN entries.
std::uint32_t next_check(std::uint64_t counted) {
    std::uint64_t next = ENTRY_CHECK_SPAN;
    const std::uint64_t limit = search_state.node_limit;
    if (limit && limit - counted < next) next = limit - counted;
    if (search_state.wall_deadline && WALL_CHECK_NODES < next) next = WALL_CHECK_NODES;
    return std::uint32_t(next);
}

void schedule_check(std::uint32_t entries) {
    search_state.nodes_to_next_check = search_state.check_span = entries;
}

}  // namespace

TimeAllocation allocate_time(std::uint8_t colour_move, std::uint16_t history_count, const GoParameters& p) {
    TimeAllocation a{TIMED_DEPTH_LIMIT, -1.0, 0.0, false, 0.0, p.nodes, false};
    // An interface sends a remaining time below zero when the engine has
    // overstepped by a little: it has none left, but the clock still rules.
    // No time and no increment count below zero, so no budget of a clock
    // comes out as the -1.0 of "no budget".
    const bool white = white_to_move(colour_move);
    const bool own_given = white ? p.wtime_given : p.btime_given;
    double own_time = white ? p.wtime : p.btime;
    if (own_given && own_time < 0.0) own_time = 0.0;
    double own_inc = white ? p.winc : p.binc;
    if (own_inc < 0.0) own_inc = 0.0;
    bool timed = true;
    if (p.depth != -1) {
        a.depth_limit = std::uint8_t(p.depth);
        timed = false;
    } else if (p.infinite) {
        timed = false;
        a.unbounded = true;
    } else if (p.movetime != -1.0) {
        const double movetime = p.movetime < 0.0 ? 0.0 : p.movetime;  // none left
        a.search_budget = movetime;
        a.wall_capped = true;
        a.wall_cap = movetime - MOVETIME_MARGIN;
        if (a.wall_cap < movetime * MOVETIME_FLOOR) a.wall_cap = movetime * MOVETIME_FLOOR;
    } else if (p.movestogo != -1) {
        int n = p.movestogo;
        if (n < MIN_MOVES_TO_GO) n = MIN_MOVES_TO_GO;
        a.search_budget = own_inc + own_time / n;
    } else if (p.wtime_given || p.btime_given) {
        int n = MOVES_LEFT_AT_START - history_count / 2;
        if (n < MIN_MOVES_LEFT) n = MIN_MOVES_LEFT;
        a.search_budget = own_inc + own_time / n;
    } else {
        a.depth_limit = NO_DEPTH_LIMIT;
        timed = false;
        a.unbounded = true;
    }
    if (timed && a.search_budget != -1.0) a.search_budget /= BUDGET_DIVISOR;
    a.time_limit = HARD_LIMIT_BUDGETS * a.search_budget;
    if (timed && p.movetime == -1.0 && own_given) {
        a.wall_capped = true;
        double cap = own_time * CLOCK_SHARE + own_inc * INCREMENT_SHARE;
        if (cap > own_time * CLOCK_CEILING) cap = own_time * CLOCK_CEILING;
        a.wall_cap = cap;
    }
    // A node limit ends the search by itself.
    if (a.node_limit) a.unbounded = false;
    return a;
}

std::int64_t processor_clock() { return read(CLOCK_PROCESS_CPUTIME_ID); }
std::int64_t wall_clock() { return read(CLOCK_MONOTONIC); }

void update_time_now() { search_state.time_now = processor_clock(); }

double time_elapsed() {
    const double t = double(search_state.time_now - search_state.time_start) / 1000000.0;
    return t < MIN_ELAPSED ? MIN_ELAPSED : t;
}

void start_search_clock(const TimeAllocation& a, std::int64_t read_at) {
    T_search_state& s = search_state;
    s.time_limit = a.time_limit;
    s.wall_deadline = 0;
    if (a.wall_capped) {
        const double cap = a.wall_cap > 0.0 ? a.wall_cap : 0.0;
        s.wall_deadline = read_at + std::int64_t(cap * 1000000.0);
        if (s.wall_deadline == 0) s.wall_deadline = 1;
    }
    s.node_limit = a.node_limit;
    schedule_check(next_check(0));
}

void hold_wall_deadline() {
    T_search_state& s = search_state;
    s.held_deadline = s.wall_deadline;
    s.wall_deadline = 0;
}

void release_wall_deadline() {
    T_search_state& s = search_state;
    s.wall_deadline = s.held_deadline;
    s.held_deadline = 0;
    // The checks so far were spaced without the deadline.
    if (s.wall_deadline && s.nodes_to_next_check > WALL_CHECK_NODES) {
        s.check_span -= s.nodes_to_next_check - WALL_CHECK_NODES;
        s.nodes_to_next_check = WALL_CHECK_NODES;
    }
}

void end_search_clock() {
    T_search_state& s = search_state;
    s.held_deadline = 0;
    s.wall_deadline = 0;
    s.node_limit = 0;
    schedule_check(NEVER);
}

void check_limits() {
    T_search_state& s = search_state;
    const std::uint64_t counted = nodes_counted();
    if (s.node_limit && counted >= s.node_limit) s.stop_search = 1;
    if (s.wall_deadline && wall_clock() >= s.wall_deadline) s.stop_search = 1;
    if (!s.stop_search) count_entries_since_poll(s.check_span);
    schedule_check(s.stop_search ? NEVER : next_check(counted));
}

bool limit_reached() {
    // Between depths every node is already in the total.
    const T_search_state& s = search_state;
    if (s.node_limit && s.search_total_nodes >= s.node_limit) return true;
    return s.wall_deadline && wall_clock() >= s.wall_deadline;
}

bool budget_ends_deepening(double search_budget, double seconds, std::uint8_t d) {
    return search_budget != -1.0 && seconds > search_budget && d >= BUDGET_FROM_DEPTH;
}

void check_hard_limit() {
    if (search_state.time_limit > 0 && time_elapsed() > search_state.time_limit) search_state.stop_search = 1;
}
