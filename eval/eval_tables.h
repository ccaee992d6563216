// The evaluation tables and what each colour reads from them.
//
// Each grid below is typed as a board seen from
// White's side, the first row rank 8 (a8 .. h8), the last row rank 1
// (a1 .. h1). `from_grid` turns a drawing into a square-indexed table
// (a1 = 0, h8 = 63); `mirrored` gives the Black twin, entry s holding the
// White entry of s XOR 56. Everything is computed at compile time.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"
#include "board/colour.h"

// Weights of the terms that are not tables.
inline constexpr int CORNER_ROOK_PENALTY = 50;  // a castled-side king with its rook still in the corner
inline constexpr int FREE_FILE_BONUS = 5;       // a pawn's own or neighbouring file free of enemy pawns ahead
inline constexpr int DOUBLED_PAWN_PENALTY = 5;  // a file holding two or more pawns of a colour
inline constexpr int SHELTER_HOLE_PENALTY = 20; // a square ahead of the king without a pawn of its own

namespace eval_tables {

template <typename T> using Table = std::array<T, 64>;

// Row 0 of the drawing is rank 8, so drawing entry i belongs to square i ^ 56.
template <typename T> constexpr Table<T> from_grid(const Table<T>& grid) {
    Table<T> t{};
    for (int s = 0; s < 64; ++s) t[s] = grid[s ^ 56];
    return t;
}

template <typename T> constexpr Table<T> mirrored(const Table<T>& t) {
    Table<T> m{};
    for (int s = 0; s < 64; ++s) m[s] = t[s ^ 56];
    return m;
}

using Byte = Table<std::int8_t>;
using Word = Table<std::int16_t>;

// clang-format off
inline constexpr Byte knight_square_white = from_grid<std::int8_t>({
    11, 11, 11, 11, 11, 11, 11, 11,
    11, 12, 12, 12, 12, 12, 12, 11,
    11, 12, 13, 13, 13, 13, 12, 11,
    11, 12, 13, 14, 14, 13, 12, 11,
     0, 11, 12, 13, 13, 12, 11,  0,
     0, 11, 12, 12, 12, 12, 11,  0,
     0, 11, 11, 11, 11, 11, 11,  0,
     0,  0,  0,  0,  0,  0,  0,  0});

inline constexpr Byte bishop_square_white = from_grid<std::int8_t>({
    11,  0,  0,  0,  0,  0,  0, 11,
     0, 13, 11, 11, 11, 11, 13, 10,
     0, 11, 12, 12, 12, 12, 11, 10,
     0, 12, 13, 14, 14, 13, 12, 10,
     0, 12, 13, 14, 14, 13, 12,  0,
     0, 11, 12, 12, 12, 12, 11,  0,
     0, 13, 11, 11, 11, 11, 13,  0,
    11,  0,  0,  0,  0,  0,  0, 11});

// Not the mirror of the White table: 0 on h2 .. h7.
inline constexpr Byte bishop_square_black = from_grid<std::int8_t>({
    11,  0,  0,  0,  0,  0,  0, 11,
     0, 13, 11, 11, 11, 11, 13,  0,
     0, 11, 12, 12, 12, 12, 11,  0,
     0, 12, 13, 14, 14, 13, 12,  0,
     0, 12, 13, 14, 14, 13, 12,  0,
     0, 11, 12, 12, 12, 12, 11,  0,
     0, 13, 11, 11, 11, 11, 13,  0,
    11,  0,  0,  0,  0,  0,  0, 11});

inline constexpr Byte pawn_square_white_end = from_grid<std::int8_t>({
     0,  0,  0,  0,  0,  0,  0,  0,
    50, 50, 50, 50, 50, 50, 50, 50,
    25, 25, 25, 25, 25, 25, 25, 25,
    20, 20, 20, 20, 20, 20, 20, 20,
    15, 15, 15, 15, 15, 15, 15, 15,
    10, 10, 10, 10, 10, 10, 10, 10,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0});

inline constexpr Byte pawn_square_white_king_side = from_grid<std::int8_t>({
     0,  0,  0,  0,  0,  0,  0,  0,
     5,  5,  5, 19, 19,  0,  0,  0,
     4,  4,  4, 18, 18,  0,  0,  0,
     3,  3,  3, 17, 17,  0,  0,  0,
     2,  2,  2, 16, 16,  0,  0,  0,
     1,  1,  1, 15, 15,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0});

inline constexpr Byte pawn_square_white_queen_side = from_grid<std::int8_t>({
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0, 19, 19,  5,  5,  5,
     0,  0,  0, 18, 18,  4,  4,  4,
     0,  0,  0, 17, 17,  3,  3,  3,
     0,  0,  0, 16, 16,  2,  2,  2,
     0,  0,  0, 15, 15,  1,  1,  1,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0});

inline constexpr Byte pawn_square_white_centre = from_grid<std::int8_t>({
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0, 16, 16,  0,  0,  0,
     0,  0,  0, 15, 15,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0});

inline constexpr Word passed_pawn_white = from_grid<std::int16_t>({
      0,   0,   0,   0,   0,   0,   0,   0,
    100, 100, 100, 100, 100, 100, 100, 100,
     50,  50,  50,  50,  50,  50,  50,  50,
     30,  30,  30,  30,  30,  30,  30,  30,
     20,  20,  20,  20,  20,  20,  20,  20,
     10,  10,  10,  10,  10,  10,  10,  10,
      0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0});

inline constexpr Byte king_square_white_end = from_grid<std::int8_t>({
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  1,  1,  1,  1,  1,  1,  0,
     0,  1,  2,  2,  2,  2,  1,  0,
     0,  1,  2,  3,  3,  2,  1,  0,
     0,  1,  2,  3,  3,  2,  1,  0,
     0,  1,  2,  2,  2,  2,  1,  0,
     0,  1,  1,  1,  1,  1,  1,  0,
     0,  0,  0,  0,  0,  0,  0,  0});

inline constexpr Byte king_square_white_middle = from_grid<std::int8_t>({
    -20, -20, -20, -20, -20, -20, -20, -20,
    -20, -20, -20, -20, -20, -20, -20, -20,
    -20, -20, -20, -20, -20, -20, -20, -20,
    -20, -20, -20, -20, -20, -20, -20, -20,
    -20, -20, -20, -20, -20, -20, -20, -20,
    -20, -20, -20, -20, -20, -20, -20, -20,
    -15, -15, -15, -10, -10, -10, -15, -15,
     30,  30,  30,   0,   0,   0,  30,  30});
// clang-format on

inline constexpr Byte knight_square_black = mirrored(knight_square_white);
inline constexpr Byte pawn_square_black_end = mirrored(pawn_square_white_end);
inline constexpr Byte pawn_square_black_king_side = mirrored(pawn_square_white_king_side);
inline constexpr Byte pawn_square_black_queen_side = mirrored(pawn_square_white_queen_side);
inline constexpr Byte pawn_square_black_centre = mirrored(pawn_square_white_centre);
inline constexpr Word passed_pawn_black = mirrored(passed_pawn_white);
inline constexpr Byte king_square_black_end = mirrored(king_square_white_end);
inline constexpr Byte king_square_black_middle = mirrored(king_square_white_middle);

// A few spot checks of the square numbering against the drawings.
static_assert(king_square_white_middle[G1] == 30 && king_square_white_middle[D1] == 0 &&
              king_square_white_middle[8 + 3] == -10 && king_square_black_middle[G8] == 30);
static_assert(pawn_square_white_centre[28] == 16 && pawn_square_white_centre[19] == 15);
static_assert(passed_pawn_white[35] == 30 && passed_pawn_black[27] == 30 && passed_pawn_white[12] == 0);
static_assert(bishop_square_white[39] == 10 && bishop_square_black[39] == 0 && bishop_square_white[31] == 0);
static_assert(knight_square_white[A1 + 24] == 0 && knight_square_white[32] == 11 && knight_square_black[A8 - 24] == 0);
static_assert(king_square_black_end == king_square_white_end);

// A square table summed over a set, rank by rank: entry [r][b] is the sum of
// the table over the squares of rank r whose file bits are set in b.
using RankSums = std::array<std::array<std::int16_t, 256>, 8>;

constexpr RankSums rank_sums(const Byte& table) {
    RankSums sums{};
    for (int r = 0; r < 8; ++r)
        for (int b = 0; b < 256; ++b) {
            int total = 0;
            for (int f = 0; f < 8; ++f)
                if (b & (1 << f)) total += table[8 * r + f];
            sums[r][b] = std::int16_t(total);
        }
    return sums;
}

inline constexpr RankSums pawn_sums_white_end = rank_sums(pawn_square_white_end);
inline constexpr RankSums pawn_sums_white_king_side = rank_sums(pawn_square_white_king_side);
inline constexpr RankSums pawn_sums_white_queen_side = rank_sums(pawn_square_white_queen_side);
inline constexpr RankSums pawn_sums_white_centre = rank_sums(pawn_square_white_centre);
inline constexpr RankSums pawn_sums_black_end = rank_sums(pawn_square_black_end);
inline constexpr RankSums pawn_sums_black_king_side = rank_sums(pawn_square_black_king_side);
inline constexpr RankSums pawn_sums_black_queen_side = rank_sums(pawn_square_black_queen_side);
inline constexpr RankSums pawn_sums_black_centre = rank_sums(pawn_square_black_centre);

// A colour's four pawn placement tables summed rank by rank at once: lane c
// (16 bits) of entry [r][b] is table c's entry [r][b], the tables in the
// order end, queen side, king side, centre.
using PackedRankSums = std::array<std::array<std::uint64_t, 256>, 8>;

constexpr PackedRankSums packed_rank_sums(const RankSums& end, const RankSums& queen_side,
                                          const RankSums& king_side, const RankSums& centre) {
    PackedRankSums packed{};
    for (int r = 0; r < 8; ++r)
        for (int b = 0; b < 256; ++b)
            packed[r][b] = std::uint64_t(std::uint16_t(end[r][b])) |
                           std::uint64_t(std::uint16_t(queen_side[r][b])) << 16 |
                           std::uint64_t(std::uint16_t(king_side[r][b])) << 32 |
                           std::uint64_t(std::uint16_t(centre[r][b])) << 48;
    return packed;
}

inline constexpr PackedRankSums pawn_sums_white = packed_rank_sums(
    pawn_sums_white_end, pawn_sums_white_queen_side, pawn_sums_white_king_side, pawn_sums_white_centre);
inline constexpr PackedRankSums pawn_sums_black = packed_rank_sums(
    pawn_sums_black_end, pawn_sums_black_queen_side, pawn_sums_black_king_side, pawn_sums_black_centre);

// Black's tables are White's with the ranks flipped, so Black's rank r reads
// White's rank 7 - r, and the evaluation needs only White's sums in the
// processor's caches.
constexpr bool black_sums_are_flipped_white_sums() {
    for (int r = 0; r < 8; ++r)
        for (int b = 0; b < 256; ++b)
            if (pawn_sums_black[r][b] != pawn_sums_white[7 - r][b]) return false;
    return true;
}
static_assert(black_sums_are_flipped_white_sums());

// The knight and bishop placement of every piece type, with the sign of the
// score it enters: [colour index][piece type][square], White's entries as
// they stand and Black's negated; the other piece types hold 0.
using SignedPlacement = std::array<std::array<std::array<std::int8_t, 64>, 8>, 2>;
constexpr SignedPlacement minor_placement_signed_tables() {
    SignedPlacement t{};
    for (int s = 0; s < 64; ++s) {
        t[1][KNIGHT][s] = knight_square_white[s];
        t[1][BISHOP][s] = bishop_square_white[s];
        t[0][KNIGHT][s] = std::int8_t(-knight_square_black[s]);
        t[0][BISHOP][s] = std::int8_t(-bishop_square_black[s]);
    }
    return t;
}
inline constexpr SignedPlacement minor_placement_signed = minor_placement_signed_tables();

}  // namespace eval_tables

