// A referee that plays one game between two engine processes with real
// clocks, the way a match manager does: it keeps both clocks on the wall
// clock, sends the position and a "go" with the clocks left, times every
// answer, checks that every move is legal and ends the game by the rules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"

// Sides as the referee counts them (not the engine's colour index).
inline constexpr int WHITE_SIDE = 0;
inline constexpr int BLACK_SIDE = 1;

struct TimeControl {
    std::int64_t base_ms = 1000;     // each side's time at the start (and per period)
    std::int64_t increment_ms = 10;  // added after every move
    // 0: one period for the whole game. Otherwise a side gets `base_ms` more
    // after each `moves_per_period` of its moves, and "go" carries "movestogo".
    int moves_per_period = 0;
    // Not 0: every "go" is "go movetime" with this many milliseconds, and an
    // answer that takes longer loses on time (the base time, increment and
    // periods are then not used).
    std::int64_t movetime_ms = 0;
};

struct GameSetup {
    std::string white_program;
    std::string black_program;
    std::string fen;  // empty: the start position
    TimeControl clock;
    int max_plies = 200;           // a game that reaches it ends as finished
    double grace_seconds = 1.0;    // how long past an empty clock to wait for an answer
    double handshake_seconds = 10; // for "uciok" and "readyok"
};

enum class GameEnd {
    checkmate,
    stalemate,
    repetition,
    fifty_moves,
    insufficient_material,
    move_cap,
    forfeit,  // a clock ran out
    failure,  // illegal move, "0000" with moves left, no answer, crash, engine error line
};

const char* game_end_name(GameEnd end);

struct GameRecord {
    GameEnd end = GameEnd::failure;
    std::string result = "*";  // "1-0", "0-1", "1/2-1/2" or "*"
    std::string detail;        // what went wrong, with the moves and clocks
    std::vector<std::string> moves;
    // The least time a side had left right after one of its moves (before
    // its increment; of its movetime when it plays by movetime), and the
    // longest it thought for one move.
    std::int64_t min_clock_ms[2] = {0, 0};
    std::int64_t max_think_ms[2] = {0, 0};
    std::int64_t total_think_ms[2] = {0, 0};
    double seconds = 0;  // wall time of the whole game
    // Lines of the engines' own self-checks and warnings ("ERROR ...",
    // "white test_...", "WARNING ..."), each with the ply it came at. A sound
    // engine prints none; they do not end the game.
    std::vector<std::string> engine_errors;

    bool finished() const { return end != GameEnd::forfeit && end != GameEnd::failure; }
    std::string summary() const;
};

GameRecord play_game(const GameSetup& setup);

// The referee's own view of positions, from the engine's perft-verified
// generators: the legal moves of the side to move in long algebraic
// notation, and whether neither side can ever mate.
std::vector<std::string> legal_move_texts(const T_Bitboard& board);
bool side_to_move_in_check(const T_Bitboard& board);
bool insufficient_material(const T_Bitboard& board);
