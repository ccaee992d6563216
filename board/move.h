// The move word and the move list.
//
// Move word, unsigned 32 bits:
//   bits  0-5   captured piece type (0 when nothing is captured)
//   bits  6-11  move kind (see MoveKind)
//   bits 12-17  from-square
//   bits 18-23  to-square
//   bits 24-26  moving piece type (1 for every promotion)
// No real move is 0, since every kind is at least 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "board/board.h"
#include "board/colour.h"

using Move = std::uint32_t;

enum MoveKind : std::uint8_t {
    QUIET = 1,
    CAPTURE = 2,
    CASTLE_QUEEN = 3,
    CASTLE_KING = 4,
    EN_PASSANT = 5,
    PROMOTE_KNIGHT = 12, PROMOTE_BISHOP = 13, PROMOTE_ROOK = 14, PROMOTE_QUEEN = 15,
    CAPTURE_PROMOTE_KNIGHT = 22, CAPTURE_PROMOTE_BISHOP = 23,
    CAPTURE_PROMOTE_ROOK = 24, CAPTURE_PROMOTE_QUEEN = 25,
};

// A promotion's kind holds the new piece type: 10 more for a step, 20 more
// for a capture.
constexpr bool is_step_promotion(unsigned kind) { return kind >= PROMOTE_KNIGHT && kind <= PROMOTE_QUEEN; }
constexpr bool is_capture_promotion(unsigned kind) {
    return kind >= CAPTURE_PROMOTE_KNIGHT && kind <= CAPTURE_PROMOTE_QUEEN;
}
constexpr bool is_promotion(unsigned kind) { return is_step_promotion(kind) || is_capture_promotion(kind); }
// The piece type a promotion of this kind puts on the board.
constexpr unsigned promoted_piece(unsigned kind) {
    constexpr unsigned step = unsigned(PROMOTE_KNIGHT) - unsigned(KNIGHT);
    constexpr unsigned capture = unsigned(CAPTURE_PROMOTE_KNIGHT) - unsigned(KNIGHT);
    return kind - (is_capture_promotion(kind) ? capture : step);
}
static_assert(promoted_piece(PROMOTE_KNIGHT) == KNIGHT && promoted_piece(PROMOTE_QUEEN) == QUEEN);
static_assert(promoted_piece(CAPTURE_PROMOTE_BISHOP) == BISHOP && promoted_piece(CAPTURE_PROMOTE_ROOK) == ROOK);

constexpr Move make_move_word(unsigned piece, unsigned kind, unsigned from, unsigned to, unsigned captured) {
    return Move(captured | kind << 6 | from << 12 | to << 18 | piece << 24);
}
constexpr unsigned move_captured(Move m) { return m & 63; }
constexpr unsigned move_kind(Move m) { return (m >> 6) & 63; }
constexpr unsigned move_from(Move m) { return (m >> 12) & 63; }
constexpr unsigned move_to(Move m) { return (m >> 18) & 63; }
constexpr unsigned move_piece(Move m) { return (m >> 24) & 7; }

static_assert(make_move_word(2, QUIET, 6, 21, 0) == 0x2546040);
static_assert(make_move_word(1, CAPTURE, 28, 35, 2) == 0x18DC082);
static_assert(move_to(0x2546040) == 21 && move_from(0x2546040) == 6 && move_piece(0x2546040) == 2);

struct T_move_list {
    Move moves[256];
    std::int32_t sort_values[256];
    std::uint8_t capture_count;
    std::uint8_t move_count;
};

// The generators' count of their entries: a machine word where that spares
// widening it for every index, a byte where registers are scarce.
using ListCount = std::conditional_t<sizeof(void*) == 8, std::size_t, std::uint8_t>;

// Append operations: write entry `count`, then advance the counter.
inline void add_quiet_move(unsigned piece, unsigned from, unsigned to, ListCount& count, T_move_list& list) {
    list.moves[count] = from << 12 | 1u << 6 | to << 18 | piece << 24;
    ++count;
}

inline void add_move(unsigned piece, unsigned kind, unsigned from, unsigned to, unsigned captured, ListCount& count,
                     T_move_list& list) {
    list.sort_values[count] = std::int32_t(kind);
    list.moves[count] = make_move_word(piece, kind, from, to, captured);
    ++count;
}

// A capture by colour C: the victim is read from the board, and the sort
// value prefers the most valuable victim, then the least valuable attacker.
template <Colour C>
inline void add_capture(unsigned piece, unsigned from, unsigned to, ListCount& count, const T_Bitboard& board,
                        T_move_list& list) {
    const unsigned v = Side<C>::enemy_names(board)[to];
    list.sort_values[count] = std::int32_t(10 * v) - std::int32_t(piece);
    // The part that depends on the piece alone first: a generator's loop
    // over one piece's targets keeps it in a register.
    list.moves[count] = make_move_word(piece, CAPTURE, from, 0, 0) | to << 18 | v;
    ++count;
}

// Passes `first` to `last` - 1 of the exchange sort below: pass i brings
// entry i its final move, and touches no entry before it.
inline void capture_sort_passes(T_move_list& list, unsigned first, unsigned last) {
    const std::uint8_t n = list.capture_count;
    for (std::uint8_t i = std::uint8_t(first); i < last; ++i) {
        for (std::uint8_t j = std::uint8_t(i + 1); j < n; ++j) {
            if (list.sort_values[i] < list.sort_values[j]) {
                Move m = list.moves[i];
                list.moves[i] = list.moves[j];
                list.moves[j] = m;
                std::int32_t v = list.sort_values[i];
                list.sort_values[i] = list.sort_values[j];
                list.sort_values[j] = v;
            }
        }
    }
}

// Orders entries 0 .. capture_count-1 by descending sort value with the
// exchange sort whose tie order the searches depend on.
inline void sort_captures(T_move_list& list) { capture_sort_passes(list, 0, list.capture_count); }

// Moves entry j to index `to` (j >= to); the entries between shift up by one
// and every sort value travels with its move.
inline void bring_forward(T_move_list& list, unsigned j, unsigned to) {
    const Move m = list.moves[j];
    const std::int32_t v = list.sort_values[j];
    for (unsigned k = j; k > to; --k) {
        list.moves[k] = list.moves[k - 1];
        list.sort_values[k] = list.sort_values[k - 1];
    }
    list.moves[to] = m;
    list.sort_values[to] = v;
}

// Brings move m, if the list holds it, to index 0.
inline void bring_move_first(T_move_list& list, Move m) {
    for (unsigned i = 0; i < list.move_count; ++i) {
        if (list.moves[i] == m) {
            bring_forward(list, i, 0);
            return;
        }
    }
}
