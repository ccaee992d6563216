// perft DEPTH FEN... [--divide]: counts the move paths of a depth with the
// engine's own generators, make, king test and unmake.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/attacks.h"
#include "board/perft.h"
#include "uci/position_cmd.h"
#include "uci/report.h"

namespace {

template <Colour C> std::uint64_t divide(T_Bitboard& board, int depth) {
    T_move_list list;
    generate_captures<C>(board, list);
    generate_quiet<C>(board, list);
    std::uint64_t total = 0;
    T_undo undo;
    for (std::uint8_t i = 0; i < list.move_count; ++i) {
        make_move<C>(i, undo, list.moves, board);
        if (!king_attacked<C>(board)) {
            const std::uint64_t n = depth > 1 ? perft<Side<C>::them>(board, depth - 1) : 1;
            std::printf("%s: %llu\n", move_text(list.moves[i]).c_str(), static_cast<unsigned long long>(n));
            total += n;
        }
        unmake_move<C>(i, undo, list.moves, board);
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    init_slider_tables();
    if (argc < 3) {
        std::fprintf(stderr, "usage: perft DEPTH FEN [--divide]\n");
        return 2;
    }
    const int depth = std::atoi(argv[1]);
    bool split = false;
    std::string fen = "fen";
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--divide") == 0) split = true;
        else fen += std::string(" ") + argv[i];
    }
    T_Bitboard board{};
    if (!read_fen(board, fen)) {
        std::fprintf(stderr, "perft: not a position: %s\n", fen.c_str() + 4);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t total = 1;
    if (depth > 0) {
        if (!split) total = perft(board, depth);
        else if (board.colour_move == 1) total = divide<Colour::white>(board, depth);
        else total = divide<Colour::black>(board, depth);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "time %.3f s, nps %.0f\n", seconds, seconds > 0 ? double(total) / seconds : 0.0);
    std::printf("%llu\n", static_cast<unsigned long long>(total));
    return 0;
}
