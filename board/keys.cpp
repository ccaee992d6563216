/*
 * Draws the piece keys from a reproduced C library generator and computes a position's key from
 * its square arrays and state bytes. The generator is one shared object, so another call of
 * `init_hash_keys` replaces the piece keys with the next values of its stream, and keys computed
 * earlier no longer match. Draw the keys before computing any.
 */
#include "board/keys.h"

std::uint64_t hash_key_piece[2][7][64];

namespace {
bool keys_drawn = false;
}

// The additive feedback generator x[i] = x[i-3] + x[i-31] (mod 2^32) with
// its linear-congruential start-up and 310 discarded outputs; each result is
// the upper 31 bits of the sum.
void LibcRandom::seed(std::uint32_t s) {
    std::int32_t r[344];
    r[0] = std::int32_t(s == 0 ? 1 : s);
    for (int i = 1; i < 31; ++i) {
        // The product needs 64 bits. A seed above 2^31 - 1 turns negative in `r[0]`, so a negative
        // remainder is lifted back by the modulus.
        std::int64_t v = (16807LL * r[i - 1]) % 2147483647LL;
        if (v < 0) v += 2147483647LL;
        r[i] = std::int32_t(v);
    }
    for (int i = 31; i < 34; ++i) r[i] = r[i - 31];
    for (int i = 34; i < 344; ++i) r[i] = std::int32_t(std::uint32_t(r[i - 31]) + std::uint32_t(r[i - 3]));
    // Keep the last 34 values as the ring the generator continues from.
    for (int i = 0; i < 34; ++i) r_[i] = r[310 + i];
    front_ = 0;
    rear_ = 0;
}

std::int32_t LibcRandom::next() {
    // Value i (from 344 on) is x[i-31] + x[i-3]; the ring holds x[i-34 .. i-1].
    std::uint32_t v = std::uint32_t(r_[(front_ + 3) % 34]) + std::uint32_t(r_[(front_ + 31) % 34]);
    // The slot overwritten holds x[i-34], the oldest value, which no later sum needs.
    r_[front_] = std::int32_t(v);
    front_ = (front_ + 1) % 34;
    return std::int32_t(v >> 1);
}

LibcRandom& key_random() {
    static LibcRandom generator;
    return generator;
}

void init_hash_keys() {
    LibcRandom& g = key_random();
    for (int colour = 0; colour < 2; ++colour) {
        for (int piece = 1; piece <= 6; ++piece) {
            for (int square = 0; square < 64; ++square) {
                std::uint64_t r1 = std::uint64_t(g.next());
                std::uint64_t r2 = std::uint64_t(g.next());
                std::uint64_t r3 = std::uint64_t(g.next());
                std::uint64_t r4 = std::uint64_t(g.next());
                std::uint64_t r5 = std::uint64_t(g.next());
                // Five 31-bit draws fill 64 bits; r4 keeps only its low 17 bits and r5 its low 5.
                // Changing the number or order of draws changes the keys.
                hash_key_piece[colour][piece][square] = r1 ^ (r2 << 15) ^ (r3 << 31) ^ (r4 << 47) ^ (r5 << 59);
            }
        }
    }
    keys_drawn = true;
}

void draw_first_hash_keys() {
    key_random().seed(1);
    init_hash_keys();
}

bool hash_keys_ready() { return keys_drawn; }

void compute_hash_key(T_Bitboard& board) {
    std::uint64_t key = 0;
    for (int s = 0; s < 64; ++s) {
        if (board.white_name_from_coord[s]) key ^= hash_key_piece[1][board.white_name_from_coord[s] % 7][s];
        if (board.black_name_from_coord[s]) key ^= hash_key_piece[0][board.black_name_from_coord[s] % 7][s];
    }
    if (board.colour_move) key ^= hash_key_colour_move;
    if (board.castling_K) key ^= hash_key_castling_K;
    if (board.castling_Q) key ^= hash_key_castling_Q;
    if (board.castling_k) key ^= hash_key_castling_k;
    if (board.castling_q) key ^= hash_key_castling_q;
    // The coordinates count only under the flag, since a make clears the flag and leaves old
    // coordinates behind.
    if (board.taking_passage_yes) key ^= en_passant_term(board.taking_passage_x, board.taking_passage_y);
    board.hash_key = key;
}

