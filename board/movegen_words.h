// The capture and quiet generators of the 32-bit build: the same lists as
// generate_captures and generate_quiet, entry for entry, with every square
// set walked as its two 32-bit words. A machine of 32-bit registers keeps a 64-bit set in two of
// them and steps through it with carries; word by word, each loop holds one
// register and knows the square offset of its word.
#pragma once

#include "board/movegen.h"

namespace movegen_words {

inline std::uint32_t low_word(Bitboard b) { return std::uint32_t(b); }
inline std::uint32_t high_word(Bitboard b) { return std::uint32_t(b >> 32); }

// The squares of `reach` that hold an enemy piece of colour C's, as two words.
struct Words {
    std::uint32_t low, high;
};
template <Colour C> inline Words enemy_words(Bitboard reach, const T_Bitboard& board) {
    const Bitboard enemy = Side<C>::enemy_all(board);
    return {low_word(reach) & low_word(enemy), high_word(reach) & high_word(enemy)};
}

// The captures of the piece on s onto the squares of `targets`, one word of
// a set whose squares start at `offset`, ascending.
template <Colour C>
inline void put_word(unsigned piece, unsigned s, std::uint32_t targets, unsigned offset, ListCount& n,
                     const T_Bitboard& board, T_move_list& list) {
    for (; targets; targets &= targets - 1)
        add_capture<C>(piece, s, offset + word_scan_forward(targets), n, board, list);
}

// The same for a whole set given as its two words.
template <Colour C>
inline void put_words(unsigned piece, unsigned s, std::uint32_t low, std::uint32_t high, ListCount& n,
                      const T_Bitboard& board, T_move_list& list) {
    put_word<C>(piece, s, low, 0, n, board, list);
    put_word<C>(piece, s, high, 32, n, board, list);
}

// Calls f(s) for every square s of `set`, ascending.
template <typename F> inline void for_each_square(Bitboard set, F&& f) {
    for (std::uint32_t w = low_word(set); w; w &= w - 1) f(word_scan_forward(w));
    for (std::uint32_t w = high_word(set); w; w &= w - 1) f(32u + word_scan_forward(w));
}

// A slider's captures along rays R1 to R4 in that order, from its reachable
// enemy pieces as two words, at least one of them not empty: a lone target
// (the common case) is written at once, several ray by ray.
template <Colour C, Ray R1, Ray R2, Ray R3, Ray R4>
inline void slider_words(unsigned piece, unsigned s, std::uint32_t low, std::uint32_t high, ListCount& n,
                         const T_Bitboard& board, T_move_list& list) {
    if (!high) {
        if (!(low & (low - 1))) {
            add_capture<C>(piece, s, word_scan_forward(low), n, board, list);
            return;
        }
    } else if (!low && !(high & (high - 1))) {
        add_capture<C>(piece, s, 32u + word_scan_forward(high), n, board, list);
        return;
    }
    const Bitboard targets = Bitboard(high) << 32 | low;
    movegen_detail::ray_capture<C, R1>(piece, s, targets, n, board, list);
    movegen_detail::ray_capture<C, R2>(piece, s, targets, n, board, list);
    movegen_detail::ray_capture<C, R3>(piece, s, targets, n, board, list);
    movegen_detail::ray_capture<C, R4>(piece, s, targets, n, board, list);
}

// Whether square s lies on `rank`, one of the ranks of the board (a set of
// eight squares), by the square's number.
template <Colour C> constexpr bool on_rank(unsigned s, Bitboard rank) {
    return s / 8 == unsigned(std::countr_zero(rank)) / 8;
}

}  // namespace movegen_words

template <Colour C> inline void generate_captures_by_words(const T_Bitboard& board, T_move_list& list) {
    using namespace movegen_detail;
    using namespace movegen_words;
    using S = Side<C>;
    const Bitboard* own = S::own_pieces(board);
    const auto& pawn_attacks = pawn_attacks_of<C>;
    ListCount n = 0;

    const Bitboard enemy = S::enemy_all(board);
    Bitboard pawns = own[PAWN] & (S::pawn_capture_sources(enemy) | S::promotion_rank);
    if (board.taking_passage_yes == 1) pawns |= own[PAWN] & S::en_passant_rank;
    // Inlined by force: the compiler would otherwise call this body for
    // every pawn.
    // The pawn's ranks told from its square's number, its targets as two
    // words: no 64-bit set in the loop.
    for_each_square(pawns, [&](unsigned p) __attribute__((always_inline)) {
        const Words t = enemy_words<C>(pawn_attacks[p], board);
        if (on_rank<C>(p, S::promotion_rank)) put_promotions<C>(p, Bitboard(t.high) << 32 | t.low, n, board, list);
        else put_words<C>(PAWN, p, t.low, t.high, n, board, list);
        if (board.taking_passage_yes == 1 && on_rank<C>(p, S::en_passant_rank)) put_en_passant<C>(p, n, board, list);
    });
    for_each_square(own[KNIGHT], [&](unsigned s) {
        const Words t = enemy_words<C>(knight_attacks[s], board);
        put_words<C>(KNIGHT, s, t.low, t.high, n, board, list);
    });
    for_each_square(own[BISHOP], [&](unsigned s) {
        const Words t = enemy_words<C>(bishop_reach(s, board.all_piece), board);
        if (t.low | t.high)
            slider_words<C, Ray::north_east, Ray::north_west, Ray::south_west, Ray::south_east>(BISHOP, s, t.low, t.high,
                                                                                                 n, board, list);
    });
    for_each_square(own[ROOK], [&](unsigned s) {
        const Words t = enemy_words<C>(rook_reach(s, board.all_piece), board);
        if (t.low | t.high)
            slider_words<C, Ray::north, Ray::west, Ray::south, Ray::east>(ROOK, s, t.low, t.high, n, board, list);
    });
    for_each_square(own[QUEEN], [&](unsigned s) {
        const Words t = enemy_words<C>(rook_reach(s, board.all_piece), board);
        const Words d = enemy_words<C>(bishop_reach(s, board.all_piece), board);
        if (t.low | t.high)
            slider_words<C, Ray::north, Ray::west, Ray::south, Ray::east>(QUEEN, s, t.low, t.high, n, board, list);
        if (d.low | d.high)
            slider_words<C, Ray::north_east, Ray::north_west, Ray::south_west, Ray::south_east>(QUEEN, s, d.low, d.high, n,
                                                                                                 board, list);
    });
    if (own[KING]) {
        const unsigned k = bit_scan_forward(own[KING]);
        const Words t = enemy_words<C>(king_attacks[k], board);
        put_words<C>(KING, k, t.low, t.high, n, board, list);
    }
    list.capture_count = std::uint8_t(n);
    list.move_count = std::uint8_t(n);
}

