// Walking the moves of a position, and counting move paths. The walk makes
// every pseudo-legal move, keeps it when the mover's king is not attacked,
// and takes it back. The count tests only the moves whose squares leave the
// king's safety open (board/checks.h), and one ply above the leaves counts
// the legal moves without making them (board/legal.h).
#pragma once

#include <cstdint>

#include "board/attacks.h"
#include "board/checks.h"
#include "board/legal.h"
#include "board/make_move.h"
#include "board/movegen.h"

namespace walk_detail {
struct NoCheck {
    bool operator()(const T_move_list&, std::uint8_t) const { return true; }
};
}  // namespace walk_detail

// Every pseudo-legal move of colour C, in list order: the move is made, then
// made(list, i, undo, legal) runs with it on the board (`legal`: C's king is
// not attacked), then it is taken back and taken_back(list, i) runs. Either
// returning false ends the walk, and the walk returns false. Always inlined,
// so that a walk costs what the loop written out by hand costs.
template <Colour C, class Made, class TakenBack = walk_detail::NoCheck>
[[gnu::always_inline]] inline bool for_each_move(T_Bitboard& board, Made&& made, TakenBack&& taken_back = {}) {
    T_move_list list;
    generate_captures<C>(board, list);
    generate_quiet<C>(board, list);
    T_undo undo;
    for (std::uint8_t i = 0; i < list.move_count; ++i) {
        make_move<C>(i, undo, list.moves, board);
        const bool go_on = made(list, i, undo, king_attacked<C>(board) == 0);
        unmake_move<C>(i, undo, list.moves, board);
        if (!go_on || !taken_back(list, i)) return false;
    }
    return true;
}

// The legal moves of colour C only: visit(list, i) with the move made.
template <Colour C, class Visit> inline void for_each_legal_move(T_Bitboard& board, Visit&& visit) {
    for_each_move<C>(board, [&](const T_move_list& list, std::uint8_t i, const T_undo&, bool legal) {
        if (legal) visit(list, i);
        return true;
    });
}

// The same for the side to move.
template <class Visit> inline void for_each_legal_move(T_Bitboard& board, Visit&& visit) {
    if (white_to_move(board)) for_each_legal_move<Colour::white>(board, visit);
    else for_each_legal_move<Colour::black>(board, visit);
}

template <Colour C> std::uint64_t perft(T_Bitboard& board, int depth) {
    if (depth == 1) return count_legal_moves<C>(board);
    // Only the moves whose squares leave the king's safety open are tested
    // after they are made; in check, those that cannot end it are not made.
    // Whether a move checks the opponent is never asked: that half of the
    // filter is built as for an attacked opponent, which leaves it open.
    const bool in_check = king_attacked<C>(board) != 0;
    CheckFilter<C> filter;
    build_check_filter<C>(board, in_check, true, filter);
    T_move_list list;
    generate_captures<C>(board, list);
    generate_quiet<C>(board, list);
    T_undo undo;
    std::uint64_t total = 0;
    for (std::uint8_t i = 0; i < list.move_count; ++i) {
        const Move m = list.moves[i];
        if (in_check && filter.cannot_evade(m)) continue;
        make_move<C>(i, undo, list.moves, board);
        if (!filter.may_expose(m) || king_attacked<C>(board) == 0) total += perft<Side<C>::them>(board, depth - 1);
        unmake_move<C>(i, undo, list.moves, board);
    }
    return total;
}

// The number of move paths of the given depth from the side to move.
inline std::uint64_t perft(T_Bitboard& board, int depth) {
    if (depth <= 0) return 1;
    return white_to_move(board) ? perft<Colour::white>(board, depth) : perft<Colour::black>(board, depth);
}
