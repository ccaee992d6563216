// Pseudo-legal move generation.
//
// The capture generator fills a list from entry 0 with captures, promotions
// and en-passant captures; the quiet generator appends king moves and
// castling, then queen, rook, bishop, knight moves and pawn steps. The orders
// below (piece kinds, rays, ascending squares, promotion kinds) are part of
// the engine's behaviour: the searches visit moves in list order.
#pragma once

#include "board/attacks.h"
#include "board/colour.h"
#include "board/move.h"

namespace movegen_detail {

// The captures of the piece on s onto every square of `targets`, ascending.
template <Colour C>
inline void put_captures(unsigned piece, unsigned s, Bitboard targets, ListCount& n, const T_Bitboard& board,
                         T_move_list& list) {
    for (; targets; targets &= targets - 1) add_capture<C>(piece, s, bit_scan_forward(targets), n, board, list);
}

// The promotions of the pawn on p, on its promotion rank: the step (queen,
// rook, bishop, knight) if the square ahead is empty, then the same four
// onto each enemy piece of `targets`, ascending.
template <Colour C>
inline void put_promotions(unsigned p, Bitboard targets, ListCount& n, const T_Bitboard& board, T_move_list& list) {
    const unsigned ahead = unsigned(int(p) + Side<C>::push);
    if (!(board.all_piece & square_bit[ahead])) {
        add_move(PAWN, PROMOTE_QUEEN, p, ahead, 0, n, list);
        add_move(PAWN, PROMOTE_ROOK, p, ahead, 0, n, list);
        add_move(PAWN, PROMOTE_BISHOP, p, ahead, 0, n, list);
        add_move(PAWN, PROMOTE_KNIGHT, p, ahead, 0, n, list);
    }
    for (; targets; targets &= targets - 1) {
        const unsigned t = bit_scan_forward(targets);
        const unsigned v = Side<C>::enemy_names(board)[t];
        add_move(PAWN, CAPTURE_PROMOTE_QUEEN, p, t, v, n, list);
        add_move(PAWN, CAPTURE_PROMOTE_ROOK, p, t, v, n, list);
        add_move(PAWN, CAPTURE_PROMOTE_BISHOP, p, t, v, n, list);
        add_move(PAWN, CAPTURE_PROMOTE_KNIGHT, p, t, v, n, list);
    }
}

// The capture en passant of the pawn on p, on its en-passant rank, when the
// board allows one.
template <Colour C>
inline void put_en_passant(unsigned p, ListCount& n, const T_Bitboard& board, T_move_list& list) {
    using S = Side<C>;
    const unsigned e = 8u * board.taking_passage_y + board.taking_passage_x;
    // The target is a diagonal step ahead of the pawn: exactly one of its
    // two capture squares.
    if (e < 64 && (pawn_attacks_of<C>[p] & square_bit[e]))
        add_move(PAWN, EN_PASSANT, p, e, S::enemy_names(board)[unsigned(int(e) - S::push)], n, list);
}

// The slider's capture along ray R, if any: `targets` holds its reachable
// enemy pieces, at most one a ray.
template <Colour C, Ray R>
inline void ray_capture(unsigned piece, unsigned s, Bitboard targets, ListCount& n, const T_Bitboard& board,
                        T_move_list& list) {
    const Bitboard t = targets & RayInfo<R>::table[s];
    if (t) add_capture<C>(piece, s, bit_scan_forward(t), n, board, list);
}

// A slider's captures along rays R1 to R4 in that order; `targets` holds its
// reachable enemy pieces on those rays, at most one a ray. A lone target
// (the common case) needs no ray.
template <Colour C, Ray R1, Ray R2, Ray R3, Ray R4>
inline void slider_captures(unsigned piece, unsigned s, Bitboard targets, ListCount& n, const T_Bitboard& board,
                            T_move_list& list) {
    if (!(targets & (targets - 1))) {
        add_capture<C>(piece, s, bit_scan_forward(targets), n, board, list);
        return;
    }
    ray_capture<C, R1>(piece, s, targets, n, board, list);
    ray_capture<C, R2>(piece, s, targets, n, board, list);
    ray_capture<C, R3>(piece, s, targets, n, board, list);
    ray_capture<C, R4>(piece, s, targets, n, board, list);
}

// The slider's quiet moves along ray R, ascending; `to` holds its reachable
// empty squares.
template <Ray R>
inline void ray_quiet(unsigned piece, unsigned s, Bitboard to, ListCount& n, T_move_list& list) {
    for (Bitboard t = to & RayInfo<R>::table[s]; t; t &= t - 1) add_quiet_move(piece, s, bit_scan_forward(t), n, list);
}

// Castling on either wing: the right, empty squares between king and rook,
// and none of the king's three squares attacked.
template <Colour C> inline bool may_castle_queen_side(const T_Bitboard& board) {
    using S = Side<C>;
    constexpr int h = S::king_home;
    return S::castle_queen(board) && !(board.all_piece & S::queen_side_empty) &&
           !square_attacked_by<S::them>(h - 2, board) && !square_attacked_by<S::them>(h - 1, board) &&
           !square_attacked_by<S::them>(h, board);
}
template <Colour C> inline bool may_castle_king_side(const T_Bitboard& board) {
    using S = Side<C>;
    constexpr int h = S::king_home;
    return S::castle_king(board) && !(board.all_piece & S::king_side_empty) &&
           !square_attacked_by<S::them>(h, board) && !square_attacked_by<S::them>(h + 1, board) &&
           !square_attacked_by<S::them>(h + 2, board);
}

// Castling of the king on k, where allowed: the queen's side first.
template <Colour C> inline void put_castling(unsigned k, ListCount& n, const T_Bitboard& board, T_move_list& list) {
    constexpr int h = Side<C>::king_home;
    if (may_castle_queen_side<C>(board)) add_move(KING, CASTLE_QUEEN, k, h - 2, 0, n, list);
    if (may_castle_king_side<C>(board)) add_move(KING, CASTLE_KING, k, h + 2, 0, n, list);
}

// The steps of the pawn whose single step ends on q, ascending; `twice`
// holds the squares of the double steps.
template <Colour C> inline void put_pawn_steps(unsigned q, Bitboard twice, ListCount& n, T_move_list& list) {
    using S = Side<C>;
    const unsigned p = unsigned(int(q) - S::push), beyond = unsigned(int(q) + S::push);
    const bool two = (twice & square_bit[beyond]) != 0;
    if (C == Colour::black && two) add_quiet_move(PAWN, p, beyond, n, list);
    add_quiet_move(PAWN, p, q, n, list);
    if (C == Colour::white && two) add_quiet_move(PAWN, p, beyond, n, list);
}

// The single and double steps of the pawns in `pawns`, last rank excluded.
template <Colour C> inline Bitboard pawn_step_targets(Bitboard pawns, Bitboard empty) {
    using S = Side<C>;
    const Bitboard single = S::forward(pawns) & empty;
    const Bitboard twice = S::forward(S::forward(pawns & S::double_step_rank) & empty) & empty;
    return (single | twice) & ~S::last_rank;
}

}  // namespace movegen_detail

