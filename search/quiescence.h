// Quiescence search: captures, promotions and en-passant captures until
// the position is quiet, standing pat on the static score. It keeps no table
// entries, counts no nodes and never polls. A move that left the mover's
// king attacked is punished one level deeper by the king capture.
#pragma once

#include "board/make_move.h"
#include "board/movegen.h"
#include "eval/eval.h"
#include "search/placement.h"
#include "search/ply.h"
#include "search/pv.h"
#include "search/window.h"

// Delta pruning hides whole piece types from the capture generator when the
// stand-pat score is this far behind the improving bound.
inline constexpr int DELTA_PAWN = 160;
inline constexpr int DELTA_MINOR = 500;
inline constexpr int DELTA_ROOK = 700;

namespace quiescence_detail {

template <Colour C, bool PV> inline int search(T_Bitboard& board, int alpha, int beta, std::uint8_t ply);

// The stand-pat score of the side to move: the static score with the material.
inline int stand_pat(const T_Bitboard& board) { return tracked_evaluate(board) + material_balance(board); }

// Whether the search returns its stand-pat score s at once.
template <Colour C> inline bool stands_pat(int s, int alpha, int beta) {
    using W = Window<C>;
    return W::beyond(s, W::improving(alpha, beta)) && W::reaches(s, W::cut(alpha, beta));
}

// The search of one kind of node, from its stand-pat score s, with which it
// does not return at once (stands_pat): only nodes on the principal
// variation (PV) keep the current line and a line of their own.
template <Colour C, bool PV> int search_from(T_Bitboard& board, int alpha, int beta, std::uint8_t ply, int s) {
    using S = Side<C>;
    using W = Window<C>;
    bool improved = false;
    int& bound = W::improving(alpha, beta);
    if (W::beyond(s, bound)) {
        bound = s;
        improved = true;
    }
    int best = s;
    if (ply >= MAX_LINE_PLY) {
        if (PV && improved) record_line(best, ply);
        return best;
    }

    T_move_list list;
    const Bitboard saved = S::enemy_all(board);
    if (W::beyond(bound, W::ahead(s, DELTA_PAWN))) {
        const Bitboard* enemy = S::enemy_pieces(board);
        Bitboard& targets = S::enemy_all(board);
        targets ^= enemy[PAWN];
        if (W::beyond(bound, W::ahead(s, DELTA_MINOR))) {
            targets ^= enemy[KNIGHT] | enemy[BISHOP];
            if (W::beyond(bound, W::ahead(s, DELTA_ROOK))) targets ^= enemy[ROOK];
        }
        best = W::ahead(s, DELTA_PAWN);
    }
    generate_captures<C>(board, list);
    // The best capture first; the order of the others only if the loop
    // goes past it.
    capture_sort_passes(list, 0, 1);
    S::enemy_all(board) = saved;
    const int start = best;

    [[maybe_unused]] T_PV local;
    if constexpr (PV) clear_line(local);
    T_undo undo;
    const std::int32_t minors = search_state.minor_placement_now;
    for (std::uint8_t i = 0; i < list.capture_count; ++i) {
        if (i == 1) capture_sort_passes(list, 1, list.capture_count);
        const std::int32_t placed = make_capture_move<C, MinorValues>(i, undo, list.moves, board);
        if constexpr (PV) enter_current_line(i, ply, list);
        if (move_captured(list.moves[i]) == KING) {
            const int r = king_capture_score<C>(ply);
            unmake_capture_move<C>(i, undo, list.moves, board);
            if constexpr (PV) record_line(r, ply);
            return r;
        }
        track_minor_placement(board, minors, placed);
        const int v = search<S::them, PV>(board, alpha, beta, std::uint8_t(ply + 1));
        unmake_capture_move<C>(i, undo, list.moves, board);
        restore_minor_placement(board, minors);
        if (W::beyond(v, best)) {
            if (W::beyond(v, bound)) {
                if (W::reaches(v, W::cut(alpha, beta))) return v;
                bound = v;
                if constexpr (PV) take_pv(local);
                improved = true;
            }
            best = v;
        }
    }
    if (PV && improved) {
        if (best == start) record_line(best, ply);
        else publish_pv(local);
    }
    return best;
}

// A node that stands pat returns before the call.
template <Colour C, bool PV> inline int search(T_Bitboard& board, int alpha, int beta, std::uint8_t ply) {
    const int s = stand_pat(board);
    if (stands_pat<C>(s, alpha, beta)) return s;
    return search_from<C, PV>(board, alpha, beta, ply, s);
}

}  // namespace quiescence_detail

template <Colour C>
int quiescence(T_Bitboard& board, int alpha, int beta, std::uint8_t ply, std::uint8_t pv_node) {
    return pv_node ? quiescence_detail::search<C, true>(board, alpha, beta, ply)
                   : quiescence_detail::search<C, false>(board, alpha, beta, ply);
}
