// bench: searches a fixed set of positions, each to a fixed depth and each
// as a fresh session ("uci", "position", "go depth N"), and prints the nodes
// of each, the total (the search's signature) and the speed.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "search/search.h"
#include "search/state.h"
#include "tools/tool_args.h"
#include "uci/go_cmd.h"
#include "uci/loop.h"
#include "uci/position_cmd.h"

namespace {

struct BenchPosition {
    // Must be a FEN that read_playable_fen accepts: set_position prints its warning for a refused
    // one on standard output, which main has sent to /dev/null.
    const char* fen;
    // Goes through parse_go, which keeps the low 8 bits as a signed number, so it must stay within
    // 1 to 127: 130 would arrive as -126.
    int depth;
};

// Openings, middlegames with tactics, endgames; both colours to move.
constexpr BenchPosition positions[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 12},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 11},
    {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", 10},
    {"rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5", 10},
    {"r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R b KQkq - 0 5", 10},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 8},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 12},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 8},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 8},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 8},
    {"1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1", 9},
    {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 1", 9},
    {"2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - - 0 1", 8},
    {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - 0 1", 9},
    {"r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1", 8},
    {"2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w - - 0 1", 10},
    {"1nk1r1r1/pp2n1pp/4p3/q2pPp1N/b1pP1P2/B1P2R2/2P1B1PP/R2Q2K1 w - - 0 1", 8},
    {"4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - - 0 1", 11},
    {"2kr1bnr/pbpq4/2n1pp2/3p3p/3P1P1B/2N2N1Q/PPP3PP/2KR1B1R w - - 0 1", 8},
    {"3rr1k1/pp3pp1/1qn2np1/8/3p4/PP1R1P2/2P1NQPP/R1B3K1 b - - 0 1", 9},
    {"2r1nrk1/p2q1ppp/bp1p4/n1pPp3/P1P1P3/2PBB1N1/4QPPP/R4RK1 w - - 0 1", 8},
    {"r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - - 0 1", 9},
    {"r2q1rk1/4bppp/p2p4/2pP4/3pP3/3Q4/PP1B1PPP/R3R1K1 w - - 0 1", 9},
    {"rnb2r1k/pp2p2p/2pp2p1/q2P1p2/8/1Pb2NP1/PB2PPBP/R2Q1RK1 w - - 0 1", 8},
    {"2r3k1/1p2q1pp/2b1pr2/p1pp4/6Q1/1P1PP1R1/P1PN2PP/5RK1 w - - 0 1", 9},
    {"r1bqkb1r/4npp1/p1p4p/1p1pP1B1/8/1B6/PPPN1PPP/R2Q1RK1 w kq - 0 1", 9},
    {"r2q1rk1/1ppnbppp/p2p1nb1/3Pp3/2P1P1P1/2N2N1P/PPB1QP2/R1B2RK1 b - - 0 1", 8},
    {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", 16},
    {"8/8/4k3/8/2p5/8/B2P4/3K4 w - - 0 1", 14},
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 b - - 0 1", 12},
    {"8/5pk1/6p1/8/8/6P1/5PK1/8 b - - 0 1", 16},
    {"8/8/1p6/1P1k4/8/3K4/8/8 w - - 0 1", 18},
    {"r1bq1rk1/pp2nppp/4n3/3ppP2/1b1P4/3BP3/PP2N1PP/R1BQNRK1 b - - 0 1", 8},
    {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", 9},
};

constexpr const char* usage =
    "usage: bench\n"
    "Searches a fixed set of positions, each to its own depth as a fresh session, and prints\n"
    "on standard output one line per position, the node total (\"nodes N\") and the speed (\"nps N\").\n";

}  // namespace

int main(int argc, char** argv) {
    // Settled before the redirection below, since the help text goes to standard output. Only the
    // first argument is looked at: "bench x --help" is refused over "x".
    if (argc > 1) {
        if (asks_for_help(argv[1])) return show_usage(usage);
        return refuse("bench", std::string(looks_like_flag(argv[1]) ? "unknown flag: " : "unexpected argument: ") + argv[1],
                      usage);
    }
    // The engine's reports go to the void; the bench writes to the real stdout.
    std::fflush(stdout);
    // A second descriptor for the real standard output, taken before dup2 points descriptor 1
    // elsewhere; the results are written through it.
    const int out = dup(STDOUT_FILENO);
    // Opened for reading and writing because it replaces both standard output and standard input.
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDOUT_FILENO);
    // Reads of standard input now meet end of file at once, so the bench neither waits on a
    // terminal nor takes in piped text.
    dup2(null, STDIN_FILENO);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    FILE* report = fdopen(out, "w");

    std::uint64_t total = 0;
    double seconds = 0.0;
    int index = 1;
    for (const BenchPosition& p : positions) {
        // Draws the first keys again and resets the table and the search state, so a position's
        // node count does not depend on those searched before it.
        start_fresh_session();
        T_Bitboard board{};
        set_position(board, std::string("position fen ") + p.fen);
        const std::string go = "go depth " + std::to_string(p.depth);
        // The clock starts after session setup and FEN reading, so the speed covers go_command
        // alone, its line parsing included.
        const auto start = std::chrono::steady_clock::now();
        go_command(board, go.c_str());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The count is read before the next pass, whose start_fresh_session resets the search
        // memory.
        std::fprintf(report, "position %2d depth %2d nodes %llu\n", index++, p.depth,
                     static_cast<unsigned long long>(search_state.search_total_nodes));
        total += search_state.search_total_nodes;
    }
    std::fprintf(report, "nodes %llu\n", static_cast<unsigned long long>(total));
    // Total nodes over summed search time, not a mean of speeds per position: 3000000 nodes in 2.5
    // seconds give 1200000. A zero time prints 0 instead of dividing.
    std::fprintf(report, "nps %.0f\n", seconds > 0 ? double(total) / seconds : 0.0);
    // Flushes what the stream still buffers and closes `out`, which fdopen handed over to it.
    std::fclose(report);
    return 0;
}
