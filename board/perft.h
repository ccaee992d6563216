// Counting move paths: every pseudo-legal move is made, kept when the
// mover's king is not attacked, and taken back.
#pragma once

#include <cstdint>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/movegen.h"

template <Colour C> std::uint64_t perft(T_Bitboard& board, int depth) {
    T_move_list list;
    generate_captures<C>(board, list);
    generate_quiet<C>(board, list);
    std::uint64_t total = 0;
    T_undo undo;
    for (std::uint8_t i = 0; i < list.move_count; ++i) {
        make_move<C>(i, undo, list.moves, board);
        if (!king_attacked<C>(board)) total += depth > 1 ? perft<Side<C>::them>(board, depth - 1) : 1;
        unmake_move<C>(i, undo, list.moves, board);
    }
    return total;
}

// The number of move paths of the given depth from the side to move.
inline std::uint64_t perft(T_Bitboard& board, int depth) {
    if (depth <= 0) return 1;
    return board.colour_move == 1 ? perft<Colour::white>(board, depth) : perft<Colour::black>(board, depth);
}
