// "go nodes" and "go searchmoves" as the interface sees them: the node
// limit ends the search at the same node on every run, alone or with a
// depth, and "searchmoves" restricts the root to the legal moves it lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "support/paths.h"
#include "support/uci_session.h"

namespace {

using namespace uci_test;

const std::string ROOK_ENDING = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";

// The per-depth report lines: "info  nps ... depth D ... nodes N ...".
struct Depth {
    int depth;
    std::uint64_t nodes;
};

std::uint64_t number_after(const std::string& line, const std::string& word) {
    const std::size_t at = line.find(" " + word + " ");
    if (at == std::string::npos) return 0;
    return std::stoull(line.substr(at + word.size() + 2));
}

std::vector<Depth> depths(const std::string& output) {
    std::vector<Depth> out;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("info  nps ", 0) == 0) out.push_back({int(number_after(line, "depth")), number_after(line, "nodes")});
    return out;
}

std::uint64_t total_nodes(const std::vector<Depth>& ds) {
    std::uint64_t total = 0;
    for (const Depth& d : ds) total += d.nodes;
    return total;
}

// The moves of the "info currmove" lines of one depth, in order.
std::vector<std::string> currmoves(const std::string& output, int depth) {
    std::vector<std::string> out;
    std::istringstream lines(output);
    std::string line;
    const std::string tail = " depth " + std::to_string(depth);
    while (std::getline(lines, line)) {
        if (line.rfind("info currmove ", 0) != 0) continue;
        if (line.size() < tail.size() || line.compare(line.size() - tail.size(), tail.size(), tail) != 0) continue;
        out.push_back(line.substr(14, line.find(' ', 14) - 14));
    }
    return out;
}

std::string search(const std::string& fen, const std::string& go) {
    int status = -2;
    const std::string out = run_engine("uci\nposition fen " + fen + "\n" + go + "\n", &status);
    EXPECT_EQ(status, 0) << go;
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << go;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << go;
    return out;
}

// ---------------------------------------------------------------------------
// go nodes

struct NodesCase {
    const char* name;
    std::string fen;
    std::uint64_t nodes;
};

void PrintTo(const NodesCase& c, std::ostream* out) { *out << c.name; }

class NodeLimit : public testing::TestWithParam<NodesCase> {};

// The nodes of all depths together, as the reports count them, reach the
// limit and do not pass it; the answer is legal, and a second run prints the
// same (the input has long ended when the search polls, which must not cut
// it short either).
TEST_P(NodeLimit, EndsAtTheLimitTheSameOnEveryRun) {
    const NodesCase& c = GetParam();
    const std::string go = "go nodes " + std::to_string(c.nodes);
    const std::string out = search(c.fen, go);
    const std::uint64_t total = total_nodes(depths(out));
    EXPECT_LE(total, c.nodes) << out;
    EXPECT_GE(total, c.nodes - c.nodes / 10) << out;
    EXPECT_TRUE(is_legal(last_bestmove(out), c.fen)) << out;
    EXPECT_EQ(mask_nps(search(c.fen, go)), mask_nps(out));
}

INSTANTIATE_TEST_SUITE_P(Limits, NodeLimit,
                         testing::Values(NodesCase{"one_node", START_FEN, 1}, NodesCase{"start_20000", START_FEN, 20000},
                                         NodesCase{"kiwipete_300000", KIWIPETE, 300000},
                                         NodesCase{"black_50000", BLACK_TO_MOVE, 50000},
                                         NodesCase{"ending_1000000", ROOK_ENDING, 1000000}),
                         CaseName());

// With a depth as well, whichever limit comes first ends the search.
TEST(NodeLimitWithDepth, DepthFirstOrNodesFirst) {
    const std::string by_depth = search(START_FEN, "go depth 4 nodes 10000000");
    const std::vector<Depth> d1 = depths(by_depth);
    ASSERT_FALSE(d1.empty());
    EXPECT_EQ(d1.back().depth, 4);
    EXPECT_LT(total_nodes(d1), 10000000u);
    EXPECT_EQ(mask_nps(by_depth), mask_nps(search(START_FEN, "go depth 4"))) << "a limit not reached changes nothing";

    const std::string by_nodes = search(KIWIPETE, "go depth 40 nodes 30000");
    const std::vector<Depth> d2 = depths(by_nodes);
    ASSERT_FALSE(d2.empty());
    EXPECT_LT(d2.back().depth, 40);
    EXPECT_LE(total_nodes(d2), 30000u);
    EXPECT_GE(total_nodes(d2), 27000u);
}

// "nodes" without a number, or with 0 or a negative one, is no limit: the
// search runs to its depth as without the word.
TEST(NodeLimitWithDepth, NoNumberZeroOrNegativeIsNoLimit) {
    const std::string plain = mask_nps(search(START_FEN, "go depth 5"));
    for (const char* go : {"go depth 5 nodes 0", "go depth 5 nodes -100", "go depth 5 nodes", "go nodes x depth 5"})
        EXPECT_EQ(mask_nps(search(START_FEN, go)), plain) << go;
}

