// Iterative deepening: depth 1, 2, 3, ... over the root search of the side
// to move, one report per depth, and "bestmove" at the end. After every
// depth it checks that the search gave the board back unchanged.
//
// The deepening ends at the first of: the depth limit; 50 depths; a mate
// score; a depth from the fourth on that took longer than the processor-time
// budget; the wall deadline or the node limit, which also stop a running
// depth (search/clock.h; the deadline from the second depth on); the hard
// limit per depth, "stop", or the end of input when nothing else would end
// it, seen by the input polls (search/interrupt.h). "quit" ends the process
// from a poll. A depth cut short keeps its move only where
// adopt_stopped_depth says so.
#include <cstdio>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "search/clock.h"
#include "search/interrupt.h"
#include "search/ordering.h"
#include "search/pv.h"
#include "search/repetition.h"
#include "search/reports.h"
#include "search/score.h"
#include "search/search.h"
#include "search/state.h"
#include "search/window.h"

namespace {

constexpr int MAX_ITERATIONS = 50;

template <Colour C> Move first_legal_move(T_Bitboard& board, T_move_list& list) {
    for (std::uint8_t i = 0; i < list.move_count; ++i)
        if (move_is_legal<C>(board, list, i)) return list.moves[i];
    return 0;
}

// Keeps the moves of `only` that are legal here, in list order, captures
// still before quiet moves; keeps the whole list when none of them is legal.
template <Colour C> void keep_root_moves(T_Bitboard& board, T_move_list& list, const T_root_moves& only) {
    T_move_list kept;
    std::uint8_t n = 0, captures = 0;
    for (std::uint8_t i = 0; i < list.move_count; ++i) {
        bool listed = false;
        for (std::uint16_t k = 0; k < only.count && !listed; ++k) listed = only.moves[k] == list.moves[i];
        if (!listed || !move_is_legal<C>(board, list, i)) continue;
        kept.moves[n] = list.moves[i];
        kept.sort_values[n] = list.sort_values[i];
        if (i < list.capture_count) ++captures;
        ++n;
    }
    if (n == 0) return;
    kept.move_count = n;
    kept.capture_count = captures;
    list = kept;
}

void key_check(const T_Bitboard& board, std::uint64_t key) {
    if (board.hash_key != key) std::fputs("\nERROR HESH Test_Deepening(in Iterative_Deepening) \n", stdout);
}

// The last depth that was searched to the end: its line and score.
struct Completed {
    T_PV line{};
    int score = 0;
    bool any = false;
};

// After a depth cut short by a stop: it counts only if a move of it was
// searched to the end and either is the last completed best move or beats
// its score; otherwise the last completed depth stands, or, before any, the
// first legal move with score 0. Returns the depth's score as it then stands.
template <Colour C> int adopt_stopped_depth(int best, const Completed& completed, Move fallback) {
    T_search_state& s = search_state;
    T_PV& line = s.p_PV_best_point;
    const bool adopt = s.root_completed_any && (!completed.any || line.pv_moves[0] == completed.line.pv_moves[0] ||
                                                Window<C>::beyond(best, completed.score));
    if (!adopt) {
        if (completed.any) {
            copy_pv(completed.line, line);
            best = completed.score;
        } else {
            line.pv_length = fallback ? 1 : 0;
            line.pv_moves[0] = fallback;
            line.score_move = 0;
            best = 0;
        }
    }
    if (line.pv_length) {
        s.best_root_from = std::uint8_t(move_from(line.pv_moves[0]));
        s.best_root_to = std::uint8_t(move_to(line.pv_moves[0]));
    }
    return best;
}

// The deepening itself, with C to move at the root, on a fresh state with
// the limits set.
template <Colour C>
void deepen(T_Bitboard& board, std::uint8_t depth_limit, double search_budget, SearchReports& reports,
            const T_root_moves* only) {
    compute_material(board);
    const int balance = material_balance(board);
    compute_hash_key(board);
    const std::uint64_t key = board.hash_key;
    start_key_history(key);

    T_move_list root_list;
    generate_captures<C>(board, root_list);
    generate_quiet<C>(board, root_list);
    if (only) keep_root_moves<C>(board, root_list, *only);
    const Move fallback = first_legal_move<C>(board, root_list);

    Completed completed;
    bool searched = false;  // some depth ran in this search

    if (depth_limit != 0) {
        bool mate = false;
        for (std::uint8_t d = 1;; ++d) {
            if (mate || d > MAX_ITERATIONS || search_state.stop_search == 1) break;
            // No new depth once the interface's time or the node limit is used
            // up; the first depth always runs, so that a clock run out still
            // gets a searched move (a node limit stops it all the same).
            if (d > 1 && limit_reached()) break;
            search_state.root_move_count = 0;
            search_state.node_count = 0;
            searched = true;
            search_state.time_start = processor_clock();
            if (d == 1) hold_wall_deadline();
            int best = root_search<C>(board, root_list, d, reports);
            if (d == 1) release_wall_deadline();
            search_state.time_now = processor_clock();
            const std::uint64_t nodes = search_state.root_move_count + search_state.node_count;
            search_state.search_total_nodes += nodes;
            const double t = time_elapsed();
            if (search_state.root_stopped) best = adopt_stopped_depth<C>(best, completed, fallback);

            if (material_balance(board) != balance)
                std::fputs("ERROR test_eval != bitboard->eval(in Iterative_Deepening)\n", stdout);
            key_check(board, key);
            reports.depth_completed(board, nodes, t, d, best, search_state.p_PV_best_point);
            const int shown = C == Colour::white ? best : -best;  // the mover's view
            if (shown > MATE_REPORT || shown < -MATE_REPORT) mate = true;
            if (!search_state.root_stopped) {
                copy_pv(search_state.p_PV_best_point, completed.line);
                completed.score = best;
                completed.any = true;
            }
            if (budget_ends_deepening(search_budget, t, d)) break;
            if (d >= depth_limit) break;
        }
    }

    key_check(board, key);
    // "bestmove": the first move of the line; with no line (no depth ran, or
    // no legal move) the first legal root move, or 0000 when there is none.
    const T_PV& line = search_state.p_PV_best_point;
    const bool from_line = searched && line.pv_length != 0;
    const Move m = from_line ? line.pv_moves[0] : fallback;
    reports.best_move(m);
    if (!m) return;
    if (!from_line) {
        search_state.best_root_from = std::uint8_t(move_from(m));
        search_state.best_root_to = std::uint8_t(move_to(m));
    }
    if (move_from(m) != search_state.best_root_from) std::fputs("ERROR from(in Iterative_Deepening)\n", stdout);
    if (move_to(m) != search_state.best_root_to) std::fputs("ERROR to(in Iterative_Deepening)\n", stdout);
}

}  // namespace

void iterative_deepening(T_Bitboard& board, const TimeAllocation& limits, std::int64_t read_at,
                         SearchReports& reports, const T_root_moves* only) {
    reset_search_state();
    start_search_clock(limits, read_at);
    search_state.stop_at_end_of_input = limits.unbounded;
    if (white_to_move(board)) deepen<Colour::white>(board, limits.depth_limit, limits.search_budget, reports, only);
    else deepen<Colour::black>(board, limits.depth_limit, limits.search_budget, reports, only);
    end_search_clock();
    search_state.stop_at_end_of_input = false;
}
