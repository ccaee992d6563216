/*
 * Holds the single search state and resets it by assigning a fresh record.
 */
#include "search/state.h"

T_search_state search_state;

void reset_search_state() { search_state = T_search_state{}; }
