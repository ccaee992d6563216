// The engine: a UCI program on standard input and output.
#include <cstdio>

#include "board/board.h"
#include "search/tt.h"
#include "uci/arguments.h"
#include "uci/loop.h"

int main(int argc, char** argv) {
    const StartRequest start = read_arguments(argc, argv);
    const char* program = argc > 0 ? argv[0] : nullptr;
    switch (start.action) {
    case StartRequest::Action::version:
        std::fputs("Valdrik " ENGINE_VERSION "\n", stdout);
        return 0;
    case StartRequest::Action::help:
        std::fputs(usage_text(program).c_str(), stdout);
        return 0;
    case StartRequest::Action::refuse:
        std::fprintf(stderr, "%s: unknown argument \"%s\" (--help lists the arguments)\n",
                     usage_name(program).c_str(), start.refused.c_str());
        return 2;
    case StartRequest::Action::run:
        break;
    }
    output_dialect = start.dialect;

    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    static T_Bitboard bitboard{};
    // The table exists from the start, so that commands before "uci" work;
    // "uci" still creates it anew.
    create_hash_table(1);
#ifdef __AFL_HAVE_MANUAL_CONTROL
    // Under the coverage-guided fuzzer (scripts/fuzz.sh) every run starts
    // here, from a copy of the process with its tables already set up.
    __AFL_INIT();
#endif
    return command_loop(bitboard);
}
