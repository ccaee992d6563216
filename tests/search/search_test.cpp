// Search results through the protocol, on positions whose answer is known:
// mates for both colours, positions without a legal move, a draw by
// repetition of a position of the game, and "go depth 0".
#include <gtest/gtest.h>

#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/uci_session.h"

namespace {

struct Iteration {
    std::string line;
    int depth = -1;
    std::string score;  // "cp 12" or "mate 3"
    std::vector<std::string> pv;
};

struct SearchOutput {
    std::string text;
    std::vector<Iteration> iterations;  // the "info  nps" lines, in order
    std::string bestmove;
    int currmove_lines = 0;
    int info_lines = 0;  // every line beginning with "info"
};

SearchOutput parse(const std::string& text) {
    SearchOutput out;
    out.text = text;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("info", 0) == 0) ++out.info_lines;
        if (line.rfind("info currmove ", 0) == 0) ++out.currmove_lines;
        if (line.rfind("bestmove ", 0) == 0) out.bestmove = line.substr(9);
        if (line.rfind("info  nps ", 0) != 0) continue;
        Iteration it;
        it.line = line;
        std::istringstream words(line);
        std::string w;
        bool in_pv = false;
        while (words >> w) {
            if (in_pv) {
                it.pv.push_back(w);
            } else if (w == "depth") {
                words >> it.depth;
            } else if (w == "score") {
                std::string kind, value;
                words >> kind >> value;
                it.score = kind + " " + value;
            } else if (w == "pv") {
                in_pv = true;
            }
        }
        out.iterations.push_back(it);
    }
    return out;
}

// A fresh engine: "uci", then the given position line and "go" line.
SearchOutput search(const std::string& position_line, const std::string& go_line) {
    int status = -1;
    const std::string text = uci_test::run_engine("uci\n" + position_line + "\n" + go_line + "\n", &status, 600);
    EXPECT_EQ(status, 0) << text;
    return parse(text);
}

// ---------------------------------------------------------------------------
// Mates: the last iteration reports the mate in moves, and it is the first
// one that reports a mate, well before the depth limit.

struct MateCase {
    const char* name;
    const char* fen;
    int moves;             // mate in this many moves
    const char* bestmove;  // the only mating move, or "" when there are several
};

// The case by name in test listings.
void PrintTo(const MateCase& c, std::ostream* os) { *os << c.name; }

constexpr int MATE_SEARCH_LIMIT = 12;

