#include "search/interrupt.h"

#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "search/clock.h"
#include "search/state.h"
#include "search/tt.h"

void (*answer_isready)() = nullptr;

namespace {
// The input's state, kept between searches: once a read has failed, every
// later one reads nothing at once.
bool failed = false;
char poll_line[LINE_LIMIT];
}  // namespace

bool input_waiting() {
    if (failed) return true;  // a failed stream always reads at once (nothing)
    fd_set set;
    FD_ZERO(&set);
    FD_SET(STDIN_FILENO, &set);
    timeval timeout{0, 0};
    select(STDIN_FILENO + 1, &set, nullptr, nullptr, &timeout);
    return FD_ISSET(STDIN_FILENO, &set);
}

bool input_failed() { return failed; }

void reset_input() { failed = false; }

namespace {

// Reads up to and including the next newline, keeping nothing.
void skip_rest_of_line() {
    for (;;) {
        char c;
        const ssize_t r = read(STDIN_FILENO, &c, 1);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) failed = true;
        if (r <= 0 || c == '\n') return;
    }
}

// The line does not fit: the rest of it is read and dropped, and the
// reading goes on with the next line.
LineRead drop_overlong_line(char* buffer) {
    buffer[0] = '\0';
    skip_rest_of_line();
    return LineRead::too_long;
}

}  // namespace

LineRead read_input_line(char* buffer) {
    buffer[0] = '\0';
    if (failed) return LineRead::end;
    int n = 0;
    // A carriage return is held back until the next character shows whether
    // it ends the line ("\r\n", or "\r" at the end of input): an interface
    // that writes its lines the DOS way means the same commands.
    bool held_return = false;
    for (;;) {
        char c;
        const ssize_t r = read(STDIN_FILENO, &c, 1);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            failed = true;
            buffer[0] = '\0';
            return LineRead::end;
        }
        if (r == 0) {
            buffer[n] = '\0';
            if (n == 0 && !held_return) {
                failed = true;
                return LineRead::end;
            }
            return LineRead::ok;  // a last line without its newline
        }
        if (c == '\n') break;
        if (held_return) {
            // Not the line's end after all: the return is part of the line.
            if (n == LINE_LIMIT - 1) return drop_overlong_line(buffer);
            buffer[n++] = '\r';
            held_return = false;
        }
        if (c == '\r') {
            held_return = true;
            continue;
        }
        if (n == LINE_LIMIT - 1) return drop_overlong_line(buffer);
        buffer[n++] = c;
    }
    buffer[n] = '\0';
    return LineRead::ok;
}

void count_entries_since_poll(std::uint32_t entries) {
    // A poll in between (which one of the entries took) starts the count
    // again; the entries before it are not told apart from those after.
    if (search_state.polls != search_state.polls_seen) {
        search_state.polls_seen = search_state.polls;
        search_state.entries_since_poll = 0;
        return;
    }
    search_state.entries_since_poll += entries;
    if (search_state.entries_since_poll >= ENTRIES_PER_POLL) poll_input();
}

void quit_engine() {
    release_hash_table();
    std::exit(1);
}

void poll_input() {
    ++search_state.polls;
    if (input_waiting()) {
        const LineRead r = read_input_line(poll_line);
        if (r == LineRead::end) {
            if (search_state.stop_at_end_of_input) search_state.stop_search = 1;
        } else if (r == LineRead::too_long) {
            // dropped like any line that is not "stop" or "quit"
        } else if (std::strcmp(poll_line, "quit") == 0) {
            quit_engine();
        } else if (std::strcmp(poll_line, "stop") == 0) {
            search_state.stop_search = 1;
        } else if (std::strcmp(poll_line, "isready") == 0) {
            if (answer_isready) answer_isready();
        }
    }
    update_time_now();
    check_hard_limit();
}
