// The memory the searches keep between commands, and its resets. Every
// global a search reads before it has written it belongs here, so that one
// place says what a fresh start means.
#pragma once

#include <cstdint>

// The table's contents and its age, as "uci" and "ucinewgame" leave them.
// The table keeps its size.
void reset_table_memory();

// What every "go" starts from: no stop, fresh polls and node counts, an
// empty quiescence cache, and a key history that holds only the root.
void start_search_memory(std::uint64_t root_key);

// Everything back to how the program starts: the table memory, the search
// start, killers, current line, principal variation, null_move_enabled,
// best_root_*, the root's stop flags and the time limits. Keys, the table's
// size, the board, the game history and the reports' memory (uci/report.h)
// are not search memory and stay as they are.
void reset_search_memory();
