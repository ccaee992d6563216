// The alpha-beta node search below the root, with its per-move search
// (principal-variation re-searches, late-move reduction) and the null move.
// Scores are from White's point of view; the search is fail-soft.
#include <cstdint>

#include "board/attacks.h"
#include "board/checks.h"
#include "board/keys.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "eval/eval.h"
#include "search/clock.h"
#include "search/interrupt.h"
#include "search/ordering.h"
#include "search/pv.h"
#include "search/quiescence.h"
#include "search/quiescence_cache.h"
#include "search/placement.h"
#include "search/ply.h"
#include "search/repetition.h"
#include "search/search.h"
#include "search/state.h"
#include "search/tt.h"
#include "search/window.h"

namespace {

// Margins of the shallow-depth pruning by remaining depth; a null-move child
// can have a remaining depth below zero and then uses the margin of depth 0.
constexpr int prune_margin[8] = {130, 130, 300, 300, 300, 300, 300, 300};
constexpr int SHALLOW_DEPTH = 4;     // pruning below this remaining depth
constexpr int NULL_MIN_LIMIT = 4;    // no null move at a depth limit of 4 or less
constexpr int NULL_REDUCTION = 4;    // the null-move child's limit is 4 lower
constexpr int VERIFY_DEPTH = 6;      // verify null-move cut-offs from this remaining depth
constexpr int VERIFY_REDUCTION = 5;
constexpr int LMR_MIN_DEPTH = 3;
constexpr int NO_LATE_MOVES = 256;   // a late-move index past every list

// `Exact`: `in_check` is exactly whether the mover's king is attacked, and
// the opponent's king is not attacked. A parent's tested move gives both; a
// node that passes or re-searches hands them on, since it passes only when
// not in check. Only an outside caller may give anything else.
// `PV`: the node is on the principal variation (it keeps the current line
// and a line of its own, and neither probes the table nor prunes); the two
// kinds are compiled apart, so that the others carry none of it.
template <Colour C, bool PV, bool Exact = true>
int node_search(T_Bitboard& board, int alpha, int beta, std::uint8_t depth_limit, std::uint8_t ply,
                int last_move_kind, std::uint8_t in_check);

// The key after passing the move.
inline std::uint64_t null_move_key(const T_Bitboard& board) {
    std::uint64_t key = board.hash_key ^ hash_key_colour_move;
    if (board.taking_passage_yes) key ^= en_passant_term(board.taking_passage_x, board.taking_passage_y);
    return key;
}

// The key of the position after move m, for an early prefetch of its table
// entry: right unless the move changes a castling right, castles, promotes
// or captures en passant; a wrong guess only wastes the prefetch.
template <Colour C> inline std::uint64_t guess_child_key(const T_Bitboard& board, Move m) {
    using S = Side<C>;
    const unsigned p = move_piece(m), f = move_from(m), t = move_to(m);
    const auto& own = hash_key_piece[S::index];
    const auto& enemy = hash_key_piece[Side<S::them>::index];
    std::uint64_t key = null_move_key(board) ^ own[p][f] ^ own[p][t] ^ enemy[move_captured(m)][t];
    if (p == PAWN && (f ^ t) == 16) {
        const unsigned passed = unsigned(int(f) + S::push);
        key ^= en_passant_term(std::uint8_t(passed % 8), std::uint8_t(passed / 8));
    }
    return key;
}

template <Colour C, bool PV> inline int horizon(T_Bitboard& board, int alpha, int beta, std::uint8_t ply) {
    horizon_poll();
    if constexpr (PV) return quiescence_detail::search<C, true>(board, alpha, beta, ply);
    else return cached_quiescence<C>(board, alpha, beta, ply);
}

// The static cut-off of the shallow pruning with margin m, b being the
// material balance: the evaluation only when the material already reaches
// the cut bound. True, with the node's score in `score`, when the node ends
// here.
template <Colour C>
[[gnu::always_inline]] inline bool static_cut(const T_Bitboard& board, int b, int m, int cut, int& score) {
    using W = Window<C>;
    if (!W::reaches(W::ahead(b, -m), cut)) return false;
    score = tracked_evaluate(board) + b;
    return W::reaches(score, cut);
}

// A node off the principal variation, not in check, at a remaining depth of
// 0 or less, after its entry count and stop test: the shallow pruning at the
// margin of depth 0, then the horizon. Razoring searches the horizon's own
// quiescence (same window, same ply), so when it does not end the node its
// score is the horizon's.
template <Colour C>
[[gnu::always_inline]] inline int horizon_node(T_Bitboard& board, int alpha, int beta, std::uint8_t ply) {
    using W = Window<C>;
    const int m = prune_margin[0];
    const int b = material_balance(board);
    const int cut = W::cut(alpha, beta);
    if (int s; static_cut<C>(board, b, m, cut, s)) return s;
    const bool razor = !W::reaches(W::ahead(b, m), cut);
    if (!razor) horizon_poll();
    const int s = cached_quiescence<C>(board, alpha, beta, ply);
    if (razor) {
        if (!W::reaches(s, cut)) return s;
        horizon_poll();
    }
    return s;
}

// node_search<C, false, Exact> of a child: one at its horizon takes the
// node's steps here, without the call. It is not in check: a check
// extends the child past it.
template <Colour C, bool Exact = true>
[[gnu::always_inline]] inline int search_child(T_Bitboard& board, int alpha, int beta, std::uint8_t depth_limit,
                                               std::uint8_t ply, int last_move_kind, std::uint8_t in_check) {
    if (ply < depth_limit)
        return node_search<C, false, Exact>(board, alpha, beta, depth_limit, ply, last_move_kind, in_check);
    count_node_entry();
    if (search_state.stop_search) return 0;
    return horizon_node<C>(board, alpha, beta, ply);
}

// One move of a node, already made: the first move of a principal-variation
// node gets the full window, later ones a zero window first; elsewhere late
// quiet moves (past index `late_move_start`) that give no check are tried
// one ply shallower first.
template <Colour C, bool PV>
inline int move_search(T_Bitboard& board, int alpha, int beta, std::uint8_t child_ply, std::uint8_t i,
                       std::uint8_t child_limit, const T_move_list& list, std::uint8_t child_in_check,
                       int late_move_start) {
    using W = Window<C>;
    constexpr Colour O = Side<C>::them;
    const int k = int(move_kind(list.moves[i]));
    int lo, hi;
    W::zero_at_improving(W::improving(alpha, beta), lo, hi);
    if constexpr (PV) {
        if (i == 0)
            return node_search<O, true>(board, alpha, beta, child_limit, child_ply, k, child_in_check);
        const int s = search_child<O>(board, lo, hi, child_limit, child_ply, k, child_in_check);
        if (search_state.stop_search) return 0;
        if (!W::beyond(s, W::improving(alpha, beta))) return s;
        return node_search<O, true>(board, alpha, beta, child_limit, child_ply, k, child_in_check);
    }
    int s = W::ahead(W::improving(alpha, beta), 1);
    if (int(i) > late_move_start && !child_in_check) {
        s = node_search<O, false>(board, lo, hi, std::uint8_t(child_limit - 1), child_ply, k, child_in_check);
        if (search_state.stop_search) return 0;
    }
    if (!W::beyond(s, W::improving(alpha, beta))) return s;
    return search_child<O>(board, lo, hi, child_limit, child_ply, k, child_in_check);
}

// Whether the node may pass at all: never twice on one line.
inline bool null_move_allowed(std::uint8_t depth_limit, std::uint8_t ply, int last_move_kind, std::uint8_t pv_node,
                              std::uint8_t in_check) {
    const int r = int(depth_limit) - int(ply);
    return search_state.null_move_enabled && !search_state.null_move_line && depth_limit > NULL_MIN_LIMIT && r >= 2 &&
           !pv_node && last_move_kind != CAPTURE && !in_check;
}

// Passing the move: when even the opponent's reply at a much reduced depth
// cannot bring the score back inside the cut bound, the node is cut. Returns
// the bound, or no_score when the node must go on.
template <Colour C, bool Exact>
inline int null_move(T_Bitboard& board, int alpha, int beta, std::uint8_t depth_limit, std::uint8_t ply,
                     int last_move_kind, std::uint8_t pv_node, std::uint8_t in_check, std::uint8_t child_ply,
                     std::uint64_t key) {
    using W = Window<C>;
    if (!null_move_allowed(depth_limit, ply, last_move_kind, pv_node, in_check)) return no_score;

    const std::uint8_t ep_yes = board.taking_passage_yes, ep_x = board.taking_passage_x, ep_y = board.taking_passage_y;
    board.hash_key = null_move_key(board);
    board.taking_passage_yes = board.taking_passage_x = board.taking_passage_y = 0;
    board.colour_move ^= 1;
    // The child compares its own position in its repetition test.
    search_state.key_history[child_ply] = board.hash_key;

    const std::uint64_t saved_nodes = search_state.node_count;
    int lo, hi;
    W::zero_at_improving(W::improving(alpha, beta), lo, hi);
    search_state.null_move_line = 1;
    const int s = search_child<Side<C>::them, Exact>(board, lo, hi, std::uint8_t(depth_limit - NULL_REDUCTION),
                                                     child_ply, last_move_kind, 0);
    search_state.null_move_line = 0;
    search_state.node_count = saved_nodes;
    board.taking_passage_yes = ep_yes;
    board.taking_passage_x = ep_x;
    board.taking_passage_y = ep_y;
    board.colour_move ^= 1;
    board.hash_key = key;
    if (search_state.stop_search) return 0;

    const int cut = W::cut(alpha, beta);
    if (!W::reaches(s, cut)) return no_score;
    if (int(depth_limit) - int(ply) < VERIFY_DEPTH) return cut;
    W::zero_at_cut(cut, lo, hi);
    // The verification passes no more than the child did.
    search_state.null_move_line = 1;
    const int v = node_search<C, false, Exact>(board, lo, hi, std::uint8_t(depth_limit - VERIFY_REDUCTION), ply,
                                               last_move_kind, 0);
    search_state.null_move_line = 0;
    if (search_state.stop_search) return 0;
    return W::reaches(v, cut) ? cut : no_score;
}

// Shallow-depth pruning at remaining depth r (1 to 3): a static cut-off, then
// razoring into the quiescence search. True, with the node's score in
// `score`, when the node ends here.
template <Colour C>
[[gnu::always_inline]] inline bool shallow_prune(T_Bitboard& board, int alpha, int beta, std::uint8_t ply, int r,
                                                 int& score) {
    using W = Window<C>;
    const int m = prune_margin[r];
    const int b = material_balance(board);
    const int cut = W::cut(alpha, beta);
    if (static_cut<C>(board, b, m, cut, score)) return true;
    if (!W::reaches(W::ahead(b, m), cut)) {
        score = cached_quiescence<C>(board, alpha, beta, ply);
        if (!W::reaches(score, cut)) return true;
    }
    return false;
}

// The best of a node's moves so far. Once a move has raised the bound the
// node improves, the best score is that bound, and its move is the one that
// raised it.
template <Colour C> struct NodeBest {
    int score = Window<C>::worst;
    std::uint8_t move = 0;  // its index in the list
    bool improved = false;  // a move raised the bound
    bool legal = false;     // a legal move was searched
};

// A cut-off by move i: the killers learn a move that is not a capture, and
// the table the bound.
[[gnu::always_inline]] inline void store_cut(std::uint8_t i, const T_move_list& list, int s, std::uint64_t key,
                                             std::uint8_t ply, std::uint8_t depth_limit) {
    if (move_kind(list.moves[i]) != CAPTURE) update_killers(i, list, ply);
    hash_store(i, key, list, s, FLAG_CUT, ply, depth_limit);
}

// The node's score after the loop has tried all its moves: mated or
// stalemated without a legal move, else the best score, stored with what
// it says (inside the window, or short of it) and, on the principal
// variation, the node's line published.
template <Colour C, bool PV>
[[gnu::always_inline]] inline int node_result(const NodeBest<C>& best, bool mover_attacked, const T_PV& local,
                                              std::uint64_t key, const T_move_list& list, std::uint8_t ply,
                                              std::uint8_t depth_limit) {
    if (!best.legal) {
        const int s = mover_attacked ? mated_score<C>(ply) : 0;
        if constexpr (PV) record_line(s, ply);
        return s;
    }
    if (PV && best.improved) publish_pv(local);
    hash_store(best.move, key, list, best.score, best.improved ? FLAG_INSIDE : FLAG_FAILED, ply, depth_limit);
    return best.score;
}

// The node's moves, in the move picker's order (table move, best capture,
// killers, other captures, quiet moves), each made, tested and searched,
// until one cuts the node off; then the node's result. `key` is the node's
// key, which the board gets back after every move.
template <Colour C, bool PV, bool Exact>
[[gnu::always_inline]] inline int search_moves(T_Bitboard& board, int alpha, int beta, std::uint8_t depth_limit,
                                               std::uint8_t ply, std::uint8_t in_check, std::uint64_t key) {
    using W = Window<C>;
    const std::uint8_t child_ply = std::uint8_t(ply + 1);
    MovePicker<C> picker(board, hash_move_of(key), ply);
    const T_move_list& list = picker.list();
    // No move is reduced in check or at a remaining depth below LMR_MIN_DEPTH.
    const int late_move_start = in_check || int(depth_limit) - int(ply) < LMR_MIN_DEPTH ? NO_LATE_MOVES
                                                                                        : int(list.capture_count) + 2;

    NodeBest<C> best;
    [[maybe_unused]] T_PV local;
    if constexpr (PV) clear_line(local);
    T_undo undo;
    const std::int32_t minors = search_state.minor_placement_now;
    // Most moves are legal, or give no check, by their squares alone.
    const bool mover_attacked = Exact ? in_check != 0 : king_attacked<C>(board) != 0;
    CheckFilter<C> checks;
    build_check_filter<C>(board, mover_attacked, !Exact && king_attacked<Side<C>::them>(board), checks);
    for (std::uint8_t i; picker.next(board, i);) {
        if (mover_attacked && checks.cannot_evade(list.moves[i])) continue;
        // The child's key with the move, so that its table entry is on its
        // way while the move is tested.
        const std::int32_t placed = make_move_keyed<C, MinorValues>(i, undo, list.moves, board);
        if (child_ply < depth_limit) hash_prefetch(board.hash_key);
        if (checks.may_expose(list.moves[i]) && king_attacked<C>(board)) {
            unmake_move<C>(i, undo, list.moves, board);
            board.hash_key = key;
            continue;
        }
        ++search_state.node_count;
        best.legal = true;
        if constexpr (PV) enter_current_line(i, ply, list);
        search_state.key_history[child_ply] = board.hash_key;
        std::uint8_t child_limit = depth_limit, child_in_check = 0;
        if (checks.may_check(list.moves[i], board)) {
            gives_check<C>(board, depth_limit, child_limit, child_in_check);
            // A check extends the child past the horizon: it probes after all.
            if (child_in_check && child_ply == depth_limit) hash_prefetch(board.hash_key);
        }
        track_minor_placement(board, minors, placed);
        const int s =
            move_search<C, PV>(board, alpha, beta, child_ply, i, child_limit, list, child_in_check, late_move_start);
        unmake_move<C>(i, undo, list.moves, board);
        restore_minor_placement(board, minors);
        board.hash_key = key;
        if (search_state.stop_search) return 0;

        if (!W::beyond(s, best.score)) continue;
        int& bound = W::improving(alpha, beta);
        if (W::beyond(s, bound)) {
            if (W::reaches(s, W::cut(alpha, beta))) {
                store_cut(i, list, s, key, ply, depth_limit);
                return s;
            }
            bound = s;
            best.improved = true;
            if constexpr (PV) take_pv(local);
        }
        best.score = s;
        best.move = i;
    }
    return node_result<C, PV>(best, mover_attacked, local, key, list, ply, depth_limit);
}

template <Colour C, bool PV, bool Exact>
int node_search(T_Bitboard& board, int alpha, int beta, std::uint8_t depth_limit, std::uint8_t ply,
                int last_move_kind, std::uint8_t in_check) {
    // Limits, then the stop: a stopped search unwinds without reading or
    // storing anything.
    count_node_entry();
    if (search_state.stop_search) return 0;
    // A node that may pass fetches the entry of the position passed to
    // together with its own, when that position is searched above its horizon.
    if (int(depth_limit) - int(ply) > NULL_REDUCTION + 1 &&
        null_move_allowed(depth_limit, ply, last_move_kind, PV, in_check))
        hash_prefetch(null_move_key(board));

    const int r = int(depth_limit) - int(ply);
    if (!PV && !in_check && r < SHALLOW_DEPTH) {
        if (r <= 0) return horizon_node<C>(board, alpha, beta, ply);
        int s;
        if (shallow_prune<C>(board, alpha, beta, ply, r, s)) return s;
    }

    // Horizon (and the bound on the length of a line).
    if (ply >= depth_limit || ply >= MAX_LINE_PLY) return horizon<C, PV>(board, alpha, beta, ply);

    // Repetition: a position met before is a draw.
    if (is_repetition(ply)) {
        if constexpr (PV) record_line(0, ply);
        return 0;
    }

    // Transposition table.
    if constexpr (!PV) {
        const int s = hash_probe<C>(board.hash_key, ply, depth_limit, alpha, beta);
        if (s != no_score) return s;
    }

    const std::uint64_t key = board.hash_key;
    const std::uint8_t child_ply = std::uint8_t(ply + 1);
    // The table move is usually tried first: its child's entry is on its
    // way while the null move and the move generation run.
    if (child_ply < depth_limit)
        if (const Move m = hash_move_of(key)) hash_prefetch(guess_child_key<C>(board, m));

    // Null move.
    {
        const int s =
            null_move<C, Exact>(board, alpha, beta, depth_limit, ply, last_move_kind, PV, in_check, child_ply, key);
        if (search_state.stop_search) return 0;
        if (s != no_score) return s;
    }

    return search_moves<C, PV, Exact>(board, alpha, beta, depth_limit, ply, in_check, key);
}

}  // namespace