// The shelter squares of a king on each square: the on-board squares among
// the three in front of it (by plain arithmetic, skipping only the given
// corner diagonals), and how many of the three count at all (a square off
// the board counts, as one without a pawn).
struct ShelterTable {
    std::array<Bitboard, 64> squares;
    std::array<std::uint8_t, 64> counted;
};

constexpr ShelterTable shelter_table(const int (&delta)[3], const int (&skip)[3]) {
    ShelterTable t{};
    for (int k = 0; k < 64; ++k) {
        for (int i = 0; i < 3; ++i) {
            if (k == skip[i]) continue;
            ++t.counted[k];
            const int q = k + delta[i];
            if (q >= 0 && q <= 63) t.squares[k] |= Bitboard(1) << q;
        }
    }
    return t;
}

// A middle-game king's terms with no shelter pawn at all: the table entry
// less SHELTER_HOLE_PENALTY for each counted shelter square. Each shelter
// pawn then gives the penalty back.
constexpr std::array<std::int16_t, 64> king_middle_bare(const eval_tables::Byte& table, const ShelterTable& shelter) {
    std::array<std::int16_t, 64> t{};
    for (int k = 0; k < 64; ++k) t[k] = std::int16_t(table[k] - SHELTER_HOLE_PENALTY * shelter.counted[k]);
    return t;
}

