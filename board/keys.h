// Zobrist keys. The piece keys are drawn at every "uci" from the C library's
// additive feedback generator in its default (unseeded) state: the first
// "uci" draws its first 3840 values, each later one the next 3840. The
// generator is reproduced here so that both builds and every platform draw
// the same keys. The side-to-move, castling and en-passant constants are fixed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "board/board.h"
#include "board/colour.h"
#include "board/move.h"

// The bytes of the board from `colour_move` to `castling_k`, as before a move.
struct T_undo {
    std::uint8_t colour_move;
    std::uint8_t taking_passage_yes;
    std::uint8_t taking_passage_x;
    std::uint8_t taking_passage_y;
    std::uint8_t castling_Q;
    std::uint8_t castling_K;
    std::uint8_t castling_q;
    std::uint8_t castling_k;
};

// [colour index][piece type][square]; colour index 1 White, 0 Black.
extern std::uint64_t hash_key_piece[2][7][64];

inline constexpr std::uint64_t hash_key_colour_move = 0x7c0228dd624ec390ull;
inline constexpr std::uint64_t hash_key_castling_K = 0xb3598055ce64a656ull;
inline constexpr std::uint64_t hash_key_castling_Q = 0x12a8f886af9418c2ull;
inline constexpr std::uint64_t hash_key_castling_k = 0x1877b67e57a764d5ull;
inline constexpr std::uint64_t hash_key_castling_q = 0xd4490ad346f14431ull;
inline constexpr std::uint64_t hash_key_taking_passage_yes = 0xa3853b80f17f58eeull;
inline constexpr std::uint64_t hash_key_taking_passage_x = 0x5b23e522e4b1b4efull;
inline constexpr std::uint64_t hash_key_taking_passage_y = 0x934e1de72d36d310ull;

// A side's castling terms by its colour index (1 White, 0 Black).
inline constexpr std::uint64_t castling_key_queen[2] = {hash_key_castling_q, hash_key_castling_Q};
inline constexpr std::uint64_t castling_key_king[2] = {hash_key_castling_k, hash_key_castling_K};

inline std::uint64_t en_passant_term(std::uint8_t x, std::uint8_t y) {
    return hash_key_taking_passage_yes ^ (hash_key_taking_passage_x ^ x) ^ (hash_key_taking_passage_y ^ y);
}

// The C library's rand() sequence from its default state (seed 1).
class LibcRandom {
public:
    LibcRandom() { seed(1); }
    void seed(std::uint32_t s);
    std::int32_t next();

private:
    std::int32_t r_[34];
    int front_ = 0, rear_ = 0;
};

// The generator that the keys are drawn from; it runs on across "uci"
// commands after the first.
LibcRandom& key_random();

void init_hash_keys();
// Starts the generator from its beginning again and draws the first keys,
// the ones the first "uci" of a program draws.
void draw_first_hash_keys();
void compute_hash_key(T_Bitboard& board);
// Whether init_hash_keys has run at least once.
bool hash_keys_ready();