// Numbers too large for any limit saturate (the sanitizer build would stop
// on an overflow): a node count from 2^62 on, 2^64 + 500 and thirty digits
// included, is no limit, and the search runs to its depth as without it.
TEST(NodeLimitWithDepth, HugeNumbersSaturate) {
    const std::string plain = mask_nps(search(START_FEN, "go depth 5"));
    for (const char* go : {"go nodes 18446744073709552116 depth 5", "go nodes 99999999999999999999 depth 5",
                           "go nodes 123456789012345678901234567890 depth 5", "go nodes 4611686018427387904 depth 5",
                           "go depth 5 movestogo 999999999999999999999999999999",
                           "go depth 5 wtime 999999999999999999999999999999 btime -999999999999999999999999999999",
                           "go depth 5 winc 999999999999999999999999999999 movetime -999999999999999999999999999999"})
        EXPECT_EQ(mask_nps(search(START_FEN, go)), plain) << go;
}

// ---------------------------------------------------------------------------
// go searchmoves

// Only the listed moves are searched, in the order the root gives them
// without the word: at depth 1 (nothing in the table yet) that is the
// generator's order, captures first.
TEST(Searchmoves, SearchesOnlyTheListedMovesInTheirUsualOrder) {
    const std::string out = search(START_FEN, "go depth 5 searchmoves g1f3 e2e4 b1c3 d2d4");
    const std::vector<std::string> listed = {"g1f3", "e2e4", "b1c3", "d2d4"};
    for (int d = 1; d <= 5; ++d) {
        std::vector<std::string> moves = currmoves(out, d);
        std::sort(moves.begin(), moves.end());
        std::vector<std::string> expected = listed;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(moves, expected) << "depth " << d << "\n" << out;
    }
    const std::string best = last_bestmove(out);
    EXPECT_NE(std::find(listed.begin(), listed.end(), best), listed.end()) << best;

    const std::vector<std::string> all = currmoves(search(START_FEN, "go depth 1"), 1);
    std::vector<std::string> order;
    for (const std::string& m : all)
        if (std::find(listed.begin(), listed.end(), m) != listed.end()) order.push_back(m);
    EXPECT_EQ(currmoves(out, 1), order);
}

// The word's moves end at the next word of the table, wherever it stands.
TEST(Searchmoves, ListEndsAtTheNextKeyword) {
    const std::string a = search(KIWIPETE, "go searchmoves e2a6 d5e6 depth 4");
    const std::string b = search(KIWIPETE, "go depth 4 searchmoves e2a6 d5e6");
    EXPECT_EQ(mask_nps(a), mask_nps(b));
    std::vector<std::string> moves = currmoves(a, 4);
    std::sort(moves.begin(), moves.end());
    EXPECT_EQ(moves, (std::vector<std::string>{"d5e6", "e2a6"})) << a;
}

// A move that is not legal is skipped: here the bishop is pinned, e1e3 is
// no move, and "x" no move text.
TEST(Searchmoves, SkipsMovesThatAreNotLegal) {
    const std::string pinned = "4r1k1/8/8/8/8/8/4B3/4K3 w - - 0 1";
    const std::string out = search(pinned, "go depth 4 searchmoves e2d3 e1e3 x e1d1 e2b5");
    for (int d = 1; d <= 4; ++d) EXPECT_EQ(currmoves(out, d), std::vector<std::string>{"e1d1"}) << out;
    EXPECT_EQ(last_bestmove(out), "e1d1");
}

// A promotion is named with its letter; without it, it is no move.
TEST(Searchmoves, PromotionsByTheirLetter) {
    const std::string fen = "1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1";
    EXPECT_EQ(last_bestmove(search(fen, "go depth 3 searchmoves a7a8n")), "a7a8n");
    std::vector<std::string> moves = currmoves(search(fen, "go depth 2 searchmoves a7b8r a7a8b a7a8"), 2);
    std::sort(moves.begin(), moves.end());
    EXPECT_EQ(moves, (std::vector<std::string>{"a7a8b", "a7b8r"}));
}

// With no legal move among them, or none at all, every move is searched:
// the output is that of the same "go" without the word.
TEST(Searchmoves, NoLegalMoveListedSearchesEveryMove) {
    const std::string pinned = "4r1k1/8/8/8/8/8/4B3/4K3 w - - 0 1";
    const std::string plain = mask_nps(search(pinned, "go depth 5"));
    for (const char* go : {"go depth 5 searchmoves e2d3 e2f1", "go depth 5 searchmoves", "go searchmoves depth 5",
                           "go depth 5 searchmoves E1D1 e1d1x"})
        EXPECT_EQ(mask_nps(search(pinned, go)), plain) << go;
}

// With a node limit and a side to move of either colour the restricted
// search is the same on every run.
TEST(Searchmoves, WithANodeLimitTheSameOnEveryRun) {
    const std::string go = "go nodes 40000 searchmoves c6d4 f6e4 a7a6";
    const std::string out = search(BLACK_TO_MOVE, go);
    EXPECT_EQ(mask_nps(search(BLACK_TO_MOVE, go)), mask_nps(out));
    EXPECT_LE(total_nodes(depths(out)), 40000u);
    const std::string best = last_bestmove(out);
    EXPECT_TRUE(best == "c6d4" || best == "f6e4" || best == "a7a6") << best;
}

}  // namespace
