// Iterative deepening: depth 1, 2, 3, ... over the root search of the side
// to move, one report per depth, until the depth limit, 50 iterations, a
// mate score, the time budget or a stop. After every depth it checks that
// the search gave the board back unchanged.
#include <cstdio>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "search/interrupt.h"
#include "search/memory.h"
#include "search/ordering.h"
#include "search/repetition.h"
#include "search/score.h"
#include "search/search.h"
#include "uci/report.h"

std::uint64_t search_total_nodes = 0;

namespace {

constexpr int MAX_ITERATIONS = 50;
constexpr int BUDGET_FROM_DEPTH = 4;  // the budget ends the deepening only from this depth on

template <Colour C> Move first_legal_move(T_Bitboard& board, T_move_list& list) {
    T_undo undo;
    for (std::uint8_t i = 0; i < list.move_count; ++i) {
        make_move<C>(i, undo, list.moves, board);
        const bool illegal = king_attacked<C>(board) != 0;
        unmake_move<C>(i, undo, list.moves, board);
        if (!illegal) return list.moves[i];
    }
    return 0;
}

void key_check(const T_Bitboard& board, std::uint64_t key) {
    if (board.hash_key != key) std::fputs("\nERROR HESH Test_Deepening(in Iterative_Deepening) \n", stdout);
}

}  // namespace

void iterative_deepening(T_Bitboard& board, std::uint8_t depth_limit, double search_budget) {
    compute_material(board);
    const int balance = material_balance(board);
    compute_hash_key(board);
    const std::uint64_t key = board.hash_key;
    start_search_memory(key);

    T_move_list root_list;
    generate_all_moves(board, root_list);
    const Move fallback = board.colour_move == 1 ? first_legal_move<Colour::white>(board, root_list)
                                                 : first_legal_move<Colour::black>(board, root_list);

    // The line and score of the last depth that was searched to the end.
    T_PV completed{};
    int completed_score = 0;
    bool have_completed = false;
    bool searched = false;  // some depth ran in this search

    if (depth_limit != 0) {
        bool mate = false;
        for (std::uint8_t d = 1;; ++d) {
            if (mate || d > MAX_ITERATIONS || stop_search == 1) break;
            // No new depth once the interface's time is up.
            if (wall_deadline && wall_clock() >= wall_deadline) break;
            root_move_count = 0;
            node_count = 0;
            searched = true;
            time_start = processor_clock();
            int best = board.colour_move == 1 ? white_root_search(board, root_list, d)
                                              : black_root_search(board, root_list, d);
            time_now = processor_clock();
            const std::uint64_t nodes = root_move_count + node_count;
            search_total_nodes += nodes;
            const double t = time_elapsed();

            if (root_stopped) {
                // A stopped depth counts only if a move of it was searched to
                // the end and either is the last completed best move or beats
                // its score; otherwise the last completed depth stands.
                const bool adopt = root_completed_any &&
                                   (!have_completed || p_PV_best_point.pv_moves[0] == completed.pv_moves[0] ||
                                    (board.colour_move == 1 ? best > completed_score : best < completed_score));
                if (!adopt) {
                    if (have_completed) {
                        copy_pv(completed, p_PV_best_point);
                        best = completed_score;
                    } else {
                        p_PV_best_point.pv_length = fallback ? 1 : 0;
                        p_PV_best_point.pv_moves[0] = fallback;
                        p_PV_best_point.score_move = 0;
                        best = 0;
                    }
                }
                if (p_PV_best_point.pv_length) {
                    best_root_from = std::uint8_t(move_from(p_PV_best_point.pv_moves[0]));
                    best_root_to = std::uint8_t(move_to(p_PV_best_point.pv_moves[0]));
                }
            }

            if (material_balance(board) != balance)
                std::fputs("ERROR test_eval != bitboard->eval(in Iterative_Deepening)\n", stdout);
            key_check(board, key);
            print_iteration_info(board, nodes, t, d, best);
            const int shown = board.colour_move == 1 ? best : -best;
            if (shown > MATE_REPORT || shown < -MATE_REPORT) mate = true;
            if (!root_stopped) {
                copy_pv(p_PV_best_point, completed);
                completed_score = best;
                have_completed = true;
            }
            if (search_budget != -1.0 && t > search_budget && d >= BUDGET_FROM_DEPTH) break;
            if (d >= depth_limit) break;
        }
    }

    key_check(board, key);
    // "bestmove": the first move of the line; with no line (no depth ran, or
    // no legal move) the first legal root move, or 0000 when there is none.
    const bool from_line = searched && p_PV_best_point.pv_length != 0;
    const Move m = from_line ? p_PV_best_point.pv_moves[0] : fallback;
    print_bestmove(m);
    if (!m) return;
    if (!from_line) {
        best_root_from = std::uint8_t(move_from(m));
        best_root_to = std::uint8_t(move_to(m));
    }
    if (move_from(m) != best_root_from) std::fputs("ERROR from(in Iterative_Deepening)\n", stdout);
    if (move_to(m) != best_root_to) std::fputs("ERROR to(in Iterative_Deepening)\n", stdout);
}