// The 32-bit build's form of the capture generator (board/movegen_words.h).
template <Colour C> inline void generate_captures_by_words(const T_Bitboard& board, T_move_list& list);

template <Colour C> inline void generate_captures(const T_Bitboard& board, T_move_list& list) {
    if constexpr (sizeof(void*) == 4) {
        generate_captures_by_words<C>(board, list);
        return;
    }
    using namespace movegen_detail;
    using S = Side<C>;
    const Bitboard* own = S::own_pieces(board);
    const Bitboard enemy = S::enemy_all(board);
    const auto& pawn_attacks = pawn_attacks_of<C>;
    ListCount n = 0;

    // Only pawns that can capture, promote or take en passant produce anything.
    Bitboard pawns = own[PAWN] & (S::pawn_capture_sources(enemy) | S::promotion_rank);
    if (board.taking_passage_yes == 1) pawns |= own[PAWN] & S::en_passant_rank;
    for (; pawns; pawns &= pawns - 1) {
        const unsigned p = bit_scan_forward(pawns);
        const Bitboard targets = pawn_attacks[p] & enemy;
        if (square_bit[p] & S::promotion_rank) put_promotions<C>(p, targets, n, board, list);
        else put_captures<C>(PAWN, p, targets, n, board, list);
        if (board.taking_passage_yes == 1 && (square_bit[p] & S::en_passant_rank)) put_en_passant<C>(p, n, board, list);
    }
    for (Bitboard b = own[KNIGHT]; b; b &= b - 1) {
        const unsigned s = bit_scan_forward(b);
        put_captures<C>(KNIGHT, s, knight_attacks[s] & enemy, n, board, list);
    }
    const Bitboard occ = board.all_piece;
    // Every slider looks up its reach: a test of its empty-board lines
    // against the targets first would spare some lookups, but its outcome
    // is hard to predict and costs more time than the lookups it saves.
    for (Bitboard b = own[BISHOP]; b; b &= b - 1) {
        const unsigned s = bit_scan_forward(b);
        const Bitboard t = bishop_reach(s, occ) & enemy;
        if (t)
            slider_captures<C, Ray::north_east, Ray::north_west, Ray::south_west, Ray::south_east>(BISHOP, s, t, n, board,
                                                                                                    list);
    }
    for (Bitboard b = own[ROOK]; b; b &= b - 1) {
        const unsigned s = bit_scan_forward(b);
        const Bitboard t = rook_reach(s, occ) & enemy;
        if (t) slider_captures<C, Ray::north, Ray::west, Ray::south, Ray::east>(ROOK, s, t, n, board, list);
    }
    for (Bitboard b = own[QUEEN]; b; b &= b - 1) {
        const unsigned s = bit_scan_forward(b);
        const Bitboard straight = rook_reach(s, occ) & enemy;
        const Bitboard diagonal = bishop_reach(s, occ) & enemy;
        if (straight)
            slider_captures<C, Ray::north, Ray::west, Ray::south, Ray::east>(QUEEN, s, straight, n, board, list);
        if (diagonal)
            slider_captures<C, Ray::north_east, Ray::north_west, Ray::south_west, Ray::south_east>(QUEEN, s, diagonal, n,
                                                                                                    board, list);
    }
    if (own[KING]) {
        const unsigned k = bit_scan_forward(own[KING]);
        put_captures<C>(KING, k, king_attacks[k] & enemy, n, board, list);
    }
    list.capture_count = std::uint8_t(n);
    list.move_count = std::uint8_t(n);
}

