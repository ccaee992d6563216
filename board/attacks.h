// Attack tables, bit scans and the king-attacked tests.
//
// All tables are computed at compile time. Sliding pieces work ray by ray:
// the nearest piece on a ray is the lowest set bit of (occupancy AND ray)
// for rays that run towards higher squares and the highest for the others.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "board/board.h"
#include "board/colour.h"

// Lowest set bit of a non-empty 32-bit word: the 32-bit build's scan, as
// the 64-bit one below (no register clear, the answer known to be a bit).
inline unsigned word_scan_forward(std::uint32_t w) {
#if defined(__GNUC__) && defined(__i386__)
    std::uint32_t r;
    asm("rep bsfl %1, %0" : "=r"(r) : "rm"(w) : "cc");
    if (r > 31) __builtin_unreachable();
    return r;
#else
    return unsigned(std::countr_zero(w));
#endif
}

// Lowest and highest set bit of a non-empty set. A 32-bit build scans the
// two halves with 32-bit instructions instead of a library routine.
inline unsigned bit_scan_forward(Bitboard b) {
    if constexpr (sizeof(void*) == 4) {
        const std::uint32_t low = std::uint32_t(b);
        return low ? word_scan_forward(low) : 32u + word_scan_forward(std::uint32_t(b >> 32));
    } else {
#if defined(__GNUC__) && defined(__x86_64__)
        // The scan the compiler emits (TZCNT, which runs as BSF on a
        // processor without it: the same answer for a non-empty set),
        // without the register clear it puts in front of every one for
        // processors that wait on the target's old value, and with the
        // answer known to be a square, so that it indexes a table as it is.
        std::uint64_t r;
        asm("rep bsfq %1, %0" : "=r"(r) : "rm"(b) : "cc");
        if (r > 63) __builtin_unreachable();
        return unsigned(r);
#else
        return unsigned(std::countr_zero(b));
#endif
    }
}
inline unsigned bit_scan_reverse(Bitboard b) {
    if constexpr (sizeof(void*) == 4) {
        const std::uint32_t high = std::uint32_t(b >> 32);
        return high ? 63u - unsigned(std::countl_zero(high)) : 31u - unsigned(std::countl_zero(std::uint32_t(b)));
    } else {
        return 63u - unsigned(std::countl_zero(b));
    }
}
inline int bit_count(Bitboard b) {
    if constexpr (sizeof(void*) == 4) return std::popcount(std::uint32_t(b)) + std::popcount(std::uint32_t(b >> 32));
    else return std::popcount(b);
}

namespace attack_detail {

using Table = std::array<Bitboard, 64>;

constexpr Table ray(int df, int dr) {
    Table t{};
    for (int s = 0; s < 64; ++s) {
        Bitboard b = 0;
        int f = s % 8 + df, r = s / 8 + dr;
        while (f >= 0 && f < 8 && r >= 0 && r < 8) {
            b |= Bitboard(1) << (8 * r + f);
            f += df;
            r += dr;
        }
        t[s] = b;
    }
    return t;
}

constexpr Table jumps(const int (&d)[8][2]) {
    Table t{};
    for (int s = 0; s < 64; ++s) {
        Bitboard b = 0;
        for (const auto& step : d) {
            int f = s % 8 + step[0], r = s / 8 + step[1];
            if (f >= 0 && f < 8 && r >= 0 && r < 8) b |= Bitboard(1) << (8 * r + f);
        }
        t[s] = b;
    }
    return t;
}

constexpr int knight_steps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr int king_steps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

// Squares a pawn on s attacks, towards rank 8 (dr = 1) or rank 1 (dr = -1);
// no rank is excluded, so these also answer "which enemy pawns attack s".
constexpr Table pawn_targets(int dr) {
    Table t{};
    for (int s = 0; s < 64; ++s) {
        Bitboard b = 0;
        int r = s / 8 + dr, f = s % 8;
        if (r >= 0 && r < 8) {
            if (f > 0) b |= Bitboard(1) << (8 * r + f - 1);
            if (f < 7) b |= Bitboard(1) << (8 * r + f + 1);
        }
        t[s] = b;
    }
    return t;
}

constexpr Table square_bits() {
    Table t{};
    for (int s = 0; s < 64; ++s) t[s] = Bitboard(1) << s;
    return t;
}

}  // namespace attack_detail