namespace movegen_words {

// The quiet moves of the piece on s onto the squares of one word of a set
// whose squares start at `offset`, ascending.
inline void put_quiet_word(unsigned piece, unsigned s, std::uint32_t to, unsigned offset, ListCount& n,
                           T_move_list& list) {
    for (; to; to &= to - 1) add_quiet_move(piece, s, offset + word_scan_forward(to), n, list);
}
inline void put_quiet_words(unsigned piece, unsigned s, Words to, ListCount& n, T_move_list& list) {
    put_quiet_word(piece, s, to.low, 0, n, list);
    put_quiet_word(piece, s, to.high, 32, n, list);
}

// A slider's quiet moves along ray R, ascending, from its reachable empty
// squares as two words.
template <Ray R> inline void ray_quiet_words(unsigned piece, unsigned s, Words to, ListCount& n, T_move_list& list) {
    const Bitboard ray = RayInfo<R>::table[s];
    put_quiet_words(piece, s, {to.low & low_word(ray), to.high & high_word(ray)}, n, list);
}

// A rook's (queen's) quiet moves along its four straight rays, a bishop's
// (queen's) along its four diagonals, in the generator's order of rays.
inline void straight_quiet_words(unsigned piece, unsigned s, Words to, ListCount& n, T_move_list& list) {
    ray_quiet_words<Ray::north>(piece, s, to, n, list);
    ray_quiet_words<Ray::west>(piece, s, to, n, list);
    ray_quiet_words<Ray::south>(piece, s, to, n, list);
    ray_quiet_words<Ray::east>(piece, s, to, n, list);
}
inline void diagonal_quiet_words(unsigned piece, unsigned s, Words to, ListCount& n, T_move_list& list) {
    ray_quiet_words<Ray::north_east>(piece, s, to, n, list);
    ray_quiet_words<Ray::north_west>(piece, s, to, n, list);
    ray_quiet_words<Ray::south_west>(piece, s, to, n, list);
    ray_quiet_words<Ray::south_east>(piece, s, to, n, list);
}

// The empty squares of `reach`, as two words.
inline Words empty_words(Bitboard reach, const T_Bitboard& board) {
    return {low_word(reach) & ~low_word(board.all_piece), high_word(reach) & ~high_word(board.all_piece)};
}

}  // namespace movegen_words

template <Colour C> inline void generate_quiet_by_words(const T_Bitboard& board, T_move_list& list) {
    using namespace movegen_detail;
    using namespace movegen_words;
    using S = Side<C>;
    const Bitboard* own = S::own_pieces(board);
    ListCount n = list.move_count;

    if (own[KING]) {
        const unsigned k = bit_scan_forward(own[KING]);
        put_quiet_words(KING, k, empty_words(king_attacks[k], board), n, list);
        put_castling<C>(k, n, board, list);
    }
    const Bitboard occ = board.all_piece;
    for_each_square(own[QUEEN], [&](unsigned s) {
        const Words straight = empty_words(rook_reach(s, occ), board);
        const Words diagonal = empty_words(bishop_reach(s, occ), board);
        straight_quiet_words(QUEEN, s, straight, n, list);
        diagonal_quiet_words(QUEEN, s, diagonal, n, list);
    });
    for_each_square(own[ROOK], [&](unsigned s) { straight_quiet_words(ROOK, s, empty_words(rook_reach(s, occ), board), n, list); });
    for_each_square(own[BISHOP],
                    [&](unsigned s) { diagonal_quiet_words(BISHOP, s, empty_words(bishop_reach(s, occ), board), n, list); });
    for_each_square(own[KNIGHT], [&](unsigned s) { put_quiet_words(KNIGHT, s, empty_words(knight_attacks[s], board), n, list); });
    // Pawn by pawn as in generate_quiet: the pawns with a single step, in
    // the order of its square.
    const Bitboard single = S::forward(own[PAWN]) & ~occ & ~S::last_rank;
    const Bitboard twice = S::forward(single & S::forward(S::double_step_rank)) & ~occ;
    for_each_square(single, [&](unsigned q) { put_pawn_steps<C>(q, twice, n, list); });
    list.move_count = std::uint8_t(n);
}
