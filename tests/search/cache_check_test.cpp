// The check build's comparisons of every cache answer with a recomputation:
// a search runs them all (so every search the sanitizer build's tests make
// checks the caches), and a wrong answer ends the program with a line that
// names the cache. In the other builds they are not compiled, and these
// tests are skipped.
#include <gtest/gtest.h>

#include "board/keys.h"
#include "eval/cache_check.h"
#include "eval/eval.h"
#include "search/placement.h"
#include "search/quiescence.h"
#include "search/quiescence_cache.h"
#include "search/repetition.h"
#include "search/score.h"
#include "search/search.h"
#include "search/state.h"
#include "support/board_support.h"
#include "support/fresh_search.h"

namespace {

// White's queen can take a loose rook: the quiescence search has a capture
// to search, so its score is stored.
const char* const LOOSE_ROOK = "3k4/8/8/7r/8/8/R6Q/3K4 w - - 0 1";

class CacheCheck : public FreshSearch {
protected:
    void SetUp() override {
        if (!check_caches) GTEST_SKIP() << "not a check build";
        FreshSearch::SetUp();
    }
};

using CacheCheckDeathTest = CacheCheck;

TEST_F(CacheCheck, ASearchComparesAnswersOfEveryKind) {
    const CacheCheckCounts before = cache_checks;
    // Pawns, knights and bishops on both sides, and captures to resolve.
    T_Bitboard board = load_position("r1bq1rk1/pp1nbppp/2p1pn2/3p2B1/2PP4/2NBPN2/PP3PPP/R2QK2R w KQ - 0 8");
    const T_Bitboard start = board;
    search_state.null_move_enabled = 1;
    start_key_history(board.hash_key);
    const int score = node_search_entry<Colour::white>(board, -SCORE_BOUND, SCORE_BOUND, 5, 0, QUIET, 1, 0, 0);
    EXPECT_TRUE(board == start);
    EXPECT_GT(score, -MATE_BASE);
    EXPECT_GT(cache_checks.quiescence_hits, before.quiescence_hits);
    EXPECT_GT(cache_checks.pawn_hits, before.pawn_hits);
    // Each move made and taken back is checked twice.
    EXPECT_GE(cache_checks.placements - before.placements, 2 * search_state.node_count);
}

TEST_F(CacheCheckDeathTest, AWrongQuiescenceAnswerEndsTheProgram) {
    T_Bitboard board = load_position(LOOSE_ROOK);
    start_minor_placement(board);
    const int score = cached_quiescence<Colour::white>(board, -SCORE_BOUND, SCORE_BOUND, 1);
    ASSERT_TRUE(quiescence_entry(board.hash_key).used);
    // The right answer passes; a wrong one does not.
    EXPECT_EQ(cached_quiescence<Colour::white>(board, -SCORE_BOUND, SCORE_BOUND, 1), score);
    EXPECT_DEATH(
        {
            quiescence_entry(board.hash_key).score = score + 1;
            cached_quiescence<Colour::white>(board, -SCORE_BOUND, SCORE_BOUND, 1);
        },
        "ERROR cache check: the quiescence cache gave");
}

TEST_F(CacheCheckDeathTest, AWrongPawnTableAnswerEndsTheProgram) {
    const T_Bitboard board = load_position("4k3/pp3p2/8/3P4/8/8/PP4PP/4K3 w - - 0 1");
    const int score = evaluate(board);
    EXPECT_EQ(evaluate(board), score);
    EXPECT_DEATH(
        {
            // The table's storage is not const: only its users are kept
            // from writing to it.
            auto& e = const_cast<T_pawn_entry&>(pawn_entry(board.white_piece[PAWN], board.black_piece[PAWN]));
            for (auto& t : e.black) ++t;
            evaluate(board);
        },
        "ERROR cache check: the pawn table \\(Black's terms\\) gave");
}

TEST_F(CacheCheckDeathTest, AWrongKeptPlacementEndsTheProgram) {
    // The knight can take the bishop: both placements change.
    T_Bitboard board = load_position("3k4/8/5b2/8/4N3/8/7Q/3K4 w - - 0 1");
    start_minor_placement(board);
    quiescence<Colour::white>(board, -SCORE_BOUND, SCORE_BOUND, 1, 0);
    EXPECT_DEATH(
        {
            search_state.minor_placement_now += 3;
            quiescence<Colour::white>(board, -SCORE_BOUND, SCORE_BOUND, 1, 0);
        },
        "ERROR cache check: the kept minor placement gave");
}

}  // namespace
