#include "uci/loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/keys.h"
#include "search/interrupt.h"
#include "search/tt.h"
#include "uci/go_cmd.h"
#include "uci/position_cmd.h"

namespace {

char command_line[LINE_LIMIT];

void say(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

bool begins_with(const char* line, const char* word) { return std::strncmp(line, word, std::strlen(word)) == 0; }

void handshake() {
    say("id name Valdrik\n");
    say("id author Doruvek\n");
    say("option name Hash type spin default 1 min 1 max 1024\n");
    init_hash_keys();
    create_hash_table(1);
    clear_hash_table();
    hash_age = 0;
    say("uciok \n");
}

// A "position" or "go" before any "uci" must not search on empty keys: draw
// them (and empty the table) as "uci" would, silently.
void ensure_keys() {
    if (hash_keys_ready()) return;
    init_hash_keys();
    clear_hash_table();
    hash_age = 0;
}

}  // namespace

int command_loop(T_Bitboard& board) {
    for (;;) {
        if (read_input_line(command_line) != LineRead::ok) return 0;
        const char* line = command_line;
        if (!std::strcmp(line, "uci")) {
            handshake();
        } else if (begins_with(line, "setoption ")) {
            const std::uint16_t megabytes = parse_hash_option(line);
            if (megabytes) {
                resize_hash_table(megabytes);
                clear_hash_table();
            }
        } else if (!std::strcmp(line, "isready")) {
            say("readyok \n\n");
        } else if (begins_with(line, "position ")) {
            ensure_keys();
            set_position(board, line);
        } else if (begins_with(line, "go")) {
            ensure_keys();
            go_command(board, line);
        } else if (!std::strcmp(line, "quit")) {
            release_hash_table();
            std::exit(1);
        } else if (!std::strcmp(line, "ucinewgame")) {
            hash_age = 0;
            clear_hash_table();
        } else if (begins_with(line, "debug ") || !std::strcmp(line, "ponderhit") || !std::strcmp(line, "stop")) {
            // accepted, nothing to do
        } else {
            say("WARNING ! Unknown command\n");
        }
    }
}
