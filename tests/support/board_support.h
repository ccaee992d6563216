// Positions for in-process tests: loading, colour mirrors, move lists.
#pragma once

#include <string>
#include <vector>

#include "board/board.h"
#include "board/move.h"
#include "board/perft.h"

// The position of a FEN (without the leading word), with its material and
// key computed; a refused FEN fails the calling test.
T_Bitboard load_position(const std::string& fen);

// Ranks flipped (square s becomes s ^ 56).
Bitboard flip_ranks(Bitboard b);
// The colour mirror: ranks flipped, colours, castling rights, side to move
// and material counters swapped. The key is left at 0.
T_Bitboard mirrored_board(const T_Bitboard& b);
Move mirrored_move(Move m);

// All pseudo-legal moves of the side to move, captures first.
T_move_list full_list(const T_Bitboard& board);
// The legal moves of the side to move, in list order.
std::vector<Move> legal_moves(const T_Bitboard& board);

// Calls visit(position) on `board` and on every position reached from it by
// up to `depth` legal moves, depth first in list order.
template <class Visit> void visit_tree(T_Bitboard& board, int depth, const Visit& visit) {
    visit(static_cast<const T_Bitboard&>(board));
    if (depth > 0)
        for_each_legal_move(board, [&](const T_move_list&, std::uint8_t) { visit_tree(board, depth - 1, visit); });
}

// The four castling bytes as "QKqk", a '-' for each right not held.
std::string castling_bytes(const T_Bitboard& b);
