// Static evaluation: a positional score from White's point of
// view in centipawns, material excluded (the searches add material_balance).
//
// Every term is written once as a template on `Colour`; the White twin adds
// its terms to the running score, the Black twin subtracts its own. The
// middle-game/end-game choice of a colour looks at the OPPONENT's material
// counter: above 1800 middle game, 1800 or less end game.
#pragma once

#include <bit>
#include <cstdint>
#include <immintrin.h>

#include "board/attacks.h"
#include "board/board.h"
#include "board/colour.h"
#include "board/move.h"
#include "eval/eval_tables.h"

// Opponent material above this selects the middle-game king and pawn terms.
inline constexpr std::uint16_t middle_game_threshold = 1800;

// Rook file mobility of each colour (rooks_file_mobility below).
struct RookFileCounts {
    int white, black;
};

// The bits set in lane 0 and in lane 1 (the low and the high 64 bits) of
// the given vectors together, at most 31 of them.
struct LaneCounts {
    int low, high;
};

template <typename... Vectors> inline LaneCounts lane_bit_counts(Vectors... v) {
    static_assert(sizeof...(v) > 0 && sizeof...(v) < 32, "the byte sums stay below 256");
#if defined(__x86_64__) && defined(__SSE4_1__) && defined(__POPCNT__)
    // Each lane counted with the processor's population count.
    const auto low = [](__m128i x) { return std::popcount(Bitboard(_mm_cvtsi128_si64(x))); };
    const auto high = [](__m128i x) { return std::popcount(Bitboard(_mm_extract_epi64(x, 1))); };
    return {(low(v) + ...), (high(v) + ...)};
#else
#if defined(__SSSE3__)
    // Each byte's count from a 16-entry table of nibble counts, looked up
    // for the low and the high nibbles.
    const __m128i nibble_counts = _mm_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
    const __m128i low_nibbles = _mm_set1_epi8(0x0F);
    const auto byte_counts = [&](__m128i x) {
        const __m128i low = _mm_shuffle_epi8(nibble_counts, _mm_and_si128(x, low_nibbles));
        const __m128i high = _mm_shuffle_epi8(nibble_counts, _mm_and_si128(_mm_srli_epi16(x, 4), low_nibbles));
        return _mm_add_epi8(low, high);
    };
#else
    // Bit counts by halving steps (per 2 bits, per 4, per byte).
    const __m128i m1 = _mm_set1_epi8(0x55), m2 = _mm_set1_epi8(0x33), m4 = _mm_set1_epi8(0x0F);
    const auto byte_counts = [&](__m128i x) {
        x = _mm_sub_epi8(x, _mm_and_si128(_mm_srli_epi64(x, 1), m1));
        x = _mm_add_epi8(_mm_and_si128(x, m2), _mm_and_si128(_mm_srli_epi64(x, 2), m2));
        return _mm_and_si128(_mm_add_epi8(x, _mm_srli_epi64(x, 4)), m4);
    };
#endif
    // The vectors' counts added per byte, then summed per lane.
    const auto add = [](__m128i a, __m128i b) { return _mm_add_epi8(a, b); };
    __m128i bytes = _mm_setzero_si128();
    ((bytes = add(bytes, byte_counts(v))), ...);
    const __m128i sums = _mm_sad_epu8(bytes, _mm_setzero_si128());
    return {_mm_cvtsi128_si32(sums), _mm_extract_epi16(sums, 4)};
#endif
}