inline constexpr attack_detail::Table square_bit = attack_detail::square_bits();
inline constexpr attack_detail::Table ray_north = attack_detail::ray(0, 1);
inline constexpr attack_detail::Table ray_south = attack_detail::ray(0, -1);
inline constexpr attack_detail::Table ray_east = attack_detail::ray(1, 0);
inline constexpr attack_detail::Table ray_west = attack_detail::ray(-1, 0);
inline constexpr attack_detail::Table ray_north_east = attack_detail::ray(1, 1);
inline constexpr attack_detail::Table ray_north_west = attack_detail::ray(-1, 1);
inline constexpr attack_detail::Table ray_south_east = attack_detail::ray(1, -1);
inline constexpr attack_detail::Table ray_south_west = attack_detail::ray(-1, -1);
inline constexpr attack_detail::Table knight_attacks = attack_detail::jumps(attack_detail::knight_steps);
inline constexpr attack_detail::Table king_attacks = attack_detail::jumps(attack_detail::king_steps);
// Pawn capture squares; a pawn never stands on its last rank, so those rows
// are never read by the generators.
// pawn_attacks_of<C>: the table of colour C's pawns, capturing in its push direction.
template <Colour C> inline constexpr attack_detail::Table pawn_attacks_of = attack_detail::pawn_targets(Side<C>::push / 8);
inline constexpr const attack_detail::Table& white_pawn_attacks = pawn_attacks_of<Colour::white>;
inline constexpr const attack_detail::Table& black_pawn_attacks = pawn_attacks_of<Colour::black>;

// Every square a rook (bishop) on s reaches on an empty board: a slider
// reaches no piece outside these, so a test against them spares a lookup.
namespace attack_detail {
constexpr Table lines(const Table& a, const Table& b, const Table& c, const Table& d) {
    Table t{};
    for (int s = 0; s < 64; ++s) t[s] = a[s] | b[s] | c[s] | d[s];
    return t;
}
}  // namespace attack_detail
inline constexpr attack_detail::Table rook_lines = attack_detail::lines(ray_north, ray_south, ray_east, ray_west);
inline constexpr attack_detail::Table bishop_lines =
    attack_detail::lines(ray_north_east, ray_north_west, ray_south_east, ray_south_west);

static_assert(ray_north[0] == 0x101010101010100ull && ray_east[0] == 0xFE && ray_west[7] == 0x7F);
static_assert(rook_lines[0] == 0x1010101010101FEull && bishop_lines[0] == 0x8040201008040200ull);
static_assert(ray_north_east[0] == 0x8040201008040200ull && ray_south_west[63] == 0x40201008040201ull);
static_assert(ray_south[63] == 0x80808080808080ull && knight_attacks[0] == 0x20400 && king_attacks[0] == 0x302);
static_assert(white_pawn_attacks[8] == 0x20000 && black_pawn_attacks[9] == 0x5);

// Ray tables by direction, so that generators walk a slider's moves ray by
// ray in a fixed order; `up` marks the rays that run towards higher squares.
enum class Ray : std::uint8_t { north, west, south, east, north_east, north_west, south_west, south_east };

template <Ray R> struct RayInfo;
template <> struct RayInfo<Ray::north> { static constexpr const auto& table = ray_north; static constexpr bool up = true; };
template <> struct RayInfo<Ray::west> { static constexpr const auto& table = ray_west; static constexpr bool up = false; };
template <> struct RayInfo<Ray::south> { static constexpr const auto& table = ray_south; static constexpr bool up = false; };
template <> struct RayInfo<Ray::east> { static constexpr const auto& table = ray_east; static constexpr bool up = true; };
template <> struct RayInfo<Ray::north_east> { static constexpr const auto& table = ray_north_east; static constexpr bool up = true; };
template <> struct RayInfo<Ray::north_west> { static constexpr const auto& table = ray_north_west; static constexpr bool up = true; };
template <> struct RayInfo<Ray::south_west> { static constexpr const auto& table = ray_south_west; static constexpr bool up = false; };
template <> struct RayInfo<Ray::south_east> { static constexpr const auto& table = ray_south_east; static constexpr bool up = false; };

