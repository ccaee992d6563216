// The knight and bishop placement of the position being searched, kept move
// by move: summing it over the board was the costliest part of the static
// score, and a move changes at most three of its terms. The searches'
// entry points set it from the board; the node and quiescence searches
// add each move's change after making it and put the old value back after
// taking it back.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/colour.h"
#include "board/move.h"
#include "eval/eval.h"

extern std::int32_t minor_placement_now;

inline void start_minor_placement(const T_Bitboard& board) { minor_placement_now = minor_placement(board); }

// After colour C made move m; `before` is the value before the move.
template <Colour C> inline void track_minor_placement(const T_Bitboard& after, Move m, std::int32_t before) {
    minor_placement_now = before + minor_placement_change<C>(after, m);
}

// evaluate(board), from the placement kept up to date.
inline std::int32_t tracked_evaluate(const T_Bitboard& board) {
    return evaluate_with_minors(board, minor_placement_now);
}