// Rook file mobility of both colours at once: lane 0 of each 128-bit value
// holds White's set, lane 1 Black's. Each rook reaches the squares of its
// file up to and including the first piece each way and counts those not
// holding one of its own side's pieces. An occluded fill along the files
// (strides of 1, 2 and 4 squares through the empty ones) finds every
// rook's reach up and down at once. The rays pointing up never overlap (the
// next rook up is the first piece of the one below), nor do those pointing
// down, so counting the union of each direction gives the sum over the
// rooks exactly, several rooks on a file included. SSE2 only, which every
// x86 target of the engine has.
inline RookFileCounts rooks_file_mobility(Bitboard occupied, Bitboard white_own, Bitboard black_own,
                                          Bitboard white_rooks, Bitboard black_rooks) {
    // The complement taken in the vector register: a 32-bit build would
    // otherwise complement the two halves apart and store them, and the
    // vector load of the two stores waits for them to reach the cache.
    const __m128i empty = _mm_xor_si128(_mm_set1_epi64x(static_cast<long long>(occupied)), _mm_set1_epi32(-1));
    // up2 (up4) holds the squares with 2 (4) empty squares from there down,
    // down2 (down4) those with as many from there up: the same runs, named
    // by their top or their bottom square.
    const __m128i up2 = _mm_and_si128(empty, _mm_slli_epi64(empty, 8));
    const __m128i up4 = _mm_and_si128(up2, _mm_slli_epi64(up2, 16));
    const __m128i down2 = _mm_srli_epi64(up2, 8);
    const __m128i down4 = _mm_srli_epi64(up4, 24);
    const __m128i rooks = _mm_set_epi64x(static_cast<long long>(black_rooks), static_cast<long long>(white_rooks));
    const __m128i own = _mm_set_epi64x(static_cast<long long>(black_own), static_cast<long long>(white_own));

    __m128i up = rooks;
    up = _mm_or_si128(up, _mm_and_si128(empty, _mm_slli_epi64(up, 8)));
    up = _mm_or_si128(up, _mm_and_si128(up2, _mm_slli_epi64(up, 16)));
    up = _mm_or_si128(up, _mm_and_si128(up4, _mm_slli_epi64(up, 32)));
    __m128i down = rooks;
    down = _mm_or_si128(down, _mm_and_si128(empty, _mm_srli_epi64(down, 8)));
    down = _mm_or_si128(down, _mm_and_si128(down2, _mm_srli_epi64(down, 16)));
    down = _mm_or_si128(down, _mm_and_si128(down4, _mm_srli_epi64(down, 32)));
    const __m128i up_reach = _mm_andnot_si128(own, _mm_slli_epi64(up, 8));
    const __m128i down_reach = _mm_andnot_si128(own, _mm_srli_epi64(down, 8));
    const LaneCounts counts = lane_bit_counts(up_reach, down_reach);
    return {counts.low, counts.high};
}

// Squares of the rook's file it can reach, up to and including the first
// piece each way, minus those holding its own side's pieces. Ranks sideways
// are not counted.
inline std::uint8_t rook_file_mobility(Bitboard occupied, Bitboard own, unsigned s) {
    return std::uint8_t(rooks_file_mobility(occupied, own, 0, square_bit[s], 0).white);
}

// The index of colour C's king entry and shelter squares (eval_tables.h)
// for its king square and the game phase that the enemy's material
// chooses; that of square 64 for a missing king.
template <Colour C> inline std::size_t king_index(const T_Bitboard& board, std::uint16_t enemy_material) {
    // The bits below the king: its square, and 64 without one (a board
    // holds at most one king a colour). No branch, no bit scan.
    const std::size_t k = std::size_t(bit_count(Side<C>::own_pieces(board)[KING] - 1));
    return 2 * k + (enemy_material <= middle_game_threshold);
}
template <Colour C> inline const KingEntry& king_entry(std::size_t i) {
    return EvalSide<C>::king_entries.entry[0].data()[i];
}

