/*
 * Zeroes both killers of each ply; the picker takes 0 as none.
 */
#include "search/ordering.h"
#include "search/state.h"

// The bound is inclusive: both arrays need MAX_LINE_PLY + 1 entries.
void clear_killers() {
    for (int p = 0; p <= MAX_LINE_PLY; ++p) search_state.killer_1[p] = search_state.killer_2[p] = 0;
}
