// Interrupting a running search. There is one thread, and a search ends in
// one of these ways:
// - its depth limit, the 50-depth cap or a mate score (search/driver.cpp);
// - the processor-time budget, after a depth (search/driver.cpp, asking
//   search/clock.h);
// - the hard limit of processor time per depth, at an input poll;
// - the wall-clock deadline of a clock or "movetime", before a depth and
//   every few node entries (search/clock.h);
// - the node limit of "go nodes", at the first node entered once it is
//   reached (search/clock.h);
// - "stop" read by an input poll, or the end of input when nothing else
//   would end the search;
// - "quit" read by an input poll, which ends the process at once.
// The polls look at standard input once every 50001 horizon steps, and
// besides once ENTRIES_PER_POLL node entries have passed without a poll (a
// tree whose nodes nearly all end before the horizon, in the table, a
// repetition or a mate, takes few horizon steps); "isready" is answered at
// once, every other line (an overlong one too) is dropped.
// The stop itself is the flag `stop_search`: every node entered after it is
// set returns at once, and the driver starts no further depth.
#pragma once

#include <cstdint>

#include "search/state.h"

// `stop_search`, `poll_count` and `stop_at_end_of_input` (whether end of
// input ends the running search: one with neither a depth nor a time nor a
// node limit would otherwise never end) are fields of the search state.

// The answer to "isready" read by a poll: the front-end's own (the command
// loop sets it), so that it reads as at the top level.
extern void (*answer_isready)();

// The answer to "quit", from the command loop or a poll: the table released,
// the process ended at once with status 1.
[[noreturn]] void quit_engine();

bool input_waiting();

// Line input shared by the command loop and the polls. Reads straight from
// the descriptor, so no line sits in a private buffer. One carriage return
// just before the line's end ("\r\n") is dropped. A line longer than 65533
// characters is read to its end and given back as `too_long`, with an empty
// buffer; the next read starts at the line after it.
enum class LineRead { ok, end, too_long };
inline constexpr int LINE_LIMIT = 65534;  // at most 65533 characters are kept
LineRead read_input_line(char* buffer);
// True once a read has failed (end of input or a read error).
bool input_failed();
// A new stream on standard input (another session in the same process):
// nothing has failed yet.
void reset_input();

// The poll of the horizon step: input, then the hard limit.
void poll_input();

// The node entries after which a search polls even without a horizon step:
// several times the most that pass between two horizon polls in ordinary
// searches (about 135,000), so those never poll sooner, and a few tens of
// milliseconds of search in the slowest trees.
inline constexpr std::uint64_t ENTRIES_PER_POLL = std::uint64_t(1) << 20;
// The limit checks (search/clock.h) report the node entries since their last
// check, at least every ENTRY_CHECK_SPAN entries; a poll then comes once the
// entries since the last one reach ENTRIES_PER_POLL.
inline constexpr std::uint32_t ENTRY_CHECK_SPAN = 1u << 16;
void count_entries_since_poll(std::uint32_t entries);
// The entries since the last poll are the search state's `entries_since_poll`.

inline constexpr std::uint16_t POLL_INTERVAL = 50000;

inline void horizon_poll() {
    if (search_state.poll_count > POLL_INTERVAL) {
        poll_input();
        search_state.poll_count = 1;
    } else {
        ++search_state.poll_count;
    }
}