// For each king square, the files of the home rank (bit f for file f) where
// a rook costs the king CORNER_ROOK_PENALTY: g and h behind a king on f or g, a and b behind
// a king on b, c or d. A king off its home rank has none.
constexpr std::array<std::uint8_t, 64> corner_rooks(int home_rank) {
    std::array<std::uint8_t, 64> t{};
    for (int f = 0; f < 8; ++f)
        t[8 * home_rank + f] = f == 5 || f == 6 ? 0xC0 : f >= 1 && f <= 3 ? 0x03 : 0;
    return t;
}

// The four placement tables a colour's pawns can use.
enum PawnTableChoice : std::uint8_t { PAWNS_END, PAWNS_QUEEN_SIDE, PAWNS_KING_SIDE, PAWNS_CENTRE };
inline constexpr unsigned pawn_table_choices = 4;

// The middle-game placement table of a colour's pawns for each square of
// its king: queen side, king side, or centre for every other square.
constexpr std::array<std::uint8_t, 64> pawn_choices(Bitboard queen_side, Bitboard king_side) {
    std::array<std::uint8_t, 64> t{};
    for (int k = 0; k < 64; ++k)
        t[k] = (queen_side >> k) & 1 ? PAWNS_QUEEN_SIDE : (king_side >> k) & 1 ? PAWNS_KING_SIDE : PAWNS_CENTRE;
    return t;
}

