// Making and taking back a move of a move list. The routines flip single
// bits, edit the square arrays and keep the material counters; they never
// test legality. Only the keyed make touches `hash_key`: it folds the move's
// key terms in while it makes the move, so that the move is read and told
// apart by its kind once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "board/attacks.h"
#include "board/colour.h"
#include "board/keys.h"
#include "board/move.h"

// A sum over the pieces of the board that a caller keeps move by move: a
// make handed such Values returns the change of the sum, read from the move
// it makes. Values::of(colour index, piece type, square) is a piece's term,
// with the sign the sum gives it; Values::kept is false for no sum at all.
struct NoValues {
    static constexpr bool kept = false;
    static constexpr std::int32_t of(unsigned, unsigned, unsigned) { return 0; }
};

namespace make_detail {

// The record holds the side to move and the en-passant and castling bytes
// in the board's own order: one aligned 8-byte word, read and written whole.
static_assert(offsetof(T_Bitboard, colour_move) % 8 == 0 &&
              offsetof(T_Bitboard, taking_passage_yes) == offsetof(T_Bitboard, colour_move) + 1 &&
              offsetof(T_Bitboard, taking_passage_x) == offsetof(T_Bitboard, colour_move) + 2 &&
              offsetof(T_Bitboard, taking_passage_y) == offsetof(T_Bitboard, colour_move) + 3 &&
              offsetof(T_Bitboard, castling_Q) == offsetof(T_Bitboard, colour_move) + 4 &&
              offsetof(T_Bitboard, castling_K) == offsetof(T_Bitboard, colour_move) + 5 &&
              offsetof(T_Bitboard, castling_q) == offsetof(T_Bitboard, colour_move) + 6 &&
              offsetof(T_Bitboard, castling_k) == offsetof(T_Bitboard, colour_move) + 7);
static_assert(offsetof(T_undo, taking_passage_yes) == 1 && offsetof(T_undo, taking_passage_x) == 2 &&
              offsetof(T_undo, taking_passage_y) == 3 && offsetof(T_undo, castling_Q) == 4 &&
              offsetof(T_undo, castling_K) == 5 && offsetof(T_undo, castling_q) == 6 &&
              offsetof(T_undo, castling_k) == 7 && sizeof(T_undo) == 8);

inline void save_state(T_undo& undo, const T_Bitboard& b) {
    std::memcpy(&undo, &b.colour_move, sizeof(T_undo));
}
// The side to move comes back with the rest.
inline void restore_state(const T_undo& undo, T_Bitboard& b) {
    std::memcpy(&b.colour_move, &undo, sizeof(T_undo));
}

template <Colour C> inline void move_piece_of(T_Bitboard& b, unsigned type, unsigned from, unsigned to) {
    using S = Side<C>;
    const Bitboard flip = square_bit[from] | square_bit[to];
    S::own_all(b) ^= flip;
    S::own_pieces(b)[type] ^= flip;
    S::own_names(b)[to] = std::uint8_t(type);
    S::own_names(b)[from] = 0;
}

template <Colour C> inline void put_piece(T_Bitboard& b, unsigned type, unsigned sq) {
    using S = Side<C>;
    S::own_all(b) |= square_bit[sq];
    S::own_pieces(b)[type] |= square_bit[sq];
    S::own_names(b)[sq] = std::uint8_t(type);
}

template <Colour C> inline void remove_piece(T_Bitboard& b, unsigned type, unsigned sq) {
    using S = Side<C>;
    S::own_all(b) &= ~square_bit[sq];
    S::own_pieces(b)[type] &= ~square_bit[sq];
    S::own_names(b)[sq] = 0;
}



// Clears a castling right; with Keyed, returns its key term when the right
// was held (the term that the key loses with it), else 0.
template <bool Keyed> inline std::uint64_t lose_right(std::uint8_t& right, std::uint64_t term) {
    const std::uint64_t lost = Keyed && right ? term : 0;
    right = 0;
    return lost;
}

template <Colour C, bool Keyed> inline std::uint64_t lose_both_rights(T_Bitboard& b) {
    using S = Side<C>;
    return lose_right<Keyed>(S::castle_queen(b), castling_key_queen[S::index]) ^
           lose_right<Keyed>(S::castle_king(b), castling_key_king[S::index]);
}

// The mover's rights go when its king moves or a rook leaves its corner.
template <Colour C, bool Keyed> inline std::uint64_t lose_own_rights(T_Bitboard& b, unsigned piece, unsigned from) {
    using S = Side<C>;
    if (piece == KING) return lose_both_rights<C, Keyed>(b);
    if (piece == ROOK) {
        if (from == unsigned(S::rook_queen_corner))
            return lose_right<Keyed>(S::castle_queen(b), castling_key_queen[S::index]);
        if (from == unsigned(S::rook_king_corner))
            return lose_right<Keyed>(S::castle_king(b), castling_key_king[S::index]);
    }
    return 0;
}

// The opponent's right goes when the rook on its corner is captured.
template <Colour C, bool Keyed> inline std::uint64_t lose_enemy_rights(T_Bitboard& b, unsigned captured, unsigned to) {
    using S = Side<C>;
    constexpr std::uint8_t them = Side<S::them>::index;
    if (captured == ROOK) {
        if (to == unsigned(S::enemy_rook_queen_corner))
            return lose_right<Keyed>(S::enemy_castle_queen(b), castling_key_queen[them]);
        if (to == unsigned(S::enemy_rook_king_corner))
            return lose_right<Keyed>(S::enemy_castle_king(b), castling_key_king[them]);
    }
    return 0;
}

// The move's own terms go into `key` only when Keyed; the caller of a make
// without them keeps `hash_key` as it was. Returns the change of the sum of
// Values (0 for none).
template <Colour C, bool Keyed, class Values>
inline std::int32_t make(Move m, T_undo& undo, T_Bitboard& b) {
    using S = Side<C>;
    constexpr Colour O = S::them;
    const unsigned f = move_from(m), t = move_to(m), x = move_captured(m), k = move_kind(m);
    const auto& own_keys = hash_key_piece[S::index];
    const auto& enemy_keys = hash_key_piece[Side<O>::index];

    save_state(undo, b);
    std::uint64_t key = 0;
    if constexpr (Keyed) {
        key = b.hash_key ^ hash_key_colour_move;
        if (b.taking_passage_yes) key ^= en_passant_term(b.taking_passage_x, b.taking_passage_y);
    }

    b.colour_move = Side<O>::index;
    b.taking_passage_yes = 0;

    auto keys = [&key](std::uint64_t terms) {
        if constexpr (Keyed) key ^= terms;
    };
    std::int32_t change = 0;
    // The mover's piece p leaves `from`, and p_to (p or its promotion) arrives on `to`.
    auto moved = [&change](unsigned p, unsigned from, unsigned p_to, unsigned to) {
        if constexpr (Values::kept) change += Values::of(S::index, p_to, to) - Values::of(S::index, p, from);
    };
    auto taken = [&change](unsigned victim, unsigned sq) {
        if constexpr (Values::kept) change -= Values::of(Side<O>::index, victim, sq);
    };

    // The occupied squares change by these; the board's own sets were
    // written just now, so reading them back would wait for the stores.
    Bitboard flips = 0;
    switch (k) {
    case QUIET: {
        const unsigned p = move_piece(m);
        move_piece_of<C>(b, p, f, t);
        flips = square_bit[f] | square_bit[t];
        keys(own_keys[p][f] ^ own_keys[p][t]);
        moved(p, f, p, t);
        if (p == PAWN) {
            if (int(t) - int(f) == 2 * S::push) {
                const unsigned passed = unsigned(int(f) + S::push);
                b.taking_passage_yes = 1;
                b.taking_passage_x = std::uint8_t(passed % 8);
                b.taking_passage_y = std::uint8_t(passed / 8);
                keys(en_passant_term(std::uint8_t(passed % 8), std::uint8_t(passed / 8)));
            }
        } else {
            keys(lose_own_rights<C, Keyed>(b, p, f));
        }
        break;
    }
    case CAPTURE: {
        remove_piece<O>(b, x, t);
        S::enemy_material(b) = std::uint16_t(S::enemy_material(b) - material_value[x]);
        const unsigned p = move_piece(m);
        move_piece_of<C>(b, p, f, t);
        flips = square_bit[f];
        keys(own_keys[p][f] ^ own_keys[p][t] ^ enemy_keys[x][t]);
        moved(p, f, p, t);
        taken(x, t);
        keys(lose_own_rights<C, Keyed>(b, p, f) ^ lose_enemy_rights<C, Keyed>(b, x, t));
        break;
    }
    case CASTLE_QUEEN:
        move_piece_of<C>(b, KING, f, t);
        move_piece_of<C>(b, S::own_names(b)[S::rook_queen_corner], S::rook_queen_corner, S::rook_queen_to);
        flips = square_bit[f] | square_bit[t] | square_bit[S::rook_queen_corner] | square_bit[S::rook_queen_to];
        keys(own_keys[KING][f] ^ own_keys[KING][t] ^ own_keys[ROOK][S::rook_queen_corner] ^
             own_keys[ROOK][S::rook_queen_to]);
        moved(KING, f, KING, t);
        moved(ROOK, S::rook_queen_corner, ROOK, S::rook_queen_to);
        keys(lose_both_rights<C, Keyed>(b));
        break;
    case CASTLE_KING:
        move_piece_of<C>(b, KING, f, t);
        move_piece_of<C>(b, S::own_names(b)[S::rook_king_corner], S::rook_king_corner, S::rook_king_to);
        flips = square_bit[f] | square_bit[t] | square_bit[S::rook_king_corner] | square_bit[S::rook_king_to];
        keys(own_keys[KING][f] ^ own_keys[KING][t] ^ own_keys[ROOK][S::rook_king_corner] ^
             own_keys[ROOK][S::rook_king_to]);
        moved(KING, f, KING, t);
        moved(ROOK, S::rook_king_corner, ROOK, S::rook_king_to);
        keys(lose_both_rights<C, Keyed>(b));
        break;
    case EN_PASSANT: {
        move_piece_of<C>(b, PAWN, f, t);
        const unsigned victim = unsigned(int(t) - S::push);
        remove_piece<O>(b, S::enemy_names(b)[victim], victim);
        flips = square_bit[f] | square_bit[t] | square_bit[victim];
        S::enemy_material(b) = std::uint16_t(S::enemy_material(b) - material_value[PAWN]);
        keys(own_keys[PAWN][f] ^ own_keys[PAWN][t] ^ enemy_keys[x][victim]);
        moved(PAWN, f, PAWN, t);
        taken(x, victim);
        break;
    }
    case PROMOTE_KNIGHT: case PROMOTE_BISHOP: case PROMOTE_ROOK: case PROMOTE_QUEEN: {
        const unsigned np = promoted_piece(k);
        remove_piece<C>(b, PAWN, f);
        put_piece<C>(b, np, t);
        flips = square_bit[f] | square_bit[t];
        S::own_material(b) = std::uint16_t(S::own_material(b) + material_value[np] - material_value[PAWN]);
        keys(own_keys[PAWN][f] ^ own_keys[np][t]);
        moved(PAWN, f, np, t);
        break;
    }
    case CAPTURE_PROMOTE_KNIGHT: case CAPTURE_PROMOTE_BISHOP: case CAPTURE_PROMOTE_ROOK: case CAPTURE_PROMOTE_QUEEN: {
        const unsigned v = S::enemy_names(b)[t];
        remove_piece<O>(b, v, t);
        S::enemy_material(b) = std::uint16_t(S::enemy_material(b) - material_value[v]);
        const unsigned np = promoted_piece(k);
        remove_piece<C>(b, PAWN, f);
        put_piece<C>(b, np, t);
        flips = square_bit[f];
        S::own_material(b) = std::uint16_t(S::own_material(b) + material_value[np] - material_value[PAWN]);
        keys(own_keys[PAWN][f] ^ own_keys[np][t] ^ enemy_keys[x][t]);
        moved(PAWN, f, np, t);
        taken(x, t);
        keys(lose_enemy_rights<C, Keyed>(b, x, t));
        break;
    }
    default:
        break;
    }
    b.all_piece ^= flips;
    if constexpr (Keyed) b.hash_key = key;
    return change;
}

}  // namespace make_detail