// Slider attacks by multiplication: the blockers on a square's relevant
// squares, times a fixed multiplier, give the slot of the attack set.
//
// The 32-bit build's slot: two 32-bit products, one for each word of the
// blockers, folded together; the shift is at least 52, so 32 less of it is
// left.
constexpr std::uint32_t folded_slot(Bitboard occupied, Bitboard mask, std::uint32_t fold_low, std::uint32_t fold_high,
                                    unsigned shift) {
    const std::uint32_t lo = std::uint32_t(occupied) & std::uint32_t(mask);
    const std::uint32_t hi = std::uint32_t(occupied >> 32) & std::uint32_t(mask >> 32);
    return (lo * fold_low ^ hi * fold_high) >> (shift - 32);
}
struct MagicIndex {
    Bitboard mask;
    Bitboard multiplier;
    unsigned shift;
    std::uint32_t fold_low, fold_high;  // the 32-bit build's multipliers
    constexpr unsigned index(Bitboard occupied) const {
        if constexpr (sizeof(void*) == 4) return folded_slot(occupied, mask, fold_low, fold_high, shift);
        else return unsigned(((occupied & mask) * multiplier) >> shift);
    }
};
// The bishop's slots hold its attack sets (41 KB in all).
struct Magic : MagicIndex {
    const Bitboard* attacks;
};
// The rook's slots hold one byte each, the number of the attack set in the
// square's own list of the sets it can reach (at most 144): 100 KB of slots
// and 39 KB of sets, where the sets themselves in every slot took 800 KB.
// Each field of the squares' records is an array of its own, so that the
// lookup reads every field at the square's number times the field's size
// (no record address to compute first).
struct RookSquares {
    Bitboard mask[64], multiplier[64];
    const std::uint8_t* slots[64];
    const Bitboard* reaches[64];
    unsigned shift[64];
    std::uint32_t fold_low[64], fold_high[64];
};
// Both built at compile time.
extern const std::array<Magic, 64> bishop_magics;
extern const RookSquares rook_squares;

// Every square a rook (bishop) on s reaches, each ray up to and including its
// first blocker.
inline Bitboard rook_reach(unsigned s, Bitboard occupied) {
    const RookSquares& q = rook_squares;
    if constexpr (sizeof(void*) == 4)
        return q.reaches[s][q.slots[s][folded_slot(occupied, q.mask[s], q.fold_low[s], q.fold_high[s], q.shift[s])]];
    else
        return q.reaches[s][q.slots[s][((occupied & q.mask[s]) * q.multiplier[s]) >> q.shift[s]]];
}
inline Bitboard bishop_reach(unsigned s, Bitboard occupied) {
    const Magic& m = bishop_magics[s];
    return m.attacks[m.index(occupied)];
}

// Non-zero when the king of colour C is attacked. Only the truth of the
// answer is ever used; a side without a king is never attacked.
template <Colour C> inline unsigned king_attacked(const T_Bitboard& board) {
    using S = Side<C>;
    const Bitboard king = S::own_pieces(board)[KING];
    if (!king) return 0;
    const unsigned k = bit_scan_forward(king);
    const Bitboard* enemy = S::enemy_pieces(board);
    // Pawns: the enemy pawns that would attack k stand where our own pawn on
    // k would capture.
    const Bitboard pawn_from = pawn_attacks_of<C>[k];
    if (pawn_from & enemy[PAWN]) return PAWN;
    if (knight_attacks[k] & enemy[KNIGHT]) return KNIGHT;
    if (king_attacks[k] & enemy[KING]) return KING;
    const Bitboard occ = board.all_piece;
    const Bitboard straight = enemy[ROOK] | enemy[QUEEN];
    if ((rook_lines[k] & straight) && (rook_reach(k, occ) & straight)) return ROOK;
    const Bitboard diagonal = enemy[BISHOP] | enemy[QUEEN];
    if ((bishop_lines[k] & diagonal) && (bishop_reach(k, occ) & diagonal)) return BISHOP;
    return 0;
}

// Non-zero when a piece of colour `By` attacks square q with the squares of
// `occ` occupied (the pieces of `By` are read from the board): the legal
// count's king steps, with the king lifted.
template <Colour By> inline unsigned square_attacked_by(unsigned q, const T_Bitboard& board, Bitboard occ) {
    using S = Side<By>;
    const Bitboard* own = S::own_pieces(board);
    const Bitboard straight = own[ROOK] | own[QUEEN], diagonal = own[BISHOP] | own[QUEEN];
    if ((rook_lines[q] & straight) && (rook_reach(q, occ) & straight)) return ROOK;
    if ((bishop_lines[q] & diagonal) && (bishop_reach(q, occ) & diagonal)) return BISHOP;
    if (knight_attacks[q] & own[KNIGHT]) return KNIGHT;
    if (king_attacks[q] & own[KING]) return KING;
    const Bitboard pawn_from = pawn_attacks_of<S::them>[q];
    if (pawn_from & own[PAWN]) return PAWN;
    return 0;
}

// The same on the board as it stands (used for the castling squares of the
// other side's back rank).
template <Colour By> inline unsigned square_attacked_by(unsigned q, const T_Bitboard& board) {
    return square_attacked_by<By>(q, board, board.all_piece);
}
