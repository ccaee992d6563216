// Counting the legal moves of a position without making them.
//
// The count is the number of moves of the generators' list (captures, then
// quiet moves) that leave the mover's king unattacked, found from the
// position alone:
// - King moves: each target square is tested against the enemy's attacks
//   with the king taken off the board, so that a slider's line through the
//   king's square counts. Castling is the generators' own test.
// - In double check only the king moves.
// - In single check every other move must capture the checker or land
//   between a sliding checker and the king.
// - A pinned piece (the only piece between the king and an enemy slider on
//   its line) moves only on that line, the pinner included.
// - An en-passant capture empties two squares and fills one: it is tested
//   exactly, with the occupancy after the capture, so that a discovered
//   check along the rank or a removed checking pawn counts.
#pragma once

#include "board/attacks.h"
#include "board/colour.h"
#include "board/movegen.h"

namespace legal_detail {

// Bits shifted by a signed square delta: towards higher squares when d > 0.
template <int D> constexpr Bitboard shifted(Bitboard b) {
    if constexpr (D > 0) return b << D;
    else return b >> -D;
}

// Moves onto the last rank are four promotions each.
template <Colour C> inline unsigned pawn_move_count(Bitboard to) {
    using S = Side<C>;
    return unsigned(bit_count(to & ~S::last_rank)) + 4u * unsigned(bit_count(to & S::last_rank));
}

// The single and double steps of the pawns in `pawns`, onto the last rank too.
template <Colour C> inline Bitboard pawn_steps(Bitboard pawns, Bitboard empty) {
    using S = Side<C>;
    const Bitboard step = S::forward(pawns) & empty;
    return step | (S::forward(step & S::forward(S::double_step_rank)) & empty);
}

// The reach of a rook (Straight) or a bishop on s.
template <bool Straight> inline Bitboard line_reach(unsigned s, Bitboard occupied) {
    if constexpr (Straight) return rook_reach(s, occupied);
    else return bishop_reach(s, occupied);
}

// The moves onto `target` of colour C's pieces pinned along the rook lines
// (Straight) or the bishop lines of its king on k by the enemy `sliders` of
// that kind; `from_king` is the king's reach of that kind. A pinned piece is
// our first piece on a line from the king with such a slider behind it; it
// moves only on that line, the pinner included. With our first pieces
// lifted, the reaches of king and pinner meet exactly on the squares between
// them. Adds the pinned pieces to `pinned`.
template <Colour C, bool Straight>
inline unsigned pinned_moves(const T_Bitboard& board, unsigned k, Bitboard from_king, Bitboard sliders, Bitboard target,
                             Bitboard& pinned) {
    using S = Side<C>;
    const Bitboard occ = board.all_piece, own_all = S::own_all(board);
    const Bitboard lifted = occ ^ (from_king & own_all);
    const Bitboard beyond = line_reach<Straight>(k, lifted);
    unsigned count = 0;
    for (Bitboard p = beyond & sliders & ~from_king; p; p &= p - 1) {
        const unsigned pinner = bit_scan_forward(p);
        const Bitboard line = (beyond & line_reach<Straight>(pinner, lifted)) | square_bit[pinner];
        const Bitboard piece = line & own_all;
        pinned |= piece;
        const unsigned s = bit_scan_forward(piece);
        const unsigned type = S::own_names(board)[s];
        const Bitboard to = line & target;
        if (type == PAWN)
            count += pawn_move_count<C>((pawn_steps<C>(piece, ~occ) | (pawn_attacks_of<C>[s] & S::enemy_all(board))) & to);
        else if (type == QUEEN || type == (Straight ? ROOK : BISHOP))
            count += unsigned(bit_count(line_reach<Straight>(s, occ) & to));
    }
    return count;
}

}  // namespace legal_detail

