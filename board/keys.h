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

struct T_undo {
    std::uint8_t taking_passage_yes;
    std::uint8_t taking_passage_x;
    std::uint8_t taking_passage_y;
    std::uint8_t castling_Q;
    std::uint8_t castling_K;
    std::uint8_t castling_q;
    std::uint8_t castling_k;
};
static_assert(offsetof(T_undo, castling_k) == offsetof(T_undo, castling_Q) + 3 &&
              offsetof(T_Bitboard, castling_k) == offsetof(T_Bitboard, castling_Q) + 3);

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
// After colour C has made entry `index` of the list (and the undo record
// holds the bytes from before the move).
template <Colour C>
inline void update_hash_key(std::uint8_t index, const T_move_list& list, T_Bitboard& board, const T_undo& undo) {
    using S = Side<C>;
    const Move m = list.moves[index];
    const unsigned p = move_piece(m), f = move_from(m), t = move_to(m), x = move_captured(m), k = move_kind(m);
    std::uint64_t key = board.hash_key;
    const auto& own = hash_key_piece[S::index];
    const auto& enemy = hash_key_piece[Side<S::them>::index];
    switch (k) {
    case QUIET:
        key ^= own[p][f] ^ own[p][t];
        break;
    case CAPTURE:
        key ^= own[p][f] ^ own[p][t] ^ enemy[x][t];
        break;
    case CASTLE_QUEEN:
        key ^= own[p][f] ^ own[p][t];
        key ^= own[ROOK][S::rook_queen_corner] ^ own[ROOK][S::rook_queen_to];
        break;
    case CASTLE_KING:
        key ^= own[p][f] ^ own[p][t];
        key ^= own[ROOK][S::rook_king_corner] ^ own[ROOK][S::rook_king_to];
        break;
    case EN_PASSANT:
        key ^= own[p][f] ^ own[p][t];
        key ^= enemy[x][int(t) - S::push];
        break;
    case PROMOTE_KNIGHT: case PROMOTE_BISHOP: case PROMOTE_ROOK: case PROMOTE_QUEEN:
        key ^= own[p][f] ^ own[promoted_piece(k)][t];
        break;
    case CAPTURE_PROMOTE_KNIGHT: case CAPTURE_PROMOTE_BISHOP: case CAPTURE_PROMOTE_ROOK: case CAPTURE_PROMOTE_QUEEN:
        key ^= own[p][f] ^ own[promoted_piece(k)][t] ^ enemy[x][t];
        break;
    default:
        break;
    }
    key ^= hash_key_colour_move;
    // The four rights are adjacent bytes in both records: one comparison
    // tells whether any changed.
    std::uint32_t rights_before, rights_after;
    std::memcpy(&rights_before, &undo.castling_Q, sizeof rights_before);
    std::memcpy(&rights_after, &board.castling_Q, sizeof rights_after);
    if (rights_before != rights_after) {
        if (board.castling_Q != undo.castling_Q) key ^= hash_key_castling_Q;
        if (board.castling_K != undo.castling_K) key ^= hash_key_castling_K;
        if (board.castling_q != undo.castling_q) key ^= hash_key_castling_q;
        if (board.castling_k != undo.castling_k) key ^= hash_key_castling_k;
    }
    if (undo.taking_passage_yes) key ^= en_passant_term(undo.taking_passage_x, undo.taking_passage_y);
    if (board.taking_passage_yes) key ^= en_passant_term(board.taking_passage_x, board.taking_passage_y);
    board.hash_key = key;
}

// Whether init_hash_keys has run at least once.
bool hash_keys_ready();
