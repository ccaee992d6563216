// The 32-bit build's capture and quiet generators, which walk every set by
// its two 32-bit words, against the generators of the 64-bit build: the
// same moves, sort values and counts, entry for entry. The 64-bit and
// sanitizer test programs run both forms; in the 32-bit one
// generate_captures and generate_quiet are the word generators themselves,
// and their lists are pinned by the generator and perft tests instead.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "board/movegen.h"
#include "support/board_support.h"
#include "support/paths.h"
#include "uci/report.h"

namespace {

// Entries `first` to `last` - 1 of a list as text: each move and its sort
// value, after the counts.
std::string list_part(const T_move_list& list, unsigned first, unsigned last) {
    std::string text = std::to_string(list.capture_count) + "/" + std::to_string(list.move_count) + ":";
    for (unsigned i = first; i < last; ++i)
        text += " " + move_text(list.moves[i]) + "=" + std::to_string(list.sort_values[i]);
    return text;
}

// The captures, then the quiet moves appended to them.
template <Colour C> void expect_same_lists(const T_Bitboard& board, const std::string& where) {
    T_move_list whole{}, words{};
    generate_captures<C>(board, whole);
    generate_captures_by_words<C>(board, words);
    ASSERT_EQ(list_part(words, 0, words.capture_count), list_part(whole, 0, whole.capture_count)) << where;
    generate_quiet<C>(board, whole);
    generate_quiet_by_words<C>(board, words);
    ASSERT_EQ(list_part(words, words.capture_count, words.move_count),
              list_part(whole, whole.capture_count, whole.move_count))
        << where;
}

// Both generators on the board with the enemy's pieces narrowed as the
// quiescence search narrows them (pawns, then knights and bishops, then
// rooks taken out of the targets), each piece still blocking its lines.
template <Colour C> void expect_same_on_narrowed_targets(T_Bitboard board, const std::string& where) {
    using S = Side<C>;
    const Bitboard* enemy = S::enemy_pieces(board);
    const Bitboard drops[] = {0, enemy[PAWN], enemy[KNIGHT] | enemy[BISHOP], enemy[ROOK]};
    for (const Bitboard drop : drops) {
        S::enemy_all(board) &= ~drop;
        expect_same_lists<C>(board, where);
    }
}

TEST(WordCaptureGenerator, ListsWhatTheGeneratorListsOverThePerftTrees) {
    std::ifstream in(test_data("perft.epd"));
    ASSERT_TRUE(in) << test_data("perft.epd");
    std::string line;
    unsigned positions = 0;
    while (std::getline(in, line)) {
        const std::string fen = line.substr(0, line.find(';'));
        if (fen.find_first_not_of(' ') == std::string::npos) continue;
        T_Bitboard root = load_position(fen);
        visit_tree(root, 2, [&](const T_Bitboard& p) {
            ++positions;
            if (white_to_move(p)) expect_same_on_narrowed_targets<Colour::white>(p, fen);
            else expect_same_on_narrowed_targets<Colour::black>(p, fen);
        });
    }
    EXPECT_GT(positions, 10000u);
}

// Sets that straddle the two words: a slider with targets in both, a lone
// target in the high word, knights and a king on the fourth and fifth ranks,
// promotions and en passant of both colours; quiet moves of every piece
// across the middle of the board, pawn steps from the fourth and fifth
// ranks, castling on both wings.
TEST(WordCaptureGenerator, ListsWhatTheGeneratorListsAcrossTheWords) {
    const char* fens[] = {
        "4k3/3r4/1b3n2/8/1p1Q2b1/2n1b3/3p4/K7 w - - 0 1",
        "4k3/3r4/1b3n2/8/1p1Q2b1/2n1b3/3p4/K7 b - - 0 1",
        "3qk3/8/8/8/3R4/8/8/4K3 w - - 0 1",
        "4k3/8/8/2p1p3/3N4/2p1p3/8/4K3 w - - 0 1",
        "4k3/8/8/3np3/3pK3/8/8/8 w - - 0 1",
        "r1n1k3/1P6/8/8/8/8/1p6/R1N1K3 w - - 0 1",
        "r1n1k3/1P6/8/8/8/8/1p6/R1N1K3 b - - 0 1",
        "4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1",
        "4k3/8/8/8/pPp5/8/8/4K3 b - b3 0 1",
        "r3k2r/p6p/8/2PQ1p2/1pB1N3/8/P6P/R3K2R w KQkq - 0 1",
        "r3k2r/p6p/8/2Pq1p2/1pb1n3/8/P6P/R3K2R b KQkq - 0 1",
        "4k3/8/8/1p1R2pP/Pp1r2P1/8/8/4K3 w - - 0 1",
        "4k3/8/8/1p1R2pP/Pp1r2P1/8/8/4K3 b - - 0 1",
    };
    for (const char* fen : fens) {
        const T_Bitboard b = load_position(fen);
        if (white_to_move(b)) expect_same_on_narrowed_targets<Colour::white>(b, fen);
        else expect_same_on_narrowed_targets<Colour::black>(b, fen);
    }
}

}  // namespace