// The number of legal moves of colour C, which is to move and has one king.
template <Colour C> inline unsigned count_legal_moves(const T_Bitboard& board) {
    using namespace legal_detail;
    using S = Side<C>;
    constexpr Colour O = S::them;
    const Bitboard* own = S::own_pieces(board);
    const Bitboard* enemy = S::enemy_pieces(board);
    const Bitboard occ = board.all_piece, own_all = S::own_all(board), enemy_all = S::enemy_all(board);
    const Bitboard straight = enemy[ROOK] | enemy[QUEEN], diagonal = enemy[BISHOP] | enemy[QUEEN];
    const unsigned k = bit_scan_forward(own[KING]);

    // The king's moves, tested with the king off the board.
    unsigned count = 0;
    const Bitboard without_king = occ ^ square_bit[k];
    for (Bitboard t = king_attacks[k] & ~own_all; t; t &= t - 1)
        count += !square_attacked_by<O>(bit_scan_forward(t), board, without_king);

    // No enemy slider on a line of the king: nothing to check or pin along it.
    const Bitboard rook_from_king = rook_lines[k] & straight ? rook_reach(k, occ) : 0;
    const Bitboard bishop_from_king = bishop_lines[k] & diagonal ? bishop_reach(k, occ) : 0;
    const Bitboard checkers = (pawn_attacks_of<C>[k] & enemy[PAWN]) | (knight_attacks[k] & enemy[KNIGHT]) |
                              (rook_from_king & straight) | (bishop_from_king & diagonal);
    if (checkers & (checkers - 1)) return count;

    // Where the other pieces may land: not on their own, and in check only
    // on the checker or between it and the king.
    Bitboard target = ~own_all;
    if (checkers) {
        const unsigned c = bit_scan_forward(checkers);
        Bitboard block = 0;
        if (rook_from_king & checkers) block = rook_from_king & rook_reach(c, occ);
        else if (bishop_from_king & checkers) block = bishop_from_king & bishop_reach(c, occ);
        target &= checkers | block;
    } else {
        count += unsigned(movegen_detail::may_castle_queen_side<C>(board)) +
                 unsigned(movegen_detail::may_castle_king_side<C>(board));
    }

    // Pinned pieces move only on their line.
    Bitboard pinned = 0;
    if (rook_lines[k] & straight) count += pinned_moves<C, true>(board, k, rook_from_king, straight, target, pinned);
    if (bishop_lines[k] & diagonal)
        count += pinned_moves<C, false>(board, k, bishop_from_king, diagonal, target, pinned);

    const Bitboard unpinned = ~pinned;
    for (Bitboard b = own[KNIGHT] & unpinned; b; b &= b - 1)
        count += unsigned(bit_count(knight_attacks[bit_scan_forward(b)] & target));
    for (Bitboard b = (own[BISHOP] | own[QUEEN]) & unpinned; b; b &= b - 1)
        count += unsigned(bit_count(bishop_reach(bit_scan_forward(b), occ) & target));
    for (Bitboard b = (own[ROOK] | own[QUEEN]) & unpinned; b; b &= b - 1)
        count += unsigned(bit_count(rook_reach(bit_scan_forward(b), occ) & target));

    const Bitboard pawns = own[PAWN] & unpinned;
    const Bitboard prey = enemy_all & target;
    const Bitboard steps = pawn_steps<C>(pawns, ~occ) & target;
    const Bitboard west = shifted<S::push - 1>(pawns & ~FILE_A) & prey;
    const Bitboard east = shifted<S::push + 1>(pawns & ~FILE_H) & prey;
    count += unsigned(bit_count(steps) + bit_count(west) + bit_count(east));
    // A move onto the last rank is four promotions.
    if (pawns & S::promotion_rank) {
        const Bitboard last = S::last_rank;
        count += 3u * unsigned(bit_count(steps & last) + bit_count(west & last) + bit_count(east & last));
    }

    // En passant, pinned pawns included: tested with the squares as they
    // are after the capture.
    if (board.taking_passage_yes) {
        const unsigned e = 8u * board.taking_passage_y + board.taking_passage_x;
        if (e < 64) {
            const unsigned victim = unsigned(int(e) - S::push);
            const Bitboard still = enemy[PAWN] & ~square_bit[victim];
            const bool knight_or_pawn = (pawn_attacks_of<C>[k] & still) | (knight_attacks[k] & enemy[KNIGHT]);
            for (Bitboard b = own[PAWN] & pawn_attacks_of<O>[e]; b && !knight_or_pawn; b &= b - 1) {
                const Bitboard after = (occ ^ square_bit[bit_scan_forward(b)] ^ square_bit[victim]) | square_bit[e];
                count += !(rook_reach(k, after) & straight) && !(bishop_reach(k, after) & diagonal);
            }
        }
    }
    return count;
}

// The same for the side to move.
inline unsigned count_legal_moves(const T_Bitboard& board) {
    return white_to_move(board) ? count_legal_moves<Colour::white>(board) : count_legal_moves<Colour::black>(board);
}
