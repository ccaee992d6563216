/*
 * Wraps the capture and quiet generator templates in plain functions, one for each colour.
 */
#include "board/movegen.h"

void generate_captures_white(const T_Bitboard& board, T_move_list& list) { generate_captures<Colour::white>(board, list); }
void generate_captures_black(const T_Bitboard& board, T_move_list& list) { generate_captures<Colour::black>(board, list); }
// Appends from list.move_count on, so that count must already be set, as the capture generator
// does.
void generate_quiet_white(const T_Bitboard& board, T_move_list& list) { generate_quiet<Colour::white>(board, list); }
void generate_quiet_black(const T_Bitboard& board, T_move_list& list) { generate_quiet<Colour::black>(board, list); }
