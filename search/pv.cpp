/*
 * Passes lines between the search state and the nodes that keep their own, copying moves each time
 * so that neither side holds a reference to the other's record.
 */
#include "search/pv.h"

#include "search/state.h"

void enter_current_line(std::uint8_t i, std::uint8_t ply, const T_move_list& list) {
    search_state.current_line[ply] = list.moves[i];
}

void record_line(std::int32_t score, std::uint8_t ply) {
    T_PV& pv = search_state.p_PV_best_point;
    // Ply 0 copies nothing and leaves an empty line.
    for (unsigned k = 0; k < ply; ++k) pv.pv_moves[k] = search_state.current_line[k];
    pv.score_move = score;
    pv.pv_length = ply;
}

void take_pv(T_PV& local) { copy_pv(search_state.p_PV_best_point, local); }
void publish_pv(const T_PV& local) { copy_pv(local, search_state.p_PV_best_point); }