const MateCase mate_cases[] = {
    {"WhiteBackRankMateIn1", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 1, "d1d8"},
    {"WhiteSmotheredMateIn1", "6rk/6pp/8/6N1/8/8/1Q6/K7 w - - 0 1", 1, "g5f7"},
    {"WhiteQueenSacrificeMateIn2", "r1b2k1r/ppp1bppp/8/1B1Q4/5q2/2P5/PPP2PPP/R3R1K1 w - - 1 1", 2, "d5d8"},
    {"WhiteRookLadderMateIn2", "6k1/8/8/8/8/8/R7/1R5K w - - 0 1", 2, ""},
    {"WhiteRookAndBishopMateIn3", "r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", 3, "f6a6"},
    {"WhiteRookLadderMateIn3", "8/8/8/8/k7/8/6R1/5R1K w - - 0 1", 3, ""},
    {"BlackBackRankMateIn1", "3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 1, "d8d1"},
    {"BlackSmotheredMateIn1", "k7/1q6/8/8/6n1/8/6PP/6RK b - - 0 1", 1, "g4f2"},
    {"BlackQueenSacrificeMateIn2", "r3r1k1/ppp2ppp/2p5/5Q2/1b1q4/8/PPP1BPPP/R1B2K1R b - - 1 1", 2, "d4d1"},
    {"BlackRookLadderMateIn2", "1r5k/r7/8/8/8/8/8/6K1 b - - 0 1", 2, ""},
    {"BlackRookAndBishopMateIn3", "7k/7p/8/8/4b3/5r2/5P1P/R5RK b - - 0 1", 3, "f3a3"},
    {"BlackRookLadderMateIn3", "5r1k/6r1/8/K7/8/8/8/8 b - - 0 1", 3, ""},
};

class MateSearch : public testing::TestWithParam<MateCase> {};

TEST_P(MateSearch, ReportsMateAndStopsDeepening) {
    const MateCase& c = GetParam();
    const SearchOutput out =
        search(std::string("position fen ") + c.fen, "go depth " + std::to_string(MATE_SEARCH_LIMIT));
    ASSERT_FALSE(out.iterations.empty()) << out.text;
    const Iteration& last = out.iterations.back();
    EXPECT_EQ(last.score, "mate " + std::to_string(c.moves)) << last.line;
    // The mate flag ends the deepening after the first iteration with a mate.
    for (std::size_t i = 0; i + 1 < out.iterations.size(); ++i)
        EXPECT_NE(out.iterations[i].score.rfind("mate", 0), 0u) << "a mate was reported before the last iteration:\n"
                                                                << out.text;
    EXPECT_EQ(last.depth, int(out.iterations.size())) << out.text;
    EXPECT_LT(last.depth, MATE_SEARCH_LIMIT) << out.text;
    // The line is the mate itself: the mover's moves and the replies.
    EXPECT_EQ(last.pv.size(), std::size_t(2 * c.moves - 1)) << last.line;
    ASSERT_FALSE(last.pv.empty()) << last.line;
    EXPECT_EQ(out.bestmove, last.pv.front()) << out.text;
    if (*c.bestmove) {
        EXPECT_EQ(out.bestmove, c.bestmove) << out.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, MateSearch, testing::ValuesIn(mate_cases), CaseName());

// ---------------------------------------------------------------------------
// No legal move at the root: "bestmove 0000". A stalemate scores 0 at every
// depth and runs to the limit; a mated side scores "mate 0" and the deepening
// ends after depth 1. No root move is searched, so no per-move line appears.

struct NoMoveCase {
    const char* name;
    const char* fen;
    const char* score;
    int iterations;  // with "go depth 3"
};

void PrintTo(const NoMoveCase& c, std::ostream* os) { *os << c.name; }

const NoMoveCase no_move_cases[] = {
    {"BlackStalemated", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "cp 0", 3},
    {"WhiteStalemated", "8/8/8/8/8/6k1/5q2/7K w - - 0 1", "cp 0", 3},
    {"BlackSmothered", "6rk/5Npp/8/8/8/8/1Q6/K7 b - - 0 1", "mate 0", 1},
    {"BlackMatedOnBackRank", "R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "mate 0", 1},
    {"WhiteMatedOnBackRank", "6k1/5ppp/8/8/8/8/5PPP/3r2K1 w - - 0 1", "mate 0", 1},
};

class NoLegalMove : public testing::TestWithParam<NoMoveCase> {};

TEST_P(NoLegalMove, AnswersNullMove) {
    const NoMoveCase& c = GetParam();
    const SearchOutput out = search(std::string("position fen ") + c.fen, "go depth 3");
    EXPECT_EQ(out.bestmove, "0000") << out.text;
    ASSERT_EQ(int(out.iterations.size()), c.iterations) << out.text;
    for (const Iteration& it : out.iterations) {
        EXPECT_EQ(it.score, c.score) << it.line;
        EXPECT_TRUE(it.pv.empty()) << it.line;
    }
    EXPECT_EQ(out.info_lines, c.iterations) << "only the iteration lines are printed:\n" << out.text;
}

INSTANTIATE_TEST_SUITE_P(Positions, NoLegalMove, testing::ValuesIn(no_move_cases), CaseName());

// ---------------------------------------------------------------------------
// A side a queen down that can step back into a position of the game scores
// the repetition as a draw; the same position without its history is lost.

struct RepetitionCase {
    const char* name;
    const char* with_history;  // the position reached by moves of the game
    const char* without;       // the same position as a bare FEN
    const char* repeating_move;
};

void PrintTo(const RepetitionCase& c, std::ostream* os) { *os << c.name; }

const RepetitionCase repetition_cases[] = {
    {"WhiteKnightReturns", "position fen 3qk3/8/8/8/8/8/8/4K1N1 b - - 0 1 moves d8d7 g1f3 d7d8",
     "position fen 3qk3/8/8/8/8/5N2/8/4K3 w - - 0 1", "f3g1"},
    {"BlackKnightReturns", "position fen 4k1n1/8/8/8/8/8/8/3QK3 w - - 0 1 moves d1d2 g8f6 d2d1",
     "position fen 4k3/8/5n2/8/8/8/8/3QK3 b - - 0 1", "f6g8"},
};

class GameRepetition : public testing::TestWithParam<RepetitionCase> {};

TEST_P(GameRepetition, RepeatingPositionOfGameScoresZero) {
    const RepetitionCase& c = GetParam();
    const SearchOutput drawn = search(c.with_history, "go depth 5");
    ASSERT_EQ(drawn.iterations.size(), 5u) << drawn.text;
    EXPECT_EQ(drawn.iterations.back().score, "cp 0") << drawn.text;
    EXPECT_EQ(drawn.bestmove, c.repeating_move) << drawn.text;

    const SearchOutput lost = search(c.without, "go depth 5");
    ASSERT_EQ(lost.iterations.size(), 5u) << lost.text;
    const std::string& score = lost.iterations.back().score;
    ASSERT_EQ(score.rfind("cp ", 0), 0u) << lost.text;
    EXPECT_LT(std::stoi(score.substr(3)), -500) << "without the history the queen is simply missing:\n" << lost.text;
    EXPECT_NE(lost.bestmove, c.repeating_move) << lost.text;
}

INSTANTIATE_TEST_SUITE_P(Positions, GameRepetition, testing::ValuesIn(repetition_cases), CaseName());

// ---------------------------------------------------------------------------
// "go depth 0" runs no iteration: "bestmove" with the first legal root move
// in generation order, and nothing else.

struct DepthZeroCase {
    const char* name;
    const char* position;
    const char* first_legal;
};

void PrintTo(const DepthZeroCase& c, std::ostream* os) { *os << c.name; }

const DepthZeroCase depth_zero_cases[] = {
    {"StartPosition", "position startpos", "b1a3"},
    // The king's moves come first; d1 and d2 are covered by the rook.
    {"WhiteFirstMovesIllegal", "position fen 3rk3/8/8/8/8/8/8/4K2R w K - 0 1", "e1f1"},
    {"BlackFirstMoveIllegal", "position fen 4k2r/8/8/8/8/8/8/3RK3 b k - 0 1", "e8e7"},
    {"OnlyMoveOutOfCheck", "position fen 4k3/8/8/8/8/8/3P1P2/r3K3 w - - 0 1", "e1e2"},
};

class DepthZero : public testing::TestWithParam<DepthZeroCase> {};

TEST_P(DepthZero, AnswersFirstLegalMoveWithoutSearching) {
    const DepthZeroCase& c = GetParam();
    int status = -1;
    const std::string expected = std::string("bestmove ") + c.first_legal + "\n";
    for (const char* go : {"go depth 0", "go depth 256", "go depth zero"}) {
        const std::string text = uci_test::run_engine(std::string("uci\n") + c.position + "\n" + go + "\n", &status, 600);
        const std::size_t handshake = text.find("uciok \n");
        ASSERT_NE(handshake, std::string::npos) << text;
        EXPECT_EQ(text.substr(handshake + 7), expected) << go;
        EXPECT_EQ(status, 0) << go;
    }
    // The same move is the first one a depth-1 search takes up (on a fresh
    // table, with no capture to sort, the list is in generation order).
    const SearchOutput one = search(c.position, "go depth 1");
    std::istringstream lines(one.text);
    std::string line;
    while (std::getline(lines, line) && line.rfind("info currmove ", 0) != 0) {
    }
    EXPECT_EQ(line, std::string("info currmove ") + c.first_legal + " currmovenumber 1 depth 1") << one.text;
}

INSTANTIATE_TEST_SUITE_P(Positions, DepthZero, testing::ValuesIn(depth_zero_cases), CaseName());

// After a search of another position the answer is still a move of the
// position on the board, never the earlier search's move.
TEST(DepthZeroAfterSearch, NamesMoveOfCurrentPosition) {
    int status = -1;
    const std::string text = uci_test::run_engine(
        "uci\nposition fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1\ngo depth 3\n"
        "position fen 4k2r/8/8/8/8/8/8/3RK3 b k - 0 1\ngo depth 0\n",
        &status, 600);
    const std::size_t first = text.find("bestmove d1d8\n");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.substr(first), "bestmove d1d8\nbestmove e8e7\n");
    EXPECT_EQ(status, 0);
}

}  // namespace
