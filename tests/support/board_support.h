// Positions for in-process tests: loading, colour mirrors, move lists.
#pragma once

#include <string>
#include <vector>

#include "board/board.h"
#include "board/move.h"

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