template <Colour C>
int node_search_entry(T_Bitboard& board, int alpha, int beta, std::uint8_t depth_limit, std::uint8_t ply,
                      int last_move_kind, std::uint8_t pv_node, std::uint8_t in_check, std::uint8_t null_move_done) {
    start_minor_placement(board);
    const bool exact = (in_check != 0) == (king_attacked<C>(board) != 0) && !king_attacked<Side<C>::them>(board);
    const std::uint8_t outer_line = search_state.null_move_line;
    search_state.null_move_line = null_move_done;
    int s;
    if (pv_node)
        s = exact ? node_search<C, true, true>(board, alpha, beta, depth_limit, ply, last_move_kind, in_check)
                  : node_search<C, true, false>(board, alpha, beta, depth_limit, ply, last_move_kind, in_check);
    else
        s = exact ? node_search<C, false, true>(board, alpha, beta, depth_limit, ply, last_move_kind, in_check)
                  : node_search<C, false, false>(board, alpha, beta, depth_limit, ply, last_move_kind, in_check);
    search_state.null_move_line = outer_line;
    return s;
}

template int node_search_entry<Colour::white>(T_Bitboard&, int, int, std::uint8_t, std::uint8_t, int, std::uint8_t,
                                              std::uint8_t, std::uint8_t);
template int node_search_entry<Colour::black>(T_Bitboard&, int, int, std::uint8_t, std::uint8_t, int, std::uint8_t,
                                              std::uint8_t, std::uint8_t);