// The king terms of colour C from its entry, from C's own point of view. In
// the end game the end-game table alone. In the middle game the middle-game
// table, less the corner-rook penalty, less the shelter:
// SHELTER_HOLE_PENALTY for each of the three squares ahead of the king that
// does not hold a pawn of C (0, 20, 40 or 60). The squares come from plain
// arithmetic (k+7, k+8, k+9 for White; k-7, k-8, k-9 for Black); only the
// corner diagonals (a1/h1, h8/a8) are skipped, so a king on the a- or h-file
// elsewhere reads a square on the far side of the board. A square off the
// board (a king on its far rank) counts as one without a pawn.
template <Colour C> inline std::int32_t king_score(const T_Bitboard& board, std::size_t i) {
    using E = EvalSide<C>;
    const KingEntry& e = king_entry<C>(i);
    const Bitboard* own = Side<C>::own_pieces(board);
    // The rooks' home rank read as a byte from memory: the whole set stays
    // for the rook fills to load on their own.
    const std::uint8_t home_rooks = reinterpret_cast<const std::uint8_t*>(&own[ROOK])[E::home_rank_byte];
    // A rook in the corner is the rare case (the profiled build finds so
    // too): the other build's guess would put the common one out of line.
    const int base = __builtin_expect((home_rooks & e.corner_files) != 0, 0) ? e.base_cornered : e.base;
    const Bitboard& shelter = E::king_entries.shelter[0].data()[i];
#if defined(__SSE4_1__)
    if constexpr (sizeof(void*) == 4) {
        // The pawns and the shelter squares in a vector register, where the
        // pawn probe has loaded the pawns already: in general registers the
        // 32-bit build would store them to the stack and read back halves.
        const __m128i present = _mm_and_si128(_mm_castpd_si128(_mm_load_sd(reinterpret_cast<const double*>(&own[PAWN]))),
                                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&shelter)));
        return base + SHELTER_HOLE_PENALTY * (std::popcount(std::uint32_t(_mm_cvtsi128_si32(present))) +
                                              std::popcount(std::uint32_t(_mm_extract_epi32(present, 1))));
    }
#endif
    return base + SHELTER_HOLE_PENALTY * bit_count(own[PAWN] & shelter);
}

// The king terms of colour C with the enemy's material choosing the phase;
// writes the king's square (0 for a missing king).
template <Colour C>
inline std::int32_t king_terms(const T_Bitboard& board, std::uint16_t enemy_material, std::uint8_t& king_square) {
    const Bitboard king = Side<C>::own_pieces(board)[KING];
    king_square = std::uint8_t(king ? bit_scan_forward(king) : 0u);
    return king_score<C>(board, king_index<C>(board, enemy_material));
}

// The pawn table: a cache of the pawn terms, which depend on the two pawn
// sets and, per colour, on which placement table is in use. An entry holds
// both sets in full and each colour's terms (structure, doubled-pawn
// penalty and placement) under each of its four placement tables.
// Its contract: the terms are a function of the two pawn sets alone (they
// read nothing else of the board), and an entry answers only for exactly
// the sets it holds, so a hit gives exactly what computing gives; no
// collision can give another position's terms. A new term that reads more
// than the pawn sets (a king, a piece) must stay out of the entry. The check
// build (eval/cache_check.h) recomputes every hit. Zero-filled the table is
// already right: the empty sets have no pawn terms. It lives for the whole
// run and never needs clearing. 2^10 entries of 32 bytes: 32 KB, which answer about 84% of
// the calls in a search from the start position and 92% in a middlegame.
// Four times as many answer 88% and 95%, but miss the processor's caches
// more often, most of all when other programs share them.
inline constexpr unsigned pawn_table_bits = 10;

struct T_pawn_entry {
    Bitboard white_pawns;
    Bitboard black_pawns;
    std::int16_t white[pawn_table_choices];  // White's terms, added
    std::int16_t black[pawn_table_choices];  // Black's terms, subtracted
};
static_assert(sizeof(T_pawn_entry) == 32, "two entries to a cache line");

// The entry of the two pawn sets, filled first if the slot held other sets.
const T_pawn_entry& pawn_entry(const Bitboard& white_pawns, const Bitboard& black_pawns);

// The king terms, the pawn terms, rook file mobility and the bishop and
// knight placement (queens have no term) on one running score. Reads the
// board (material counters as they stand) and changes nothing.
std::int32_t evaluate(const T_Bitboard& board);

// The knight and bishop placement terms, White's minus Black's: the part of
// the evaluation that a move changes in at most three places.
std::int32_t minor_placement(const T_Bitboard& board);

// evaluate() less the knight and bishop placement: the king terms, the pawn
// terms and rook file mobility.
std::int32_t evaluate_without_minors(const T_Bitboard& board);

// evaluate() with the knight and bishop placement given instead of summed
// over the board: the searches keep that sum move by move.
inline std::int32_t evaluate_with_minors(const T_Bitboard& board, std::int32_t minors) {
    return minors + evaluate_without_minors(board);
}
