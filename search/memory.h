// The memory the searches keep, and its resets. What one search reads and
// writes is the search state (search/state.h), which every "go" starts
// afresh; what survives from one search to the next is listed there.
#pragma once

// The table's contents and its age, as "uci" and "ucinewgame" leave them.
// The table keeps its size.
void reset_table_memory();

// Everything the searches keep back at how the program starts: the table
// memory, the search state and the game's keys. The Zobrist keys, the
// table's size, the board and the reports' memory (uci/report.h) stay as
// they are.
void reset_search_memory();
