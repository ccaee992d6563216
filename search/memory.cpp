#include "search/memory.h"

#include "search/clock.h"
#include "search/interrupt.h"
#include "search/ordering.h"
#include "search/pv.h"
#include "search/quiescence_cache.h"
#include "search/repetition.h"
#include "search/score.h"
#include "search/search.h"
#include "search/tt.h"

void reset_table_memory() {
    clear_hash_table();
    hash_age = 0;
}

void start_search_memory(std::uint64_t root_key) {
    start_key_history(root_key);
    clear_quiescence_cache();
    poll_count = 0;
    entries_since_poll = 0;
    stop_search = 0;
    search_total_nodes = 0;
}

void reset_search_memory() {
    reset_table_memory();
    start_search_memory(0);
    for (int p = 0; p < PLY_TABLE; ++p) key_history[p] = 0;
    for (int p = 0; p < PLY_TABLE; ++p) current_line[p] = killer_1[p] = killer_2[p] = 0;
    p_PV_best_point = T_PV{};
    null_move_enabled = 0;
    best_root_from = best_root_to = 0;
    root_stopped = root_completed_any = false;
    node_count = root_move_count = 0;
    time_limit = 0.0;
    time_start = time_now = 0;
    end_search_clock();
    stop_at_end_of_input = false;
}