// Makes entry `index` of the list; `hash_key` stays as it was. Returns the
// change of the sum of Values.
template <Colour C, class Values = NoValues>
inline std::int32_t make_move(std::uint8_t& index, T_undo& undo, const Move* moves, T_Bitboard& b) {
    return make_detail::make<C, false, Values>(moves[index], undo, b);
}

// The same, and `hash_key` becomes the key of the position after the move;
// the caller puts the old key back after the unmake.
template <Colour C, class Values = NoValues>
inline std::int32_t make_move_keyed(std::uint8_t& index, T_undo& undo, const Move* moves, T_Bitboard& b) {
    return make_detail::make<C, true, Values>(moves[index], undo, b);
}

template <Colour C> INLINE_IN_32BIT_BUILD void unmake_move(std::uint8_t& index, const T_undo& undo, const Move* moves, T_Bitboard& b) {
    using namespace make_detail;
    using S = Side<C>;
    constexpr Colour O = S::them;
    const Move m = moves[index];
    const unsigned f = move_from(m), t = move_to(m), x = move_captured(m), k = move_kind(m);

    // Every byte a make may change is restored from the record, the side to
    // move with them.
    restore_state(undo, b);

    // The occupied squares change by these; the board's own sets were
    // written just now, so reading them back would wait for the stores.
    Bitboard flips = 0;
    switch (k) {
    case QUIET:
        move_piece_of<C>(b, move_piece(m), t, f);
        flips = square_bit[f] | square_bit[t];
        break;
    case CAPTURE:
        move_piece_of<C>(b, move_piece(m), t, f);
        put_piece<O>(b, x, t);
        flips = square_bit[f];
        S::enemy_material(b) = std::uint16_t(S::enemy_material(b) + material_value[x]);
        break;
    case CASTLE_QUEEN:
        move_piece_of<C>(b, KING, t, f);
        move_piece_of<C>(b, S::own_names(b)[S::rook_queen_to], S::rook_queen_to, S::rook_queen_corner);
        flips = square_bit[f] | square_bit[t] | square_bit[S::rook_queen_corner] | square_bit[S::rook_queen_to];
        break;
    case CASTLE_KING:
        move_piece_of<C>(b, KING, t, f);
        move_piece_of<C>(b, S::own_names(b)[S::rook_king_to], S::rook_king_to, S::rook_king_corner);
        flips = square_bit[f] | square_bit[t] | square_bit[S::rook_king_corner] | square_bit[S::rook_king_to];
        break;
    case EN_PASSANT: {
        const unsigned victim = unsigned(int(t) - S::push);
        move_piece_of<C>(b, PAWN, t, f);
        put_piece<O>(b, x, victim);
        flips = square_bit[f] | square_bit[t] | square_bit[victim];
        S::enemy_material(b) = std::uint16_t(S::enemy_material(b) + material_value[PAWN]);
        break;
    }
    case PROMOTE_KNIGHT: case PROMOTE_BISHOP: case PROMOTE_ROOK: case PROMOTE_QUEEN: {
        const unsigned y = S::own_names(b)[t];
        remove_piece<C>(b, y, t);
        put_piece<C>(b, PAWN, f);
        flips = square_bit[f] | square_bit[t];
        S::own_material(b) = std::uint16_t(S::own_material(b) - (material_value[y] - material_value[PAWN]));
        break;
    }
    case CAPTURE_PROMOTE_KNIGHT: case CAPTURE_PROMOTE_BISHOP: case CAPTURE_PROMOTE_ROOK: case CAPTURE_PROMOTE_QUEEN: {
        const unsigned y = S::own_names(b)[t];
        remove_piece<C>(b, y, t);
        put_piece<C>(b, PAWN, f);
        S::own_material(b) = std::uint16_t(S::own_material(b) - (material_value[y] - material_value[PAWN]));
        put_piece<O>(b, x, t);
        flips = square_bit[f];
        S::enemy_material(b) = std::uint16_t(S::enemy_material(b) + material_value[x]);
        break;
    }
    default:
        break;
    }
    b.all_piece ^= flips;
}

