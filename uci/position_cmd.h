// The "position" command: loading a FEN (or the start position) and
// replaying the moves that follow it.
#pragma once

#include <string_view>

#include "board/board.h"

inline constexpr const char* start_fen = "fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ";

// Loads the FEN that starts after the first word of `text` into `board`.
// Returns false, leaving `board` untouched, when the placement cannot be a
// position of a game (a piece off the board, not one king a side, a pawn on
// its first or last rank, more pieces than a game can reach).
bool read_fen(T_Bitboard& board, std::string_view text);

// Finds the move among the generated moves of the side to move and makes it;
// prints "WARNING ! moves error" when there is no such move.
void play_move_string(T_Bitboard& board, std::string_view move_text);

// The command handler; `line` is the whole line, "position " included.
void set_position(T_Bitboard& board, std::string_view line);
