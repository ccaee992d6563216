// Time and the other limits of one "go": the depth limit and budgets that
// the line's parameters give, and every check that ends a search because a
// limit is reached. ("stop" and "quit" are input; search/interrupt.h.)
//
// How the time limits relate:
// - `search_budget`, seconds of processor time, is soft and per depth: no
//   further depth starts once a depth from the fourth on took longer than it
//   (budget_ends_deepening, asked by the driver after each depth).
// - `time_limit`, the hard limit, is 50 budgets of processor time for one
//   depth: the input poll (every 50001 horizon steps) stops a depth that has
//   run past it (check_hard_limit). It only catches a runaway depth.
// - The wall deadline bounds the whole "go" on the monotonic clock, from the
//   moment its line was read to "bestmove", because the interface's clock is
//   wall time and a busy machine makes processor time lag behind it. It is
//   given only by a clock or a "movetime", and it is checked before every
//   depth and every WALL_CHECK_NODES node entries, so a tree that ends mostly
//   in the table, a repetition or a mate is stopped as soon as one that
//   reaches the horizon. The first depth is exempt: it always completes (it
//   takes well under a millisecond), so even a clock at zero or below gets
//   a searched move. A clock is in force whenever the side to move's time
//   is given, whatever its value; a time below zero counts as zero.
// The node limit of "go nodes" counts the nodes as the reports do (legal
// moves made at the root and in the node searches, over every depth of the
// "go") and stops the search at the first node entered once it is reached,
// the same node on every run and in both builds.
#pragma once

#include <cstdint>

#include "search/state.h"

// The limits of a "go" line; a time is in seconds, and -1 (or -1.0) means
// "not given", except for the clocks, which say whether they were given
// (an interface may send any remaining time, -1000 ms included).
struct GoParameters {
    std::int8_t depth = -1;
    double wtime = -1.0, btime = -1.0;
    bool wtime_given = false, btime_given = false;
    double winc = 0.0, binc = 0.0;
    std::int8_t movestogo = -1;
    double movetime = -1.0;
    bool infinite = false;
    std::uint64_t nodes = 0;  // 0: no node limit
};

struct TimeAllocation {
    std::uint8_t depth_limit;
    double search_budget;  // seconds of processor time per depth, -1.0 for none
    double time_limit;     // the hard limit per depth (50 budgets)
    bool wall_capped;      // the interface's time bounds the whole search
    double wall_cap;       // seconds of wall time from "go" to "bestmove"
    std::uint64_t node_limit;  // 0: none
    bool unbounded;        // nothing but "stop", "quit" or the end of input ends it
};

// The depth limit in every case that gives none (a budget, or "infinite"),
// and the one of a "go" without any limit (the default depth -1 as a byte).
inline constexpr std::uint8_t TIMED_DEPTH_LIMIT = 50;
inline constexpr std::uint8_t NO_DEPTH_LIMIT = 255;

TimeAllocation allocate_time(std::uint8_t colour_move, std::uint16_t history_count, const GoParameters& p);

// Clock readings in microseconds.
std::int64_t processor_clock();  // processor time used by the process
std::int64_t wall_clock();       // monotonic

// `time_limit`, `time_start` and `time_now` are fields of the search state.
void update_time_now();
double time_elapsed();  // seconds from time_start to time_now, at least 0.01

// The limits of the search that starts now, and their end after it; `read_at`
// is the wall clock when the "go" line was read.
void start_search_clock(const TimeAllocation& a, std::int64_t read_at);
void end_search_clock();
// The driver holds the wall deadline back while the first depth runs, so
// that a clock already run out still gets a searched move, and gives it
// back after that depth.
void hold_wall_deadline();
void release_wall_deadline();

// The deadline and the node limit of the running search are the search
// state's `wall_deadline` and `node_limit`.
// The node entries between two readings of the wall clock: well under a
// millisecond of search in either build.
inline constexpr std::uint32_t WALL_CHECK_NODES = 1024;
// The search state's `nodes_to_next_check` counts the node entries left
// until the next check of the deadline, the node limit and the entries
// since the last input poll (search/interrupt.h); at most ENTRY_CHECK_SPAN
// during a search, 2^32 - 1 outside one.
void check_limits();  // sets `stop_search` when a limit is reached

// Counted at the entry of every node the search enters.
inline void count_node_entry() {
    if (--search_state.nodes_to_next_check == 0) check_limits();
}

// Whether the deadline or the node limit is already reached, so that no new
// depth may start.
bool limit_reached();
// Whether a depth `d` that took `seconds` ends the deepening.
bool budget_ends_deepening(double search_budget, double seconds, std::uint8_t d);
// At each poll of the input: the hard limit of the running depth.
void check_hard_limit();
