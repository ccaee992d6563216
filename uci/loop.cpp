#include "uci/loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/keys.h"
#include "search/interrupt.h"
#include "search/memory.h"
#include "search/tt.h"
#include "uci/go_cmd.h"
#include "uci/position_cmd.h"
#include "uci/report.h"

namespace {

char command_line[LINE_LIMIT];
bool uci_seen = false;

void say(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

bool begins_with(const char* line, const char* word) { return std::strncmp(line, word, std::strlen(word)) == 0; }

void handshake() {
    say("id name Valdrik\n");
    say("id author Doruvek\n");
    say("option name Hash type spin default 1 min 1 max 1024\n");
    // The first "uci" draws the generator's first keys, whether or not
    // ensure_keys drew them already; every later one draws the next set.
    if (uci_seen) init_hash_keys();
    else draw_first_hash_keys();
    uci_seen = true;
    create_hash_table(1);
    reset_table_memory();
    print_uciok();
}

// A "position" or "go" before any "uci" must not search on empty keys: draw
// them (and empty the table) as "uci" would, silently. They are the keys
// the first "uci" draws again.
void ensure_keys() {
    if (hash_keys_ready()) return;
    draw_first_hash_keys();
    reset_table_memory();
}

}  // namespace

void start_fresh_session() {
    draw_first_hash_keys();
    create_hash_table(1);
    reset_search_memory();
    reset_report_memory();
    reset_input();
    uci_seen = false;
}

int command_loop(T_Bitboard& board) {
    answer_isready = print_readyok;
    for (;;) {
        const LineRead read = read_input_line(command_line);
        if (read == LineRead::end) return 0;
        const char* line = command_line;
        if (read == LineRead::too_long) {
            say("WARNING ! Unknown command\n");  // an overlong line is no command
        } else if (!std::strcmp(line, "uci")) {
            handshake();
        } else if (begins_with(line, "setoption ")) {
            const std::uint16_t megabytes = parse_hash_option(line);
            if (megabytes) {
                resize_hash_table(megabytes);
                clear_hash_table();
            }
        } else if (!std::strcmp(line, "isready")) {
            print_readyok();
        } else if (begins_with(line, "position ")) {
            ensure_keys();
            set_position(board, line);
        } else if (begins_with(line, "go")) {
            ensure_keys();
            go_command(board, line);
        } else if (!std::strcmp(line, "quit")) {
            quit_engine();
        } else if (!std::strcmp(line, "ucinewgame")) {
            reset_table_memory();
        } else if (begins_with(line, "debug ") || !std::strcmp(line, "ponderhit") || !std::strcmp(line, "stop")) {
            // accepted, nothing to do
        } else {
            say("WARNING ! Unknown command\n");
        }
    }
}
