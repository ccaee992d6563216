// The engine: a UCI program on standard input and output.
#include <cstdio>

#include "board/attacks.h"
#include "board/board.h"
#include "search/tt.h"
#include "uci/loop.h"

int main() {
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    init_slider_tables();
    static T_Bitboard bitboard{};
    // The table exists from the start, so that commands before "uci" work;
    // "uci" still creates it anew.
    create_hash_table(1);
    return command_loop(bitboard);
}
