// The "go" command: search parameters, the time budget and the search.
#pragma once

#include <cstdint>

#include "board/board.h"

struct GoParameters {
    std::int8_t depth = -1;
    double wtime = -1.0, btime = -1.0;  // seconds
    double winc = 0.0, binc = 0.0;
    std::int8_t movestogo = -1;
    double movetime = -1.0;
    bool infinite = false;
};

struct TimeAllocation {
    std::uint8_t depth_limit;
    double search_budget;  // seconds of processor time per iteration, -1.0 for none
    double time_limit;     // the hard limit per iteration (50 budgets)
    bool wall_capped;      // the interface's clock bounds the whole search
    double wall_cap;       // seconds of wall time from "go" to "bestmove"
    bool unbounded;        // neither a depth nor a time limit
};

GoParameters parse_go(const char* line);
TimeAllocation allocate_time(std::uint8_t colour_move, std::uint16_t history_count, const GoParameters& p);
void go_command(T_Bitboard& board, const char* line);