// The 32-bit build's form of the quiet generator (board/movegen_words.h).
template <Colour C> inline void generate_quiet_by_words(const T_Bitboard& board, T_move_list& list);

template <Colour C> inline void generate_quiet(const T_Bitboard& board, T_move_list& list) {
    if constexpr (sizeof(void*) == 4) {
        generate_quiet_by_words<C>(board, list);
        return;
    }
    using namespace movegen_detail;
    using S = Side<C>;
    const Bitboard* own = S::own_pieces(board);
    const Bitboard empty = ~board.all_piece;
    ListCount n = list.move_count;

    if (own[KING]) {
        const unsigned k = bit_scan_forward(own[KING]);
        for (Bitboard t = king_attacks[k] & empty; t; t &= t - 1) add_quiet_move(KING, k, bit_scan_forward(t), n, list);
        put_castling<C>(k, n, board, list);
    }
    const Bitboard occ = board.all_piece;
    for (Bitboard b = own[QUEEN]; b; b &= b - 1) {
        const unsigned s = bit_scan_forward(b);
        const Bitboard straight = rook_reach(s, occ) & empty, diagonal = bishop_reach(s, occ) & empty;
        ray_quiet<Ray::north>(QUEEN, s, straight, n, list);
        ray_quiet<Ray::west>(QUEEN, s, straight, n, list);
        ray_quiet<Ray::south>(QUEEN, s, straight, n, list);
        ray_quiet<Ray::east>(QUEEN, s, straight, n, list);
        ray_quiet<Ray::north_east>(QUEEN, s, diagonal, n, list);
        ray_quiet<Ray::north_west>(QUEEN, s, diagonal, n, list);
        ray_quiet<Ray::south_west>(QUEEN, s, diagonal, n, list);
        ray_quiet<Ray::south_east>(QUEEN, s, diagonal, n, list);
    }
    for (Bitboard b = own[ROOK]; b; b &= b - 1) {
        const unsigned s = bit_scan_forward(b);
        const Bitboard to = rook_reach(s, occ) & empty;
        ray_quiet<Ray::north>(ROOK, s, to, n, list);
        ray_quiet<Ray::west>(ROOK, s, to, n, list);
        ray_quiet<Ray::south>(ROOK, s, to, n, list);
        ray_quiet<Ray::east>(ROOK, s, to, n, list);
    }
    for (Bitboard b = own[BISHOP]; b; b &= b - 1) {
        const unsigned s = bit_scan_forward(b);
        const Bitboard to = bishop_reach(s, occ) & empty;
        ray_quiet<Ray::north_east>(BISHOP, s, to, n, list);
        ray_quiet<Ray::north_west>(BISHOP, s, to, n, list);
        ray_quiet<Ray::south_west>(BISHOP, s, to, n, list);
        ray_quiet<Ray::south_east>(BISHOP, s, to, n, list);
    }
    for (Bitboard b = own[KNIGHT]; b; b &= b - 1) {
        const unsigned s = bit_scan_forward(b);
        for (Bitboard t = knight_attacks[s] & empty; t; t &= t - 1) add_quiet_move(KNIGHT, s, bit_scan_forward(t), n, list);
    }
    // Pawn by pawn, ascending, each with its steps in ascending squares:
    // the pawns are those with a single step, in the order of its square.
    // Steps onto the last rank are promotions, generated with the captures.
    const Bitboard single = S::forward(own[PAWN]) & empty & ~S::last_rank;
    const Bitboard twice = S::forward(single & S::forward(S::double_step_rank)) & empty;
    for (Bitboard b = single; b; b &= b - 1) put_pawn_steps<C>(bit_scan_forward(b), twice, n, list);
    list.move_count = std::uint8_t(n);
}

