// Which moves of a position can change whether a king is attacked.
//
// Given exactly whether each side's king is attacked before the move (only
// the lowest king of a side counts, and a side without a king is never
// attacked), most moves are answered from their squares alone:
// - A move leaves the mover's king attacked when it was attacked already and
//   the move neither moves a king, nor captures en passant, nor lands on a
//   checker or between a sliding checker and the king. When it was not
//   attacked, only a king move, an en-passant capture (two squares open), or
//   a move that opens a line from an enemy slider to the king through its
//   from-square can leave it attacked.
// - A move attacks the opponent's king, when that was not attacked, only
//   from its to-square, by uncovering a slider through its from-square, or
//   by castling (the rook moves too) or capturing en passant. Capturing the
//   opponent's only king leaves it unattacked; with several, all moves are
//   tested, since the next one becomes the lowest.
// The filter holds those squares for one position; the moves it cannot
// answer take the full test, so together they answer exactly what the full
// tests answer.
#pragma once

#include "board/attacks.h"
#include "board/colour.h"
#include "board/move.h"

template <Colour C> struct CheckFilter {
    Bitboard evading;      // in check: to-squares of the moves that may end it
    Bitboard moving;       // in check: from-squares of the moves that may end it wherever they land
    Bitboard exposing;     // from-squares whose moves may leave the mover's king attacked
    Bitboard revealing;    // from-squares whose moves may uncover an attack on the opponent's king
    Bitboard striking[7];  // by piece type: to-squares from which it attacks the opponent's king

    // In check only: the move surely leaves the king attacked.
    bool cannot_evade(Move m) const {
        return !(evading & square_bit[move_to(m)]) && !(moving & square_bit[move_from(m)]);
    }
    // Every other move leaves the mover's king unattacked.
    bool may_expose(Move m) const { return exposing & square_bit[move_from(m)]; }
    // Every other move leaves the opponent's king unattacked; `after` is the
    // board with the move made, whose piece on the to-square is the mover,
    // promoted or not.
    bool may_check(Move m, const T_Bitboard& after) const {
        const unsigned to = move_to(m);
        const Bitboard strike = striking[Side<C>::own_names(after)[to]];
        return ((revealing & square_bit[move_from(m)]) | (strike & square_bit[to])) != 0;
    }
};

// The filter of a position, given whether the mover's king and the
// opponent's king are attacked in it.
template <Colour C>
[[gnu::always_inline]] inline void build_check_filter(const T_Bitboard& board, bool mover_attacked,
                                                      bool opponent_attacked, CheckFilter<C>& filter) {
    using S = Side<C>;
    const Bitboard* own = S::own_pieces(board);
    const Bitboard* enemy = S::enemy_pieces(board);
    const Bitboard straight = enemy[ROOK] | enemy[QUEEN], diagonal = enemy[BISHOP] | enemy[QUEEN];

    // A king move can change which king is lowest, and an en-passant
    // capture opens two squares: their from-squares always take the test.
    const unsigned passed = 8u * board.taking_passage_y + board.taking_passage_x;
    const Bitboard passing = board.taking_passage_yes && passed < 64 ? pawn_attacks_of<S::them>[passed] : 0;
    Bitboard always = own[KING] | passing;

    const Bitboard kings = own[KING];
    if (mover_attacked) {
        // The checkers, and the squares between a sliding checker and the
        // king: where the king's reach meets the checker's own.
        const unsigned k = bit_scan_forward(kings);
        const Bitboard occ = board.all_piece;
        Bitboard e = (pawn_attacks_of<C>[k] & enemy[PAWN]) | (knight_attacks[k] & enemy[KNIGHT]) |
                     (king_attacks[k] & enemy[KING]);
        const Bitboard rook_from_king = rook_reach(k, occ), bishop_from_king = bishop_reach(k, occ);
        for (Bitboard c = rook_from_king & straight; c; c &= c - 1) {
            const unsigned s = bit_scan_forward(c);
            e |= square_bit[s] | (rook_from_king & rook_reach(s, occ));
        }
        for (Bitboard c = bishop_from_king & diagonal; c; c &= c - 1) {
            const unsigned s = bit_scan_forward(c);
            e |= square_bit[s] | (bishop_from_king & bishop_reach(s, occ));
        }
        filter.evading = e;
        filter.moving = always;
        filter.exposing = ~Bitboard(0);
    } else if (kings) {
        const unsigned k = bit_scan_forward(kings);
        if (rook_lines[k] & straight) always |= rook_lines[k];
        if (bishop_lines[k] & diagonal) always |= bishop_lines[k];
        filter.exposing = always;
    } else {
        filter.exposing = always;
    }

    const Bitboard targets = enemy[KING];
    if (opponent_attacked || (targets & (targets - 1))) {
        filter.revealing = ~Bitboard(0);
        return;
    }
    // No king: row 0 of the tables is as good as any, since the full test
    // answers at once.
    const unsigned q = targets ? bit_scan_forward(targets) : 0;
    Bitboard r = 0;
    if (rook_lines[q] & (own[ROOK] | own[QUEEN])) r |= rook_lines[q];
    if (bishop_lines[q] & (own[BISHOP] | own[QUEEN])) r |= bishop_lines[q];
    filter.revealing = r | passing;
    filter.striking[EMPTY] = 0;
    filter.striking[PAWN] = pawn_attacks_of<S::them>[q];
    filter.striking[KNIGHT] = knight_attacks[q];
    filter.striking[BISHOP] = bishop_lines[q];
    filter.striking[ROOK] = rook_lines[q];
    filter.striking[QUEEN] = bishop_lines[q] | rook_lines[q];
    // A castling king lands two squares beside its start.
    filter.striking[KING] = king_attacks[q] | square_bit[S::king_home - 2] | square_bit[S::king_home + 2];
}
