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
// The bishop's table, built at compile time.
extern const std::array<Magic, 64> bishop_magics;

// The rook's lookup takes a form of its own in each build: the one that each
// build's time prefers.
#if UINTPTR_MAX == 0xFFFFFFFFu
// The 32-bit build's rook slots hold one byte each, the number of the attack
// set in the square's own list of the sets it can reach (at most 144): 100
// KB of slots and 39 KB of sets, where the sets themselves in every slot
// took 800 KB. The slot comes from the folded 32-bit products, as the
// bishop's does; the rank and file form below would take four 32-bit
// multiplies. Each field of the squares' records is an array of its own, so
// that the lookup reads every field at the square's number times the
// field's size (no record address to compute first). Built at compile time.
struct RookSquares {
    Bitboard mask[64];
    const std::uint8_t* slots[64];
    const Bitboard* reaches[64];
    unsigned shift[64];
    std::uint32_t fold_low[64], fold_high[64];
};
extern const RookSquares rook_squares;
#else
namespace attack_detail {
// The 64-bit build splits a rook's reach into its rank and its file, each
// decided by the six inner squares of that line: two small tables (4.5 KB)
// and a 64-byte record a square (4 KB) that stay in the first-level cache,
// where the one-byte slots of every blocker set (139 KB) miss it often
// enough to take back the few instructions they spare.
// The file's index holds ranks 5 to 7 in bits 0 to 2 and ranks 2 to 4 in
// bits 3 to 5, the order in which the gathering multiply leaves them.
struct LineReach {
    std::uint8_t rank[8][64];  // [file][inner squares of the rank]: the squares reached on the rank
    Bitboard file[8][64];      // [rank][file index]: the squares reached on file a
};
constexpr LineReach line_reach() {
    LineReach t{};
    for (int x = 0; x < 8; ++x) {
        for (int inner = 0; inner < 64; ++inner) {
            const unsigned line = unsigned(inner) << 1;  // squares 1..6 of the line
            unsigned reach = 0;
            for (int y = x + 1; y < 8; ++y) {
                reach |= 1u << y;
                if (line >> y & 1) break;
            }
            for (int y = x - 1; y >= 0; --y) {
                reach |= 1u << y;
                if (line >> y & 1) break;
            }
            t.rank[x][inner] = std::uint8_t(reach);
            Bitboard on_file = 0;
            for (int y = 0; y < 8; ++y)
                if (reach >> y & 1) on_file |= Bitboard(1) << (8 * y);
            t.file[x][(inner >> 3 & 7) | (inner & 7) << 3] = on_file;
        }
    }
    return t;
}
inline constexpr LineReach line_reach_table = line_reach();

// What a rook on a square needs for its lookup, in one cache line: the
// file's inner squares and the multiplier that gathers them into the file
// index, the rows of the two tables, the rank's shift, and the single-bit
// multipliers that move a reach on file a and on rank 1 onto the rook's
// file and rank. Every partial product of a gathering multiply lands on a
// bit of its own, so no carry disturbs the index; the rank's multiplier is
// a single bit that lifts the rank's inner squares to the top six bits.
struct alignas(64) RookLineSquare {
    Bitboard file_mask;
    Bitboard file_gather;  // ranks 2 to 7 onto bits 61, 62, 63, 58, 59, 60
    Bitboard file_place;
    Bitboard rank_place;
    const Bitboard* file_row;
    const std::uint8_t* rank_row;
    Bitboard rank_gather;  // the rank's squares 1 to 6 onto bits 58 to 63

    // The record of the square on file f and rank r.
    constexpr void set(unsigned f, unsigned r) {
        file_mask = 0x0001010101010100ull << f;
        file_gather = (Bitboard(1) << (53 - f)) | (Bitboard(1) << (46 - f)) | (Bitboard(1) << (39 - f)) |
                      (Bitboard(1) << (26 - f)) | (Bitboard(1) << (19 - f)) | (Bitboard(1) << (12 - f));
        file_place = Bitboard(1) << f;
        rank_place = Bitboard(1) << (8 * r);
        file_row = line_reach_table.file[r];
        rank_row = line_reach_table.rank[f];
        rank_gather = Bitboard(1) << (57 - 8 * r);
    }
};
inline constexpr std::array<RookLineSquare, 64> rook_line_squares = [] {
    std::array<RookLineSquare, 64> t{};
    for (unsigned s = 0; s < 64; ++s) t[s].set(s & 7, s >> 3);
    return t;
}();
static_assert(sizeof(RookLineSquare) == 64);
}  // namespace attack_detail
#endif

// Every square a rook (bishop) on s reaches, each ray up to and including its
// first blocker.
inline Bitboard rook_reach(unsigned s, Bitboard occupied) {
#if UINTPTR_MAX == 0xFFFFFFFFu
    const RookSquares& q = rook_squares;
    return q.reaches[s][q.slots[s][folded_slot(occupied, q.mask[s], q.fold_low[s], q.fold_high[s], q.shift[s])]];
#else
    const attack_detail::RookLineSquare& q = attack_detail::rook_line_squares[s];
    const unsigned file_index = unsigned(((occupied & q.file_mask) * q.file_gather) >> 58);
    const unsigned rank_inner = unsigned((occupied * q.rank_gather) >> 58);
    return q.file_row[file_index] * q.file_place | Bitboard(q.rank_row[rank_inner]) * q.rank_place;
#endif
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
