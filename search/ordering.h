// Killers and the move order of a node.
#pragma once

#include <cstdint>

#include "board/move.h"
#include "board/movegen.h"
#include "search/ply.h"
#include "search/tt.h"

extern Move killer_1[PLY_TABLE];
extern Move killer_2[PLY_TABLE];

void clear_killers();

inline void update_killers(std::uint8_t i, const T_move_list& list, std::uint8_t ply) {
    const Move m = list.moves[i];
    if (m != killer_1[ply]) {
        killer_2[ply] = killer_1[ply];
        killer_1[ply] = m;
    }
}

// Brings the first entry from index `at` on that holds move m, if any, to `at`.
inline void bring_killer(T_move_list& list, Move m, unsigned at) {
    for (unsigned j = at; j < list.move_count; ++j) {
        if (list.moves[j] == m) {
            bring_forward(list, j, at);
            return;
        }
    }
}

// The first killer goes to `start`, the second always to start + 1.
inline void order_killers(T_move_list& list, std::uint8_t ply, std::uint8_t start) {
    bring_killer(list, killer_1[ply], start);
    bring_killer(list, killer_2[ply], unsigned(start) + 1);
}

// The move order of a node: table move, best capture, killers, other
// captures, quiet moves. The quiet moves are generated only when the move
// loop reaches them, since most nodes are cut off before; the table move and
// the killers among them are found with a validity test, placed exactly where
// the full list would have them and left out when the rest is generated.
// Without a table move the killers too wait for the loop: a leading capture
// comes first whatever they are, and a first killer that is a quiet move of
// the position comes next whatever the second is. So does the order of the
// captures after the best one.
struct DeferredQuiets {
    static constexpr unsigned placed = 256;  // `killers_at` once the killers are in the list

    Move picked[3];
    std::uint8_t picked_count;
    bool pending;         // the rest of the quiet moves is still to be generated
    unsigned killers_at;  // the list index at which the next killer is placed

    bool holds(Move m) const {
        for (unsigned j = 0; j < picked_count; ++j)
            if (picked[j] == m) return true;
        return false;
    }
};

namespace ordering_detail {

inline void append_move(T_move_list& list, Move m) {
    list.moves[list.move_count] = m;
    list.sort_values[list.move_count] = std::int32_t(move_kind(m));
    ++list.move_count;
}

// With the killers and the table move that are quiet moves of the position
// picked: appends them, or generates all the quiet moves when a second
// killer without the first must stay behind the first quiet move of the
// full list (that order needs the whole list); then brings the killers to
// `start` and the table move first.
template <Colour C>
inline void finish_killers(const T_Bitboard& board, T_move_list& list, std::uint8_t ply, std::uint8_t start,
                           Move table_move, DeferredQuiets& deferred) {
    if (list.capture_count <= start && deferred.holds(killer_2[ply]) && !deferred.holds(killer_1[ply])) {
        generate_quiet<C>(board, list);
        deferred.picked_count = 0;
        deferred.pending = false;
    } else {
        for (unsigned j = 0; j < deferred.picked_count; ++j) append_move(list, deferred.picked[j]);
    }
    order_killers(list, ply, start);
    if (table_move) bring_move_first(list, table_move);
}

}  // namespace ordering_detail

// The killers, and the table move when it is a quiet move, brought to where
// the full list would have them; `start` is the index of the first killer.
template <Colour C>
inline void place_killers(const T_Bitboard& board, T_move_list& list, std::uint8_t ply, std::uint8_t start,
                          Move table_move, DeferredQuiets& deferred) {
    deferred.killers_at = DeferredQuiets::placed;
    for (const Move m : {killer_1[ply], killer_2[ply], table_move})
        if (m && !deferred.holds(m) && is_quiet_move<C>(board, m)) deferred.picked[deferred.picked_count++] = m;
    ordering_detail::finish_killers<C>(board, list, ply, start, table_move, deferred);
}