// What the king terms and the choice of pawn placement table read for one
// king square in one game phase, besides the shelter squares (a table of
// their own, so that an entry of either is indexed by a scaled register):
// the king's table entry less SHELTER_HOLE_PENALTY for each counted
// shelter square (each shelter pawn present gives it back), the same less
// CORNER_ROOK_PENALTY for a rook on one of the home-rank files where it
// costs the king that penalty, those files, and the pawn placement table.
// In the end game the end-game table alone and the end-game pawn table.
// Entry 64 stands for a missing king: no king terms, and the pawn table
// that square 0 (a1) picks, as the king stage hands square 0 on for a
// missing king.
struct alignas(8) KingEntry {
    std::int16_t base;
    std::int16_t base_cornered;  // base - CORNER_ROOK_PENALTY where corner_files has a file, else base
    std::uint8_t corner_files;
    std::uint8_t pawn_lane;  // a PawnTableChoice
};
static_assert(sizeof(KingEntry) == 8, "an entry never straddles two cache lines");

// [king square][phase]: phase 0 the middle game, 1 the end game, so that
// the entry's index is twice the square plus the outcome of one comparison.
inline constexpr unsigned king_middle_game = 0, king_end_game = 1;
struct KingEntries {
    std::array<std::array<Bitboard, 2>, 65> shelter;  // the end game's are empty
    std::array<std::array<KingEntry, 2>, 65> entry;
};

constexpr KingEntries king_entries(const eval_tables::Byte& end, const std::array<std::int16_t, 64>& middle_bare,
                                   const ShelterTable& shelter, const std::array<std::uint8_t, 64>& corner,
                                   const std::array<std::uint8_t, 64>& pawn_choice) {
    KingEntries t{};
    for (int k = 0; k < 64; ++k) {
        const std::int16_t cornered = std::int16_t(middle_bare[k] - (corner[k] ? CORNER_ROOK_PENALTY : 0));
        t.entry[k][king_end_game] = {end[k], end[k], 0, PAWNS_END};
        t.entry[k][king_middle_game] = {middle_bare[k], cornered, corner[k], pawn_choice[k]};
        t.shelter[k][king_middle_game] = shelter.squares[k];
    }
    t.entry[64][king_end_game] = {0, 0, 0, PAWNS_END};
    t.entry[64][king_middle_game] = {0, 0, 0, pawn_choice[0]};
    return t;
}