// Whether generate_quiet<C> would list move m in this position. The node
// search tries the table move and the killers before the quiet moves exist;
// this tells it which of them are in the list it would have had.
template <Colour C> inline bool is_quiet_move(const T_Bitboard& board, Move m) {
    using namespace movegen_detail;
    using S = Side<C>;
    const unsigned piece = move_piece(m), kind = move_kind(m), from = move_from(m), to = move_to(m);
    // Nothing outside the fields of piece, kind and squares: no captured
    // piece and no stray high bits.
    constexpr Move fields = make_move_word(7, 63, 63, 63, 0);
    if ((m & ~fields) || piece < PAWN || piece > KING) return false;
    const Bitboard* own = S::own_pieces(board);
    if (!(own[piece] & square_bit[from]) || (board.all_piece & square_bit[to])) return false;
    // Only the lowest king of a side moves.
    if (piece == KING && from != bit_scan_forward(own[KING])) return false;
    const Bitboard occ = board.all_piece, target = square_bit[to];
    if (kind == CASTLE_QUEEN)
        return piece == KING && int(to) == S::king_home - 2 && may_castle_queen_side<C>(board);
    if (kind == CASTLE_KING)
        return piece == KING && int(to) == S::king_home + 2 && may_castle_king_side<C>(board);
    if (kind != QUIET) return false;
    switch (piece) {
    case PAWN: return pawn_step_targets<C>(square_bit[from], ~occ) & target;
    case KNIGHT: return knight_attacks[from] & target;
    case BISHOP: return bishop_reach(from, occ) & target;
    case ROOK: return rook_reach(from, occ) & target;
    case QUEEN: return (rook_reach(from, occ) | bishop_reach(from, occ)) & target;
    default: return king_attacks[from] & target;
    }
}

// The full list of the side to move: captures first, then quiet moves.
inline void generate_all_moves(const T_Bitboard& board, T_move_list& list) {
    if (white_to_move(board)) {
        generate_captures<Colour::white>(board, list);
        generate_quiet<Colour::white>(board, list);
    } else {
        generate_captures<Colour::black>(board, list);
        generate_quiet<Colour::black>(board, list);
    }
}

#include "board/movegen_words.h"
