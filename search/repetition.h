// Repetition detection over two key tables: the keys of the game up to the
// root (filled by "position") and the keys along the line being searched.
#pragma once

#include <cstdint>

#include "search/ply.h"
#include "search/state.h"

inline constexpr int GAME_HISTORY_SIZE = 1000;

// The game's keys: kept between searches, set by "position".
extern std::uint64_t game_history[GAME_HISTORY_SIZE];
extern std::uint16_t game_history_count;
// The keys along the line, `key_history`, are a field of the search state.

void clear_game_history();
// As the program starts: no key recorded (every entry 0) and a count of 0.
void reset_game_history();
void record_game_key(std::uint64_t key, std::uint16_t index);
void start_key_history(std::uint64_t root_key);

// True when the position whose key stands at key_history[ply] repeats an
// earlier one: on the search path from ply 4 on, in the game before that.
inline bool is_repetition(std::uint8_t ply) {
    const std::uint64_t k = search_state.key_history[ply];
    if (ply >= 4) {
        for (int i = int(ply) - 4; i >= 0; i -= 2)
            if (search_state.key_history[i] == k) return true;
        return false;
    }
    const int s = int(game_history_count) + ply;
    if (s < 4) return false;
    for (int i = s - 4; i >= 0; i -= 2)
        if (game_history[i] == k) return true;
    return false;
}
