// The searches' entry points: the driver, the root search, the node search
// from outside, and the check extension they share.
#pragma once

#include <cstdint>

#include "board/attacks.h"
#include "board/board.h"
#include "board/colour.h"
#include "board/move.h"
#include "search/clock.h"

class SearchReports;

// After a move of colour C, the key updated: when it gives check, the child
// is in check and searched one ply deeper (`child_limit` holds
// `depth_limit` beforehand).
template <Colour C>
inline void gives_check(const T_Bitboard& board, std::uint8_t depth_limit, std::uint8_t& child_limit,
                        std::uint8_t& child_in_check) {
    if (king_attacked<Side<C>::them>(board)) {
        child_in_check = 1;
        child_limit = std::uint8_t(depth_limit + 1);
    } else {
        child_in_check = 0;
    }
}

// The node search of colour C entered from outside the node searches (the
// root, a test): it sets the kept minor placement from the board, and trusts
// the caller's facts about the kings only when the board confirms them.
template <Colour C>
int node_search_entry(T_Bitboard& board, int alpha, int beta, std::uint8_t depth_limit, std::uint8_t ply,
                      int last_move_kind, std::uint8_t pv_node, std::uint8_t in_check, std::uint8_t null_move_done);

// The root search of colour C: every root move to the iteration's depth; the
// scores are written into the list as its sort values.
template <Colour C> int root_search(T_Bitboard& board, T_move_list& root_list, std::uint8_t depth, SearchReports& reports);

// The root moves a search may choose from ("go searchmoves").
struct T_root_moves {
    std::uint16_t count = 0;
    Move moves[256];
};

// The whole search of a "go" within `limits` (`read_at`: the wall clock
// when its line was read), on a fresh search state, telling `reports` of its
// progress: with `only`, the root searches just those of its moves that are
// legal, in their usual order, or every move when none is.
void iterative_deepening(T_Bitboard& board, const TimeAllocation& limits, std::int64_t read_at,
                         SearchReports& reports, const T_root_moves* only = nullptr);