// No table move: the first killer at `start` when it is a quiet move of the
// position (the second then waits for the next index), else both at once.
template <Colour C>
inline void place_first_killer(const T_Bitboard& board, T_move_list& list, std::uint8_t ply, std::uint8_t start,
                               DeferredQuiets& deferred) {
    const Move k1 = killer_1[ply];
    if (k1 && is_quiet_move<C>(board, k1)) {
        deferred.picked[deferred.picked_count++] = k1;
        ordering_detail::append_move(list, k1);
        // Only capture-generator moves stand before it: where order_killers
        // would find it.
        bring_forward(list, list.move_count - 1u, start);
        deferred.killers_at = start + 1u;
        return;
    }
    // The first killer is not a quiet move here: of the three, only the
    // second can be picked.
    deferred.killers_at = DeferredQuiets::placed;
    const Move k2 = killer_2[ply];
    if (k2 && is_quiet_move<C>(board, k2)) deferred.picked[deferred.picked_count++] = k2;
    ordering_detail::finish_killers<C>(board, list, ply, start, 0, deferred);
}

// The second killer at `at`, the first being in place just before it.
template <Colour C>
inline void place_second_killer(const T_Bitboard& board, T_move_list& list, std::uint8_t ply, unsigned at,
                                DeferredQuiets& deferred) {
    deferred.killers_at = DeferredQuiets::placed;
    const Move k2 = killer_2[ply];
    if (k2 && !deferred.holds(k2) && is_quiet_move<C>(board, k2)) {
        deferred.picked[deferred.picked_count++] = k2;
        ordering_detail::append_move(list, k2);
    }
    bring_killer(list, k2, at);
}

template <Colour C>
inline void order_node_moves(const T_Bitboard& board, T_move_list& list, std::uint8_t ply, std::uint64_t key,
                             DeferredQuiets& deferred) {
    generate_captures<C>(board, list);
    // The first pass of the sort brings the best capture to the front.
    capture_sort_passes(list, 0, 1);
    const std::uint8_t start = (list.capture_count != 0 && list.sort_values[0] >= 0) ? 1 : 0;
    const Move table_move = hash_move_of(key);
    deferred.picked_count = 0;
    deferred.pending = true;
    if (start == 1 && !table_move) {
        deferred.killers_at = 1;
        return;
    }
    capture_sort_passes(list, 1, list.capture_count);
    if (table_move) place_killers<C>(board, list, ply, start, table_move, deferred);
    else place_first_killer<C>(board, list, ply, 0, deferred);
}

// Appends the quiet moves that were not placed in front, in generation order.
template <Colour C> inline void add_deferred_quiets(const T_Bitboard& board, T_move_list& list, DeferredQuiets& deferred) {
    const unsigned first = list.move_count;
    generate_quiet<C>(board, list);
    deferred.pending = false;
    if (!deferred.picked_count) return;
    unsigned kept = first;
    for (unsigned j = first; j < list.move_count; ++j) {
        if (deferred.holds(list.moves[j])) continue;
        list.moves[kept] = list.moves[j];
        list.sort_values[kept] = list.sort_values[j];
        ++kept;
    }
    list.move_count = std::uint8_t(kept);
}

// The captures' order and the killers that waited for the loop to reach
// index i. Out of line: few nodes get there, and the loop around it keeps
// its registers.
template <Colour C>
[[gnu::noinline]] void place_waiting_killer(const T_Bitboard& board, T_move_list& list, std::uint8_t ply, unsigned i,
                                            DeferredQuiets& deferred) {
    // A killer picked already is the first one, in place before index i.
    if (deferred.picked_count) {
        place_second_killer<C>(board, list, ply, i, deferred);
    } else {
        capture_sort_passes(list, 1, list.capture_count);
        place_first_killer<C>(board, list, ply, std::uint8_t(i), deferred);
    }
}

// Whether the node's list has an entry i, the loop having visited the ones
// before it on the same board: places the killers or generates the rest of
// the quiet moves when the loop gets to them.
template <Colour C>
inline bool reach_node_move(const T_Bitboard& board, T_move_list& list, std::uint8_t ply, DeferredQuiets& deferred,
                            unsigned i) {
    if (i == deferred.killers_at) place_waiting_killer<C>(board, list, ply, i, deferred);
    if (i == list.move_count) {
        if (!deferred.pending) return false;
        add_deferred_quiets<C>(board, list, deferred);
        if (i == list.move_count) return false;
    }
    return true;
}
