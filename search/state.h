// The search's state: everything a search reads and writes besides the
// board and the tables it keeps between searches. It is one record, so that
// a fresh state is one assignment (reset_search_state, at every "go") and a
// field added here cannot be left out of it.
//
// Kept between searches, deliberately, and not part of it:
// - the transposition table and its age (search/tt.h): what earlier
//   searches of the game found;
// - the pawn table (eval/eval.h), which only remembers terms it computed
//   under their exact pawn sets and so changes no result;
// - the keys of the game (search/repetition.h), set by "position";
// - on the front-end's side, the score and depth of the last per-move
//   report (uci/report.h), which a repeated line is compared with;
// - the state of the input (search/interrupt.h).
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/move.h"
#include "search/ply.h"
#include "search/pv.h"

// A slot of the quiescence cache (search/quiescence_cache.h says what it
// answers and when).
inline constexpr unsigned quiescence_cache_bits = 10;
struct T_quiescence_entry {
    std::uint64_t key;
    Bitboard occupied;
    std::int32_t alpha;
    std::int32_t beta;
    std::int32_t score;
    std::uint8_t ply;
    std::uint8_t used;
};
static_assert(sizeof(T_quiescence_entry) == 32, "two entries to a cache line");

struct T_search_state {
    // Ending the search: the stop flag and the input polls
    // (search/interrupt.h), the limits and their checks (search/clock.h).
    std::uint8_t stop_search = 0;
    bool stop_at_end_of_input = false;  // the end of input stops this search
    std::uint16_t poll_count = 0;       // horizon steps since the last poll
    std::uint32_t nodes_to_next_check = 0xFFFFFFFFu;
    std::uint32_t check_span = 0;       // the node entries from the last check to the next
    std::uint32_t polls = 0;            // polls made
    std::uint32_t polls_seen = 0;       // polls made, as the entry count last saw them
    std::uint64_t entries_since_poll = 0;
    double time_limit = 0.0;            // seconds of processor time per depth; <= 0: none
    std::int64_t time_start = 0;        // processor time at the start of the depth
    std::int64_t time_now = 0;          // the latest reading
    std::int64_t wall_deadline = 0;     // microseconds on the wall clock, 0: none
    std::int64_t held_deadline = 0;     // the deadline while the driver holds it back
    std::uint64_t node_limit = 0;       // 0: none

    // Counts: legal moves made by the node searches and at the root in the
    // current depth, and the nodes of the depths before it.
    std::uint64_t node_count = 0;
    std::uint64_t root_move_count = 0;
    std::uint64_t search_total_nodes = 0;

    // The root's results (search/root.cpp).
    std::uint8_t null_move_enabled = 0;
    std::uint8_t best_root_from = 0, best_root_to = 0;
    bool root_stopped = false;        // the last root search was cut short by a stop
    bool root_completed_any = false;  // and yet searched a move to the end

    // Along the line being searched: the minor placement of the position
    // (search/placement.h), the keys (search/repetition.h), the moves and
    // the published principal variation (search/pv.h), the killers
    // (search/ordering.h).
    std::int32_t minor_placement_now = 0;
    std::uint8_t null_move_line = 0;  // a null move lies on the line: no node below it passes
    std::uint64_t key_history[PLY_TABLE] = {};
    Move current_line[PLY_TABLE] = {};
    Move killer_1[PLY_TABLE] = {};
    Move killer_2[PLY_TABLE] = {};
    T_PV p_PV_best_point = {};

    // Quiescence scores off the principal variation (search/quiescence_cache.h).
    alignas(64) T_quiescence_entry quiescence_cache[1u << quiescence_cache_bits] = {};
    alignas(64) std::uint8_t quiescence_digests[1u << quiescence_cache_bits] = {};
};

extern T_search_state search_state;

// Every field at its starting value.
void reset_search_state();
