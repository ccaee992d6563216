// The "position" command: loading a FEN (or the start position) and
// replaying the moves that follow it.
#pragma once

#include <string_view>

#include "board/board.h"

inline constexpr const char* start_fen = "fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ";

// What is wrong with a refused FEN, in a few words ("rank 3 has 7 squares").
struct FenProblem {
    char text[160] = {};
};

// Loads the FEN that starts after the first word of `text` into `board`; the
// FEN ends at the end of the text or at the word "moves". It is read
// strictly: eight ranks of eight squares (piece letters, digits 1 to 8), a
// side to move "w" or "b", then optionally castling ("-" or letters of
// KQkq), en passant ("-" or a square) and two whole-number counters, and
// nothing else. Castling rights without their king and rook are dropped, and
// an en-passant square that no double step can have passed over is read as
// "-". Returns false, leaving `board` untouched and saying why in `problem`,
// when the text is no such FEN or the placement no game can reach: not one
// king a side, a pawn on rank 1 or 8, more pieces than a game can have.
bool read_fen(T_Bitboard& board, std::string_view text, FenProblem* problem = nullptr);

// read_fen, and besides only a position that the side to move can play on:
// the kings apart and the side not to move not in check. The position
// command and perft load their positions with it.
bool read_playable_fen(T_Bitboard& board, std::string_view text, FenProblem* problem = nullptr);

// Finds the move among the legal moves of the side to move and makes it;
// prints "WARNING ! moves error" when there is no such move (one that leaves
// the own king in check, or captures a king, is none).
void play_move_string(T_Bitboard& board, std::string_view move_text);

// The command handler; `line` is the whole line, "position " included.
void set_position(T_Bitboard& board, std::string_view line);