// What each colour reads: its own tables and the squares where its king
// and rooks stand on its first rank. The shelter squares are the three
// squares ahead of the king (diagonal left, straight, diagonal right seen
// from White's side); a diagonal is skipped only for the corner king named
// in `shelter_skip` (-1: never skipped).
template <Colour C> struct EvalSide;

template <> struct EvalSide<Colour::white> {
    static constexpr const auto& knight_square = eval_tables::knight_square_white;
    static constexpr const auto& bishop_square = eval_tables::bishop_square_white;
    // All four tables, one lane each by PawnTableChoice.
    static constexpr const auto& pawn_sums = eval_tables::pawn_sums_white;
    static constexpr unsigned pawn_sums_row(unsigned rank) { return rank; }
    static constexpr const auto& passed_pawn = eval_tables::passed_pawn_white;
    static constexpr const auto& king_square_end = eval_tables::king_square_white_end;
    static constexpr const auto& king_square_middle = eval_tables::king_square_white_middle;

    // The byte of a set in memory that holds its home rank (bit f for file
    // f; x86 keeps rank 1 first), and the home rank files where a rook
    // costs the king on each square.
    static constexpr unsigned home_rank_byte = 0;
    static constexpr auto corner_rooks = ::corner_rooks(0);
    static constexpr Bitboard pawns_king_side_table = 0xC0ull;   // king on g1 h1
    static constexpr Bitboard pawns_queen_side_table = 0x07ull;  // king on a1 b1 c1

    // The middle-game pawn placement table by White's king square.
    static constexpr auto pawn_choice = pawn_choices(pawns_queen_side_table, pawns_king_side_table);

    static constexpr int shelter_delta[3] = {7, 8, 9};
    static constexpr int shelter_skip[3] = {A1, -1, H1};
    static constexpr ShelterTable shelter = shelter_table(shelter_delta, shelter_skip);
    static constexpr auto king_middle_bare = ::king_middle_bare(king_square_middle, shelter);
    static constexpr KingEntries king_entries = ::king_entries(king_square_end, king_middle_bare, shelter, corner_rooks,
                                                               pawn_choice);
};

template <> struct EvalSide<Colour::black> {
    static constexpr const auto& knight_square = eval_tables::knight_square_black;
    static constexpr const auto& bishop_square = eval_tables::bishop_square_black;
    // All four tables, one lane each by PawnTableChoice: White's sums, the ranks flipped.
    static constexpr const auto& pawn_sums = eval_tables::pawn_sums_white;
    static constexpr unsigned pawn_sums_row(unsigned rank) { return 7 - rank; }
    // The pawn structure reads Black's pawns with the ranks flipped, so
    // Black's passed pawns take White's table (the mirror of Black's).
    static constexpr const auto& king_square_end = eval_tables::king_square_black_end;
    static constexpr const auto& king_square_middle = eval_tables::king_square_black_middle;

    // The byte of a set in memory that holds its home rank (bit f for file
    // f), and the home rank files where a rook costs the king on each square.
    static constexpr unsigned home_rank_byte = 7;
    static constexpr auto corner_rooks = ::corner_rooks(7);
    static constexpr Bitboard pawns_king_side_table = 0xC0ull << 56;   // king on g8 h8
    static constexpr Bitboard pawns_queen_side_table = 0x07ull << 56;  // king on a8 b8 c8

    static constexpr auto pawn_choice = pawn_choices(pawns_queen_side_table, pawns_king_side_table);

    static constexpr int shelter_delta[3] = {-7, -8, -9};
    static constexpr int shelter_skip[3] = {H8, -1, A8};
    static constexpr ShelterTable shelter = shelter_table(shelter_delta, shelter_skip);
    static constexpr auto king_middle_bare = ::king_middle_bare(king_square_middle, shelter);
    static constexpr KingEntries king_entries = ::king_entries(king_square_end, king_middle_bare, shelter, corner_rooks,
                                                               pawn_choice);
};