// The quiescence search's make and unmake of entry `index`. Nearly every
// move there is a plain capture: that one is told apart by one test and made
// here, without the jump on the move's kind; the others (promotions and
// en-passant captures) go to the make and unmake above. Besides the key, a
// plain capture here also leaves the castling rights as they were: nothing
// below a quiescence node reads them (its generator makes no castling, its
// evaluation has no castling term), and the unmake puts the whole state
// word back. Returns the change of the sum of Values.
template <Colour C, class Values = NoValues>
[[gnu::always_inline]] inline std::int32_t make_capture_move(std::uint8_t& index, T_undo& undo, const Move* moves, T_Bitboard& b) {
    using namespace make_detail;
    using S = Side<C>;
    constexpr Colour O = S::them;
    const Move m = moves[index];
    if (move_kind(m) != CAPTURE) [[unlikely]]
        return make<C, false, Values>(m, undo, b);
    const unsigned f = move_from(m), t = move_to(m), x = move_captured(m), p = move_piece(m);
    save_state(undo, b);
    b.colour_move = Side<O>::index;
    b.taking_passage_yes = 0;
    remove_piece<O>(b, x, t);
    S::enemy_material(b) = std::uint16_t(S::enemy_material(b) - material_value[x]);
    move_piece_of<C>(b, p, f, t);
    b.all_piece ^= square_bit[f];
    if constexpr (Values::kept)
        return Values::of(S::index, p, t) - Values::of(S::index, p, f) - Values::of(Side<O>::index, x, t);
    return 0;
}

template <Colour C>
[[gnu::always_inline]] inline void unmake_capture_move(std::uint8_t& index, const T_undo& undo, const Move* moves, T_Bitboard& b) {
    using namespace make_detail;
    using S = Side<C>;
    constexpr Colour O = S::them;
    const Move m = moves[index];
    if (move_kind(m) != CAPTURE) [[unlikely]]
        return unmake_move<C>(index, undo, moves, b);
    const unsigned f = move_from(m), t = move_to(m), x = move_captured(m);
    restore_state(undo, b);
    move_piece_of<C>(b, move_piece(m), t, f);
    put_piece<O>(b, x, t);
    S::enemy_material(b) = std::uint16_t(S::enemy_material(b) + material_value[x]);
    b.all_piece ^= square_bit[f];
}

// Whether move i of the list leaves the mover's king unattacked: made,
// tested and taken back, so the board is as before.
template <Colour C> inline bool move_is_legal(T_Bitboard& b, const T_move_list& list, std::uint8_t i) {
    T_undo undo;
    make_move<C>(i, undo, list.moves, b);
    const bool legal = king_attacked<C>(b) == 0;
    unmake_move<C>(i, undo, list.moves, b);
    return legal;
}
