// The command loop: read a line, recognise the command, carry it out.
#pragma once

#include "board/board.h"

// Runs until end of input (returns 0); "quit" ends the process with status 1.
int command_loop(T_Bitboard& board);
