// perft DEPTH FEN... [--divide]: counts the move paths of a depth with the
// engine's own generators, make, king test and unmake.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/perft.h"
#include "tools/tool_args.h"
#include "uci/position_cmd.h"
#include "uci/report.h"

namespace {

// The count below each legal root move, one line each, and their sum.
std::uint64_t divide(T_Bitboard& board, int depth) {
    std::uint64_t total = 0;
    for_each_legal_move(board, [&](const T_move_list& list, std::uint8_t i) {
        const std::uint64_t n = perft(board, depth - 1);
        std::printf("%s: %llu\n", move_text(list.moves[i]).c_str(), static_cast<unsigned long long>(n));
        total += n;
    });
    return total;
}

// Each ply of the count holds one move list (about 2 KB) on the stack; 100
// plies fit any stack, and no count that deep could ever finish.
constexpr int MAX_DEPTH = 100;

constexpr const char* usage =
    "usage: perft DEPTH FEN [--divide]\n"
    "  DEPTH     a whole number from 1 to 100\n"
    "  FEN       the position, as one quoted word or as its separate fields\n"
    "  --divide  first print each legal move with its own count\n"
    "The count is the last line of standard output; time and speed go to standard error.\n";

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (asks_for_help(argv[i])) return show_usage(usage);
    if (argc < 2) return refuse("perft", "no depth given", usage);
    int depth = 0;
    if (!read_positive_int(argv[1], depth) || depth > MAX_DEPTH)
        return refuse("perft", std::string("the depth must be a whole number from 1 to ") + std::to_string(MAX_DEPTH) +
                                   ": " + argv[1],
                      usage);
    bool split = false;
    std::string fen = "fen";
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--divide") == 0) split = true;
        else if (looks_like_flag(argv[i])) return refuse("perft", std::string("unknown flag: ") + argv[i], usage);
        else fen += std::string(" ") + argv[i];
    }
    if (fen == "fen") return refuse("perft", "no position given", usage);
    T_Bitboard board{};
    FenProblem problem;
    if (!read_playable_fen(board, fen, &problem))
        return refuse("perft", std::string("not a position (") + problem.text + "): " + fen.substr(4), usage);
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t total = split ? divide(board, depth) : perft(board, depth);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "time %.3f s, nps %.0f\n", seconds, seconds > 0 ? double(total) / seconds : 0.0);
    std::printf("%llu\n", static_cast<unsigned long long>(total));
    return 0;
}
