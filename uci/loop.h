// The command loop: read a line, recognise the command, carry it out.
#pragma once

#include "board/board.h"

// Runs until end of input (returns 0); "quit" ends the process with status 1.
int command_loop(T_Bitboard& board);

// Another session in the same process (the bench, the tests): everything
// back to how the program starts, the board aside: a 1 MB table, empty, at
// age 0; a fresh search state; no game; no report yet; no "uci" seen; the
// input read afresh. The keys are the ones the first "uci" draws.
void start_fresh_session();
