// The searches: driver, root, node and quiescence searches.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/colour.h"
#include "board/move.h"
#include "search/clock.h"

class SearchReports;

std::int32_t white_quiescence(T_Bitboard& board, std::int32_t alpha, std::int32_t beta, std::uint8_t ply,
                              std::uint8_t pv_node);
std::int32_t black_quiescence(T_Bitboard& board, std::int32_t alpha, std::int32_t beta, std::uint8_t ply,
                              std::uint8_t pv_node);

std::int32_t white_node_search(T_Bitboard& board, std::int32_t alpha, std::int32_t beta, std::uint8_t depth_limit,
                               std::uint8_t ply, std::int32_t last_move_kind, std::uint8_t pv_node,
                               std::uint8_t in_check, std::uint8_t null_move_done);
std::int32_t black_node_search(T_Bitboard& board, std::int32_t alpha, std::int32_t beta, std::uint8_t depth_limit,
                               std::uint8_t ply, std::int32_t last_move_kind, std::uint8_t pv_node,
                               std::uint8_t in_check, std::uint8_t null_move_done);

// After a White (Black) move: when it gives check, the child is in check and
// searched one ply deeper.
void white_gives_check(const T_Bitboard& board, std::uint8_t depth_limit, std::uint8_t& child_limit,
                       std::uint8_t& child_in_check);
void black_gives_check(const T_Bitboard& board, std::uint8_t depth_limit, std::uint8_t& child_limit,
                       std::uint8_t& child_in_check);

// Root searches: every root move to the iteration's depth; the scores are
// written into the list as its sort values.
std::int32_t white_root_search(T_Bitboard& board, T_move_list& root_list, std::uint8_t depth, SearchReports& reports);
std::int32_t black_root_search(T_Bitboard& board, T_move_list& root_list, std::uint8_t depth, SearchReports& reports);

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

// Dispatch from a colour template to the named twins.
template <Colour C>
inline void gives_check_of(const T_Bitboard& board, std::uint8_t depth_limit, std::uint8_t& child_limit,
                           std::uint8_t& child_in_check) {
    if constexpr (C == Colour::white)
        white_gives_check(board, depth_limit, child_limit, child_in_check);
    else
        black_gives_check(board, depth_limit, child_limit, child_in_check);
}

template <Colour C>
inline std::int32_t node_search_of(T_Bitboard& board, std::int32_t alpha, std::int32_t beta, std::uint8_t depth_limit,
                                   std::uint8_t ply, std::int32_t last_move_kind, std::uint8_t pv_node,
                                   std::uint8_t in_check, std::uint8_t null_move_done) {
    if constexpr (C == Colour::white)
        return white_node_search(board, alpha, beta, depth_limit, ply, last_move_kind, pv_node, in_check, null_move_done);
    else
        return black_node_search(board, alpha, beta, depth_limit, ply, last_move_kind, pv_node, in_check, null_move_done);
}
