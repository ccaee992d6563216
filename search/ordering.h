// Killers, the current line and the principal variation.
//
// Every node that maintains a principal variation keeps a local T_PV and
// exchanges it with the published record `p_PV_best_point`: a child leaves
// its line there before returning a score that improves its parent, and the
// parent copies it at once (take_pv) and publishes its own copy on return.
#pragma once

#include <cstdint>

#include "board/move.h"
#include "search/ply.h"

struct T_PV {
    Move pv_moves[MAX_PV];
    std::int32_t score_move;
    std::uint8_t pv_length;
};

extern T_PV p_PV_best_point;
extern Move current_line[PLY_TABLE];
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

// The first killer goes to `start`, the second always to start + 1.
inline void order_killers(T_move_list& list, std::uint8_t ply, std::uint8_t start) {
    const unsigned n = list.move_count;
    for (unsigned j = start; j < n; ++j) {
        if (list.moves[j] == killer_1[ply]) {
            bring_forward(list, j, start);
            break;
        }
    }
    for (unsigned j = unsigned(start) + 1; j < n; ++j) {
        if (list.moves[j] == killer_2[ply]) {
            bring_forward(list, j, unsigned(start) + 1);
            break;
        }
    }
}

inline void enter_current_line(std::uint8_t i, std::uint8_t ply, const T_move_list& list) {
    current_line[ply] = list.moves[i];
}

// The current line of plies 0 .. ply-1 becomes the principal variation.
inline void record_line(std::int32_t score, std::uint8_t ply) {
    for (unsigned k = 0; k < ply; ++k) p_PV_best_point.pv_moves[k] = current_line[k];
    p_PV_best_point.score_move = score;
    p_PV_best_point.pv_length = ply;
}

inline void copy_pv(const T_PV& from, T_PV& to) {
    for (unsigned k = 0; k < from.pv_length; ++k) to.pv_moves[k] = from.pv_moves[k];
    to.score_move = from.score_move;
    to.pv_length = from.pv_length;
}

inline void take_pv(T_PV& local) { copy_pv(p_PV_best_point, local); }
inline void publish_pv(const T_PV& local) { copy_pv(local, p_PV_best_point); }
