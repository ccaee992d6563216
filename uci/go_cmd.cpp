#include "uci/go_cmd.h"

#include <cstdlib>
#include <cstring>

#include "search/interrupt.h"
#include "search/repetition.h"
#include "search/search.h"
#include "search/tt.h"

namespace {

constexpr double HARD_LIMIT_BUDGETS = 50.0;
constexpr double BUDGET_DIVISOR = 3.0;
constexpr int MIN_MOVES_TO_GO = 4;
constexpr int MIN_MOVES_LEFT = 20;
// Wall-clock caps: with a fixed time per move, answer this much before it
// ends; with a clock, never use more than a tenth of the remaining time plus
// half the increment, and never more than half the remaining time.
constexpr double MOVETIME_MARGIN = 0.010;
constexpr double CLOCK_SHARE = 0.1;
constexpr double INCREMENT_SHARE = 0.5;
constexpr double CLOCK_CEILING = 0.5;

// Leading digits with an optional sign; anything else gives 0. Saturates
// at the range of a 32-bit int so that both builds read the same number.
std::int32_t to_integer(const char* s) {
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    std::int64_t v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + (*s - '0');
        if (v > 2147483648LL) v = 2147483648LL;
    }
    if (negative) v = -v;
    if (v > 2147483647LL) v = 2147483647LL;
    return std::int32_t(v);
}

}  // namespace

GoParameters parse_go(const char* line) {
    GoParameters p;
    char buffer[LINE_LIMIT];
    std::strncpy(buffer, line, sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
    char* save = nullptr;
    char* token = strtok_r(buffer, " ", &save);  // the command word itself
    if (!token) return p;
    while ((token = strtok_r(nullptr, " ", &save)) != nullptr) {
        const bool integer = !std::strcmp(token, "depth") || !std::strcmp(token, "movestogo");
        const bool time = !std::strcmp(token, "wtime") || !std::strcmp(token, "btime") || !std::strcmp(token, "winc") ||
                          !std::strcmp(token, "binc") || !std::strcmp(token, "movetime");
        if (!std::strcmp(token, "infinite")) {
            p.infinite = true;
        } else if (integer || time) {
            const char* value = strtok_r(nullptr, " ", &save);
            if (!value) break;  // a keyword at the end of the line keeps its default
            const std::int32_t v = to_integer(value);
            if (!std::strcmp(token, "depth")) p.depth = std::int8_t(std::uint8_t(v & 0xFF));
            else if (!std::strcmp(token, "movestogo")) p.movestogo = std::int8_t(std::uint8_t(v & 0xFF));
            else if (!std::strcmp(token, "wtime")) p.wtime = v / 1000.0;
            else if (!std::strcmp(token, "btime")) p.btime = v / 1000.0;
            else if (!std::strcmp(token, "winc")) p.winc = v / 1000.0;
            else if (!std::strcmp(token, "binc")) p.binc = v / 1000.0;
            else p.movetime = v / 1000.0;
        }
    }
    return p;
}

TimeAllocation allocate_time(std::uint8_t colour_move, std::uint16_t history_count, const GoParameters& p) {
    TimeAllocation a{50, -1.0, 0.0, false, 0.0, false};
    const double own_time = colour_move == 1 ? p.wtime : p.btime;
    const double own_inc = colour_move == 1 ? p.winc : p.binc;
    bool timed = true;
    if (p.depth != -1) {
        a.depth_limit = std::uint8_t(p.depth);
        timed = false;
    } else if (p.infinite) {
        timed = false;
        a.unbounded = true;
    } else if (p.movetime != -1.0) {
        a.search_budget = p.movetime;
        a.wall_capped = true;
        a.wall_cap = p.movetime - MOVETIME_MARGIN;
        if (a.wall_cap < p.movetime / 2) a.wall_cap = p.movetime / 2;
    } else if (p.movestogo != -1) {
        int n = p.movestogo;
        if (n < MIN_MOVES_TO_GO) n = MIN_MOVES_TO_GO;
        a.search_budget = own_inc + own_time / n;
    } else if (p.wtime != -1.0 || p.btime != -1.0) {
        int n = 80 - history_count / 2;
        if (n < MIN_MOVES_LEFT) n = MIN_MOVES_LEFT;
        a.search_budget = own_inc + own_time / n;
    } else {
        a.depth_limit = 255;
        timed = false;
        a.unbounded = true;
    }
    if (timed && a.search_budget != -1.0) a.search_budget /= BUDGET_DIVISOR;
    a.time_limit = HARD_LIMIT_BUDGETS * a.search_budget;
    if (timed && p.movetime == -1.0 && own_time >= 0.0) {
        a.wall_capped = true;
        double cap = own_time * CLOCK_SHARE + own_inc * INCREMENT_SHARE;
        if (cap > own_time * CLOCK_CEILING) cap = own_time * CLOCK_CEILING;
        a.wall_cap = cap;
    }
    return a;
}

void go_command(T_Bitboard& board, const char* line) {
    const std::int64_t started = wall_clock();
    const GoParameters p = parse_go(line);
    if (hash_age > 250) hash_age = 0;
    ++hash_age;
    const TimeAllocation a = allocate_time(board.colour_move, game_history_count, p);
    time_limit = a.time_limit;
    stop_at_end_of_input = a.unbounded;
    wall_deadline = 0;
    if (a.wall_capped) {
        const double cap = a.wall_cap > 0.0 ? a.wall_cap : 0.0;
        wall_deadline = started + std::int64_t(cap * 1000000.0);
        if (wall_deadline == 0) wall_deadline = 1;
    }
    iterative_deepening(board, a.depth_limit, a.search_budget);
    wall_deadline = 0;
    stop_at_end_of_input = false;
}
