// Everything the engine reports during and after a search.
#pragma once

#include <cstdint>
#include <string>

#include "board/board.h"
#include "board/move.h"

struct T_PV;

// A move in long algebraic notation: e2e4, e7e8q; castling as the king's move.
void move_text(Move m, char* out);  // at least 6 bytes
std::string move_text(Move m);

// Score and depth of the last per-move line; they persist across searches.
extern std::int32_t last_info_score;
extern std::uint8_t last_info_depth;

void print_currmove(const T_move_list& list, std::uint8_t number, std::uint8_t index, std::uint8_t depth);
void print_info_pv(std::uint8_t white_to_move, const T_PV& pv, std::uint64_t nodes, std::uint8_t depth,
                   std::int32_t score);
void print_iteration_info(const T_Bitboard& board, std::uint64_t nodes, double seconds, std::uint8_t depth,
                          std::int32_t score);
void print_bestmove(Move m);
