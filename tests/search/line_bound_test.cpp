// The length of a searched line is bounded: check extensions can carry a
// line arbitrarily deep, but the ply-indexed tables (key history, current
// line, killers: 104 plies; a principal variation: 101 moves) must never be
// indexed past their ends. The sanitizer build turns any such access into a
// failure.
#include <gtest/gtest.h>

#include "board/keys.h"
#include "search/placement.h"
#include "search/pv.h"
#include "search/quiescence.h"
#include "search/repetition.h"
#include "search/score.h"
#include "search/search.h"
#include "search/state.h"
#include "support/board_support.h"
#include "support/fresh_search.h"

namespace {

// Queens and rooks on an open board: almost every line is full of checks.
const char* const CHECKS = "3k4/8/8/1q5r/8/8/R6Q/3K4 w - - 0 1";

// White's quiescence search with the full window, from an outside caller:
// the kept minor placement set from the board first.
int white_quiescence(T_Bitboard& board, std::uint8_t ply, std::uint8_t pv_node) {
    start_minor_placement(board);
    return quiescence<Colour::white>(board, -SCORE_BOUND, SCORE_BOUND, ply, pv_node);
}

class LineBound : public FreshSearch {
protected:
    void SetUp() override {
        FreshSearch::SetUp();
        search_state.null_move_enabled = 1;  // as the root search sets it
    }
};

TEST_F(LineBound, NodeSearchNearTheBoundStaysInsideTheTables) {
    for (std::uint8_t ply : {96, 98, 99, 100, 101}) {
        T_Bitboard board = load_position(CHECKS);
        const T_Bitboard before = board;
        start_key_history(board.hash_key);
        for (int p = 0; p < PLY_TABLE; ++p) search_state.current_line[p] = 0;
        // A depth limit far beyond the bound: only the bound ends the line.
        const int score = node_search_entry<Colour::white>(board, -SCORE_BOUND, SCORE_BOUND, 200, ply, QUIET, 1, 0, 0);
        EXPECT_TRUE(board == before) << "ply " << int(ply);
        EXPECT_GT(score, -MATE_BASE) << "ply " << int(ply);
        EXPECT_LT(score, MATE_BASE) << "ply " << int(ply);
        EXPECT_LE(search_state.p_PV_best_point.pv_length, MAX_PV) << "ply " << int(ply);
    }
}

TEST_F(LineBound, QuiescenceAtTheBoundStandsPat) {
    // White's queen can take a loose rook on h5.
    T_Bitboard board = load_position("3k4/8/8/7r/8/8/R6Q/3K4 w - - 0 1");
    const T_Bitboard before = board;
    // At the bound nothing is generated: the answer is the static score.
    const int at_bound = white_quiescence(board, 100, 1);
    EXPECT_TRUE(board == before);
    EXPECT_EQ(search_state.p_PV_best_point.pv_length, 100);
    EXPECT_EQ(search_state.p_PV_best_point.score_move, at_bound);
    const int below = white_quiescence(board, 10, 0);
    EXPECT_TRUE(board == before);
    // Below the bound the capture is searched.
    EXPECT_GE(below, at_bound + 600);
}

}  // namespace
