// Interrupting a running search. There is one thread: the search itself
// looks at standard input and the clocks, at the horizon only, once every
// 50001 horizon steps. "stop" (and the processor-time limit) set
// `stop_search`; "quit" ends the process; "isready" is answered at once;
// every other line is dropped.
#pragma once

#include <cstdint>

extern std::uint8_t stop_search;
extern std::uint16_t poll_count;
extern double time_limit;        // seconds of processor time per iteration; <= 0: none
extern std::int64_t time_start;  // processor time, microseconds
extern std::int64_t time_now;

// A wall-clock deadline for the whole "go" (microseconds on the monotonic
// clock), or 0 for none; checked often enough that the interface's time is
// never overrun.
extern std::int64_t wall_deadline;
// Whether end of input should end the running search (a search with
// neither a depth nor a time limit would otherwise never end).
extern bool stop_at_end_of_input;

std::int64_t processor_clock();  // microseconds of processor time used
std::int64_t wall_clock();       // microseconds, monotonic
bool input_waiting();
void update_time_now();
double time_elapsed();

// Line input shared by the command loop and the polls. Reads straight from
// the descriptor, so no line sits in a private buffer. A line longer than
// 65533 characters is read to its end and given back as `too_long`, with an
// empty buffer; the next read starts at the line after it.
enum class LineRead { ok, end, too_long };
inline constexpr int LINE_LIMIT = 65534;  // at most 65533 characters are kept
LineRead read_input_line(char* buffer);
// True once a read has failed (end of input or a read error).
bool input_failed();

// The poll of the horizon step.
void poll_input();

inline constexpr std::uint16_t POLL_INTERVAL = 50000;
// Between polls the wall-clock deadline is checked every this many horizon steps.
inline constexpr std::uint16_t WALL_CHECK_INTERVAL = 1024;
extern std::uint16_t wall_check_count;

inline void horizon_poll() {
    if (poll_count > POLL_INTERVAL) {
        poll_input();
        poll_count = 1;
    } else {
        ++poll_count;
    }
    if (wall_deadline && ++wall_check_count >= WALL_CHECK_INTERVAL) {
        wall_check_count = 0;
        if (wall_clock() >= wall_deadline) stop_search = 1;
    }
}
