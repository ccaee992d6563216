// The quiescence cache answers exactly what the search would: the same score
// for the same position, window and ply, and never another position's.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "eval/cache_check.h"
#include "search/placement.h"
#include "search/quiescence.h"
#include "search/quiescence_cache.h"
#include "search/score.h"
#include "search/state.h"
#include "support/board_support.h"
#include "support/fresh_search.h"
#include "support/paths.h"

namespace {

class QuiescenceCache : public FreshSearch {};

template <Colour C> int searched(T_Bitboard& board, int alpha, int beta, std::uint8_t ply) {
    start_minor_placement(board);
    return quiescence<C>(board, alpha, beta, ply, 0);
}
template <Colour C> int cached(T_Bitboard& board, int alpha, int beta, std::uint8_t ply) {
    start_minor_placement(board);
    return cached_quiescence<C>(board, alpha, beta, ply);
}

// Every window and ply, asked twice (the second time from memory), in the
// order a search might ask: a result of one window is never given for
// another, nor one of a ply for another (the line bound and the king-capture
// score depend on the ply).
template <Colour C> void expect_cached_scores(T_Bitboard& board, const std::string& fen, int& failures) {
    const int centre = searched<C>(board, -SCORE_BOUND, SCORE_BOUND, 1);
    // Neighbours share a bound, so that a cache looking at one bound only
    // would answer for the wrong window.
    const int windows[][2] = {{-SCORE_BOUND, SCORE_BOUND}, {-SCORE_BOUND, centre}, {centre - 1, centre},
                              {centre - 50, centre},        {centre - 50, centre + 50}, {centre, centre + 50},
                              {centre, centre + 1},         {centre, SCORE_BOUND},      {centre + 200, centre + 201},
                              {centre - 201, centre - 200}};
    const std::uint8_t plies[] = {1, 7, 99, 100};
    auto expect = [&](const int (&w)[2], std::uint8_t ply) {
        const T_Bitboard before = board;
        const int expected = searched<C>(board, w[0], w[1], ply);
        for (int round = 0; round < 2; ++round) {
            const int got = cached<C>(board, w[0], w[1], ply);
            if (got != expected && ++failures <= 10)
                ADD_FAILURE() << "window " << w[0] << " " << w[1] << ", ply " << int(ply) << ", round " << round
                              << ": " << got << " instead of " << expected << ", in " << fen;
        }
        if (!(board == before)) ADD_FAILURE() << "the board changed, in " << fen;
    };
    // Each window at every ply, then each ply under every window: a cache
    // that ignored the ply or one of the bounds would answer wrongly in one
    // of the two orders.
    for (const auto& w : windows)
        for (const std::uint8_t ply : plies) expect(w, ply);
    for (const std::uint8_t ply : plies)
        for (const auto& w : windows) expect(w, ply);
}

TEST_F(QuiescenceCache, AnswersAsTheSearchOverThePerftPositionsAndTheirChildren) {
    std::ifstream in(test_data("perft.epd"));
    ASSERT_TRUE(in) << test_data("perft.epd");
    std::string line;
    int failures = 0, positions = 0;
    while (std::getline(in, line)) {
        const std::string fen = line.substr(0, line.find(';'));
        if (fen.find_first_not_of(' ') == std::string::npos) continue;
        T_Bitboard root = load_position(fen);
        visit_tree(root, 1, [&](const T_Bitboard& p) {
            T_Bitboard b = p;
            compute_hash_key(b);
            ++positions;
            if (white_to_move(b)) expect_cached_scores<Colour::white>(b, fen, failures);
            else expect_cached_scores<Colour::black>(b, fen, failures);
        });
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(positions, 500);
}

// Positions that share a slot are told apart: two positions under one key
// (as a collision of keys would give them) by the occupancy, and the same
// pieces with the other side to move (given a key that only differs above
// the slot's bits) by the key.
TEST_F(QuiescenceCache, OtherPositionsAreSearched) {
    T_Bitboard loose = load_position("3k4/8/8/7r/8/8/R6Q/3K4 w - - 0 1");  // the queen takes the rook
    T_Bitboard guarded = load_position("3k4/8/6p1/7r/8/8/R6Q/3K4 w - - 0 1");
    guarded.hash_key = loose.hash_key;
    const int loose_score = searched<Colour::white>(loose, -SCORE_BOUND, SCORE_BOUND, 1);
    const int guarded_score = searched<Colour::white>(guarded, -SCORE_BOUND, SCORE_BOUND, 1);
    ASSERT_NE(loose_score, guarded_score);
    EXPECT_EQ(cached<Colour::white>(loose, -SCORE_BOUND, SCORE_BOUND, 1), loose_score);
    EXPECT_EQ(cached<Colour::white>(guarded, -SCORE_BOUND, SCORE_BOUND, 1), guarded_score);

    T_Bitboard black = load_position("3k4/8/8/7r/8/8/R6Q/3K4 b - - 0 1");  // the rook takes the queen
    const int black_score = searched<Colour::black>(black, -SCORE_BOUND, SCORE_BOUND, 1);
    ASSERT_NE(black_score, loose_score);
    black.hash_key = loose.hash_key ^ (std::uint64_t(1) << 40);
    (void)cached<Colour::white>(loose, -SCORE_BOUND, SCORE_BOUND, 1);
    EXPECT_EQ(cached<Colour::black>(black, -SCORE_BOUND, SCORE_BOUND, 1), black_score);
}

// A repeated search is answered from memory: given a position that only the
// search can tell from the first (the same key and occupancy, another piece
// on a square), the cache still gives the first position's score. That is
// the cache's one way to be wrong, a collision of key and occupancy, and
// the check build, which searches again on every hit, finds it.
TEST_F(QuiescenceCache, RepeatedSearchesAreAnsweredFromMemory) {
    T_Bitboard rook = load_position("3k4/8/8/7r/8/8/R6Q/3K4 w - - 0 1");
    T_Bitboard knight = load_position("3k4/8/8/7r/8/8/N6Q/3K4 w - - 0 1");
    knight.hash_key = rook.hash_key;
    const int rook_score = searched<Colour::white>(rook, -SCORE_BOUND, SCORE_BOUND, 3);
    ASSERT_NE(searched<Colour::white>(knight, -SCORE_BOUND, SCORE_BOUND, 3), rook_score);
    for (const int alpha : {-SCORE_BOUND, rook_score - 1, rook_score}) {
        const int beta = alpha == -SCORE_BOUND ? SCORE_BOUND : alpha + 1;
        const int first = cached<Colour::white>(rook, alpha, beta, 3);
        if constexpr (check_caches)
            EXPECT_DEATH(cached<Colour::white>(knight, alpha, beta, 3), "ERROR cache check: the quiescence cache gave")
                << "window " << alpha << " " << beta;
        else
            EXPECT_EQ(cached<Colour::white>(knight, alpha, beta, 3), first) << "window " << alpha << " " << beta;
    }
}

// A new search starts from an empty cache: it is part of the search state.
TEST_F(QuiescenceCache, EverySearchStartsEmpty) {
    T_Bitboard board = load_position("3k4/8/8/7r/8/8/R6Q/3K4 w - - 0 1");
    cached<Colour::white>(board, -SCORE_BOUND, SCORE_BOUND, 1);
    EXPECT_TRUE(quiescence_entry(board.hash_key).used);
    reset_search_state();
    for (const T_quiescence_entry& e : search_state.quiescence_cache) ASSERT_FALSE(e.used);
}

}  // namespace
