// The principal variation: the record of a line, the current line along the
// nodes that keep one, and the published line `p_PV_best_point` that the
// searches hand upward, the reports print and "bestmove" is taken from.
//
// Every node that maintains a principal variation keeps a local T_PV and
// exchanges it with the published record: a child leaves its line there
// before returning a score that improves its parent, and the parent copies
// it at once (take_pv) and publishes its own copy on return (publish_pv).
// A line that ends at a node (repetition, mate, stand pat) is recorded from
// the current line (record_line), which holds the moves that led to it.
#pragma once

#include <cstdint>

#include "board/move.h"
#include "search/ply.h"

struct T_PV {
    Move pv_moves[MAX_PV];
    std::int32_t score_move;
    std::uint8_t pv_length;  // entries of pv_moves beyond it are stale
};

// Empties a line without touching its moves.
inline void clear_line(T_PV& line) {
    line.pv_length = 0;
    line.score_move = 0;
}

// Copies only the valid moves.
inline void copy_pv(const T_PV& from, T_PV& to) {
    for (unsigned k = 0; k < from.pv_length; ++k) to.pv_moves[k] = from.pv_moves[k];
    to.score_move = from.score_move;
    to.pv_length = from.pv_length;
}

// On the search state's `current_line` and `p_PV_best_point`:
// current_line[ply] = the move at index i of the list.
void enter_current_line(std::uint8_t i, std::uint8_t ply, const T_move_list& list);
// The current line of plies 0 .. ply-1 becomes the principal variation.
void record_line(std::int32_t score, std::uint8_t ply);
void take_pv(T_PV& local);           // the published line into a node's own copy
void publish_pv(const T_PV& local);  // a node's own copy published
