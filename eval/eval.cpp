#include "eval/eval.h"

#include "eval/cache_check.h"

namespace {

// Each colour's terms, from that colour's own point of view (positive is
// good for C); the callers add White's and subtract Black's.

// The files holding a pawn of the set, one bit per file (rank 1).
inline unsigned files_of(Bitboard pawns) {
    pawns |= pawns >> 32;
    pawns |= pawns >> 16;
    pawns |= pawns >> 8;
    return unsigned(pawns & 0xFF);
}

// The pawn structure of colour C (the free-file bonuses: FREE_FILE_BONUS
// for a pawn with no enemy pawn ahead on its file, and again for each
// neighbouring file likewise free ahead; the passed-pawn bonus; a pawn with
// an enemy pawn ahead on its own file gets none of these), less its
// doubled-pawn penalties. `blocked` holds the squares with an enemy pawn
// ahead on their file; `stacked` the pawns of C with another pawn of C
// behind them on their file, which make their file a doubled one.
template <Colour C> inline std::int32_t pawn_structure(Bitboard own_pawns, Bitboard blocked, Bitboard stacked) {
    using E = EvalSide<C>;
    const Bitboard free = own_pawns & ~blocked;
    // A neighbour file is free ahead of s when s+1 (s-1) is not blocked.
    const Bitboard right_free = free & ~FILE_H & ~(blocked >> 1);
    const Bitboard left_free = free & ~FILE_A & ~(blocked << 1);
    std::int32_t t = FREE_FILE_BONUS * (bit_count(free) + bit_count(right_free) + bit_count(left_free));
    // Passed: free ahead on its own file and on every neighbouring file.
    for (Bitboard b = free & (right_free | FILE_H) & (left_free | FILE_A); b; b &= b - 1)
        t += E::passed_pawn[bit_scan_forward(b)];
    if (stacked) [[unlikely]]
        t -= DOUBLED_PAWN_PENALTY * std::popcount(files_of(stacked));
    return t;
}

// Both colours' pawn terms under each of their four placement tables,
// summed in eight 16-bit lanes at once, White's four and then Black's four
// as the entry holds them (the terms are 16-bit, so lane sums that wrap
// give the same terms), and stored with one write; pawns stand on ranks 2
// to 7, whose bytes each set holds in memory (byte r rank r + 1).
inline void fill_pawn_terms(const Bitboard& white_set, const Bitboard& black_set, std::int32_t white_structure,
                            std::int32_t black_structure, T_pawn_entry& e) {
    using W = EvalSide<Colour::white>;
    using B = EvalSide<Colour::black>;
    static_assert(pawn_table_choices * sizeof(std::int16_t) == sizeof(std::uint64_t));
    static_assert(offsetof(T_pawn_entry, black) == offsetof(T_pawn_entry, white) + sizeof(std::uint64_t));
    const auto* white_ranks = reinterpret_cast<const std::uint8_t*>(&white_set);
    const auto* black_ranks = reinterpret_cast<const std::uint8_t*>(&black_set);
    __m128i sum = _mm_unpacklo_epi64(_mm_set1_epi16(std::int16_t(white_structure)),
                                     _mm_set1_epi16(std::int16_t(black_structure)));
    for (unsigned r = 1; r < 7; ++r) {
        const double* white_lanes = reinterpret_cast<const double*>(&W::pawn_sums[W::pawn_sums_row(r)][white_ranks[r]]);
        const double* black_lanes = reinterpret_cast<const double*>(&B::pawn_sums[B::pawn_sums_row(r)][black_ranks[r]]);
        sum = _mm_add_epi16(sum, _mm_castpd_si128(_mm_loadh_pd(_mm_load_sd(white_lanes), black_lanes)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(e.white), sum);
}

inline constexpr unsigned pawn_entry_shift = 5;

// A set loaded from memory into the low lane of a vector register (as a
// double: the 32-bit build's integer forms of the load pass it through the
// stack).
inline __m128i load_set(const Bitboard& set) {
    return _mm_castpd_si128(_mm_load_sd(reinterpret_cast<const double*>(&set)));
}

// The byte offset in the table of the entry for a pair of pawn sets: the
// top bits of a multiplicative hash of their difference, one 64-bit
// multiply in the 64-bit build, two 32-bit ones on the halves in the 32-bit
// build (where a 64-bit product takes three), shifted down only as far as
// an entry's size. The two sets never share a square, and over the
// searches' sequences of pawn sets this refills no more often than a
// product of each set. The slot only decides where an entry lives, never
// what it answers, so the two builds may place their entries apart.
inline std::size_t pawn_offset(const Bitboard& white_pawns, const Bitboard& black_pawns) {
    constexpr std::size_t mask = ((std::size_t(1) << pawn_table_bits) - 1) << pawn_entry_shift;
    if constexpr (sizeof(void*) == 4) {
        // The difference of the sets as loaded into vector registers, where
        // the probe compares them too: taken in general registers, the
        // halves would go through the stack into the compare's vector.
        const __m128i x = _mm_sub_epi64(load_set(white_pawns), load_set(black_pawns));
        const std::uint32_t low = std::uint32_t(_mm_cvtsi128_si32(x));
        const std::uint32_t high = std::uint32_t(_mm_cvtsi128_si32(_mm_srli_epi64(x, 32)));
        const std::uint32_t h = low * 0x9E3779B1u + high * 0x85EBCA77u;
        return (h >> (32 - pawn_table_bits - pawn_entry_shift)) & mask;
    } else {
        const Bitboard x = white_pawns - black_pawns;
        return std::size_t((x * 0x9E3779B97F4A7C15ull) >> (64 - pawn_table_bits - pawn_entry_shift)) & mask;
    }
}

template <Colour C> inline std::int32_t minor_piece_terms(const T_Bitboard& board) {
    using E = EvalSide<C>;
    const Bitboard* own = Side<C>::own_pieces(board);
    std::int32_t t = 0;
    for (Bitboard b = own[BISHOP]; b; b &= b - 1) t += E::bishop_square[bit_scan_forward(b)];
    for (Bitboard b = own[KNIGHT]; b; b &= b - 1) t += E::knight_square[bit_scan_forward(b)];
    return t;
}

}  // namespace

namespace {
alignas(64) T_pawn_entry pawn_table[1u << pawn_table_bits];
static_assert(sizeof(T_pawn_entry) == 1u << pawn_entry_shift);

// Out of line (one call in five to fifteen) and opaque to its caller, which
// then keeps nothing in registers across it and reads the board afresh. The
// sets come by reference: their rank bytes are read from memory (x86 keeps
// rank 1 first), one load each.
[[gnu::noipa]] const T_pawn_entry& fill_pawn_entry(T_pawn_entry& e, const Bitboard& white_set,
                                                      const Bitboard& black_set) {
    const Bitboard white_pawns = white_set, black_pawns = black_set;
    e.white_pawns = white_pawns;
    e.black_pawns = black_pawns;
    // Each colour's blocked squares lie beyond the other colour's pawns as
    // the other colour sees them, so a pawn of the other colour standing on
    // one has a pawn of its own colour behind it.
    const Bitboard white_blocked = EvalSide<Colour::white>::behind_enemy_pawns(black_pawns);
    const Bitboard black_blocked = EvalSide<Colour::black>::behind_enemy_pawns(white_pawns);
    const std::int32_t white_structure =
        pawn_structure<Colour::white>(white_pawns, white_blocked, white_pawns & black_blocked);
    const std::int32_t black_structure =
        pawn_structure<Colour::black>(black_pawns, black_blocked, black_pawns & white_blocked);
    fill_pawn_terms(white_set, black_set, white_structure, black_structure, e);
    return e;
}

// The check build's test of a hit: the entry's terms computed afresh.
[[maybe_unused]] void check_pawn_entry(const T_pawn_entry& e) {
    ++cache_checks.pawn_hits;
    T_pawn_entry fresh;
    fill_pawn_entry(fresh, e.white_pawns, e.black_pawns);
    for (unsigned c = 0; c < pawn_table_choices; ++c) {
        if (e.white[c] != fresh.white[c]) cache_check_failed("pawn table (White's terms)", e.white[c], fresh.white[c]);
        if (e.black[c] != fresh.black[c]) cache_check_failed("pawn table (Black's terms)", e.black[c], fresh.black[c]);
    }
}

}  // namespace

namespace {
// The slot of the two pawn sets, and whether it holds them.
inline T_pawn_entry& pawn_slot(const Bitboard& white_pawns, const Bitboard& black_pawns) {
    return *reinterpret_cast<T_pawn_entry*>(reinterpret_cast<char*>(pawn_table) +
                                            pawn_offset(white_pawns, black_pawns));
}
inline bool holds(const T_pawn_entry& e, const Bitboard& white_pawns, const Bitboard& black_pawns) {
#if defined(__SSE4_1__)
    // The 32-bit build compares the two sets as one vector, each loaded
    // from memory: four 32-bit compares and branches otherwise.
    if constexpr (sizeof(void*) == 4) {
        const __m128i sets = _mm_unpacklo_epi64(load_set(white_pawns), load_set(black_pawns));
        const __m128i differ = _mm_xor_si128(sets, _mm_load_si128(reinterpret_cast<const __m128i*>(&e)));
        return _mm_testz_si128(differ, differ);
    }
#endif
    return e.white_pawns == white_pawns && e.black_pawns == black_pawns;
}
}  // namespace

const T_pawn_entry& pawn_entry(const Bitboard& white_pawns, const Bitboard& black_pawns) {
    T_pawn_entry& e = pawn_slot(white_pawns, black_pawns);
    if (!holds(e, white_pawns, black_pawns)) [[unlikely]]
        return fill_pawn_entry(e, white_pawns, black_pawns);
    if constexpr (check_caches) check_pawn_entry(e);
    return e;
}

namespace {
inline void rook_terms(const T_Bitboard& board, std::int32_t& score) {
    const RookFileCounts rooks = rooks_file_mobility(board.all_piece, board.all_white_piece, board.all_black_piece,
                                                     board.white_piece[ROOK], board.black_piece[ROOK]);
    score += rooks.white - rooks.black;
}

// Everything but the knights and bishops, from the board's pawn entry.
[[gnu::always_inline]] inline std::int32_t terms(const T_Bitboard& board, const T_pawn_entry& pawns) {
    const std::size_t white_king = king_index<Colour::white>(board, board.value_black_material);
    const std::size_t black_king = king_index<Colour::black>(board, board.value_white_material);
    std::int32_t score = pawns.white[king_entry<Colour::white>(white_king).pawn_lane] -
                         pawns.black[king_entry<Colour::black>(black_king).pawn_lane];
    score += king_score<Colour::white>(board, white_king) - king_score<Colour::black>(board, black_king);
    rook_terms(board, score);
    return score;
}

// The evaluation whose pawn slot holds other sets: out of line, so that
// the calls that find their entry (four in five or more) need no frame and
// call nothing. The refill is opaque to it, so it reads the board afresh
// after it instead of holding the board's sets in registers across it.
[[gnu::noinline]] std::int32_t terms_after_refill(const T_Bitboard& board, T_pawn_entry& e) {
    return terms(board, fill_pawn_entry(e, board.white_piece[PAWN], board.black_piece[PAWN]));
}
}  // namespace

std::int32_t minor_placement(const T_Bitboard& board) {
    return minor_piece_terms<Colour::white>(board) - minor_piece_terms<Colour::black>(board);
}

std::int32_t evaluate(const T_Bitboard& board) { return evaluate_with_minors(board, minor_placement(board)); }

// Out of line: the profiled build inlines it into the quiescence search
// otherwise, which then runs more instructions than the call saves.
[[gnu::noinline]] std::int32_t evaluate_without_minors(const T_Bitboard& board) {
    T_pawn_entry& e = pawn_slot(board.white_piece[PAWN], board.black_piece[PAWN]);
    if (!holds(e, board.white_piece[PAWN], board.black_piece[PAWN])) [[unlikely]]
        return terms_after_refill(board, e);
    if constexpr (check_caches) check_pawn_entry(e);
    return terms(board, e);
}
