/*
 * Resets search memory at two levels, the wider one starting with the table reset.
 */
#include "search/memory.h"

#include "search/repetition.h"
#include "search/state.h"
#include "search/tt.h"

void reset_table_memory() {
    clear_hash_table();
    hash_age = 0;
}

void reset_search_memory() {
    reset_table_memory();
    reset_search_state();
    reset_game_history();
}
