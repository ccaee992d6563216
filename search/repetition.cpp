#include "search/repetition.h"
#include "search/state.h"

std::uint64_t game_history[GAME_HISTORY_SIZE];
std::uint16_t game_history_count;

// Unwritten entries hold their own index, which no real key is likely to be.
void clear_game_history() {
    for (int i = 0; i < GAME_HISTORY_SIZE; ++i) game_history[i] = std::uint64_t(i);
}

void reset_game_history() {
    for (std::uint64_t& k : game_history) k = 0;
    game_history_count = 0;
}

void record_game_key(std::uint64_t key, std::uint16_t index) {
    game_history_count = index;
    game_history[index % GAME_HISTORY_SIZE] = key;
}

void start_key_history(std::uint64_t root_key) {
    for (int i = 0; i <= MAX_LINE_PLY; ++i) search_state.key_history[i] = std::uint64_t(i);
    search_state.key_history[0] = root_key;
}
