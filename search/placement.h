// The knight and bishop placement of the position being searched, kept move
// by move: summing it over the board was the costliest part of the static
// score, and a move changes at most three of its terms.
//
// The contract: whenever a search evaluates the board, minor_placement_now
// equals minor_placement(board). The searches' entry points set it from the
// board; the node and quiescence searches add each move's change, which
// their make returns, once the move is kept (track_minor_placement) and put
// the old value back after taking it back (restore_minor_placement), before
// anything evaluates; a move made
// and taken back with nothing evaluated in between (an illegal one, a king
// capture) leaves it alone. Anything else that changes the pieces of the
// board during a search must keep it likewise. The check build
// (eval/cache_check.h) counts it afresh after every make and unmake.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/colour.h"
#include "board/move.h"
#include "eval/cache_check.h"
#include "eval/eval.h"
#include "eval/eval_tables.h"
#include "search/state.h"

// The placement now is the search state's `minor_placement_now`.

inline void start_minor_placement(const T_Bitboard& board) {
    search_state.minor_placement_now = minor_placement(board);
}

// The check build's test: the kept value against the board's.
inline void check_minor_placement(const T_Bitboard& board) {
    ++cache_checks.placements;
    const std::int32_t counted = minor_placement(board);
    const std::int32_t kept = search_state.minor_placement_now;
    if (counted != kept) cache_check_failed("kept minor placement", kept, counted);
}

// The terms that the searches hand to make: their sum is minor_placement,
// and the make returns the move's change of it.
struct MinorValues {
    static constexpr bool kept = true;
    static std::int32_t of(unsigned colour, unsigned piece, unsigned square) {
        return eval_tables::minor_placement_signed[colour][piece][square];
    }
};

// After a move was made; `before` is the value before the move, `change` what
// the make with MinorValues returned.
inline void track_minor_placement(const T_Bitboard& after, std::int32_t before, std::int32_t change) {
    search_state.minor_placement_now = before + change;
    if constexpr (check_caches) check_minor_placement(after);
}

// After the move was taken back; `before` is the value before the move.
inline void restore_minor_placement(const T_Bitboard& board, std::int32_t before) {
    search_state.minor_placement_now = before;
    if constexpr (check_caches) check_minor_placement(board);
}

// evaluate(board), from the placement kept up to date.
inline std::int32_t tracked_evaluate(const T_Bitboard& board) {
    return evaluate_with_minors(board, search_state.minor_placement_now);
}
