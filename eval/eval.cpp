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

// A set loaded from memory into the low lane of a vector register (as a
// double: the 32-bit build's integer forms of the load pass it through the
// stack).
inline __m128i load_set(const Bitboard& set) {
    return _mm_castpd_si128(_mm_load_sd(reinterpret_cast<const double*>(&set)));
}

inline bool no_bits(__m128i x) {
#if defined(__SSE4_1__)
    return _mm_testz_si128(x, x);
#else
    return _mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128())) == 0xFFFF;
#endif
}

// Lane `i` of a vector (0 the low 64 bits), for the rare paths.
inline Bitboard lane_set(__m128i x, unsigned i) {
    alignas(16) Bitboard lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), x);
    return lanes[i];
}

// The pawn sets as both colours' structure reads them, each colour's own
// pawns as White sees its own: `own` holds White's pawns in lane 0 and
// Black's with the ranks flipped (square s XOR 56) in lane 1, `enemy` the
// pawns facing them, Black's in lane 0 and White's flipped in lane 1. The
// structure rules are the same for both colours seen from their own side
// (files stay where they are), so the flipped lane gives Black's terms by
// White's rules and tables. `sets` holds White's set in lane 0, Black's in
// lane 1.
struct StructureSets {
    __m128i own, enemy;
};

inline StructureSets structure_sets(__m128i sets) {
#if defined(__SSSE3__)
    return {_mm_shuffle_epi8(sets, _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 15, 14, 13, 12, 11, 10, 9, 8)),
            _mm_shuffle_epi8(sets, _mm_setr_epi8(8, 9, 10, 11, 12, 13, 14, 15, 7, 6, 5, 4, 3, 2, 1, 0))};
#else
    // The bytes of each lane reversed: its 16-bit words, then the bytes of each.
    __m128i flipped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sets, 0x1B), 0x1B);
    flipped = _mm_or_si128(_mm_slli_epi16(flipped, 8), _mm_srli_epi16(flipped, 8));
    const __m128d as_set = _mm_castsi128_pd(sets), as_flipped = _mm_castsi128_pd(flipped);
    return {_mm_castpd_si128(_mm_move_sd(as_flipped, as_set)),
            _mm_castpd_si128(_mm_shuffle_pd(as_set, as_flipped, 1))};
#endif
}

// Both colours' pawn structure, White's as `low` and Black's as `high`, each
// from its own point of view: the free-file bonuses (FREE_FILE_BONUS for a
// pawn with no enemy pawn ahead on its file, and again for each neighbouring
// file likewise free ahead), the passed-pawn bonus (a pawn with an enemy
// pawn ahead on its own file gets none of these), less the doubled-pawn
// penalties.
inline LaneCounts pawn_structures(__m128i sets) {
    using W = EvalSide<Colour::white>;
    const StructureSets s = structure_sets(sets);
    // The squares with an enemy pawn ahead on their file (below it, as White
    // sees it).
    __m128i blocked = _mm_srli_epi64(s.enemy, 8);
    blocked = _mm_or_si128(blocked, _mm_srli_epi64(blocked, 8));
    blocked = _mm_or_si128(blocked, _mm_srli_epi64(blocked, 16));
    blocked = _mm_or_si128(blocked, _mm_srli_epi64(blocked, 32));
    const __m128i file_a = _mm_set1_epi64x(static_cast<long long>(FILE_A));
    const __m128i file_h = _mm_set1_epi64x(static_cast<long long>(FILE_H));
    const __m128i free = _mm_andnot_si128(blocked, s.own);
    // The squares whose neighbour on the right (left) is blocked: a
    // neighbour file with an enemy pawn ahead.
    const __m128i right_blocked = _mm_andnot_si128(file_h, _mm_srli_epi64(blocked, 1));
    const __m128i left_blocked = _mm_andnot_si128(file_a, _mm_slli_epi64(blocked, 1));
    const __m128i right_free = _mm_andnot_si128(_mm_or_si128(right_blocked, file_h), free);
    const __m128i left_free = _mm_andnot_si128(_mm_or_si128(left_blocked, file_a), free);
    // Each free pawn's count of free files (1 to 3) in two bits: the ones
    // where it is odd (no neighbour free, or both), the twos where a
    // neighbour is free.
    const __m128i ones = _mm_andnot_si128(_mm_xor_si128(right_free, left_free), free);
    const __m128i twos = _mm_or_si128(right_free, left_free);
    const LaneCounts free_files = lane_bit_counts(ones, twos, twos);
    LaneCounts t = {FREE_FILE_BONUS * free_files.low, FREE_FILE_BONUS * free_files.high};
    // Passed: free ahead on its own file and on every neighbouring file.
    const __m128i passed = _mm_andnot_si128(_mm_or_si128(right_blocked, left_blocked), free);
    if (!no_bits(passed)) [[unlikely]] {
        for (Bitboard b = lane_set(passed, 0); b; b &= b - 1) t.low += W::passed_pawn[bit_scan_forward(b)];
        for (Bitboard b = lane_set(passed, 1); b; b &= b - 1) t.high += W::passed_pawn[bit_scan_forward(b)];
    }
    // An enemy pawn standing on a blocked square has another enemy pawn
    // above it in the lane, behind it as the enemy moves: the pawns that
    // make their colour's file a doubled one, Black's in lane 0 and White's
    // (flipped) in lane 1.
    const __m128i stacked = _mm_and_si128(blocked, s.enemy);
    if (!no_bits(stacked)) [[unlikely]] {
        t.low -= DOUBLED_PAWN_PENALTY * std::popcount(files_of(lane_set(stacked, 1)));
        t.high -= DOUBLED_PAWN_PENALTY * std::popcount(files_of(lane_set(stacked, 0)));
    }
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
    // Both sets into the entry with one write, from the vector the
    // structure reads as well.
    static_assert(offsetof(T_pawn_entry, black_pawns) == offsetof(T_pawn_entry, white_pawns) + sizeof(Bitboard));
    const __m128i sets = _mm_unpacklo_epi64(load_set(white_set), load_set(black_set));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&e.white_pawns), sets);
    const LaneCounts structure = pawn_structures(sets);
    fill_pawn_terms(white_set, black_set, structure.low, structure.high, e);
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
