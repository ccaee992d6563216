// Move path counts of the positions in perft.epd, counted in-process with the
// engine's own generators, make, king test and unmake, the legal moves
// counted without making them, and the colour-mirror symmetry of the
// generators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/legal.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "support/board_support.h"
#include "support/paths.h"
#include "uci/position_cmd.h"
#include "uci/report.h"

namespace {

struct EpdLine {
    int number = 0;                    // 1-based line number in the file
    std::string fen;
    std::vector<std::uint64_t> counts; // counts[d - 1] = paths of depth d
};

std::vector<EpdLine> read_epd() {
    std::vector<EpdLine> lines;
    std::ifstream in(test_data("perft.epd"));
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        const std::size_t semi = text.find(';');
        if (semi == std::string::npos) continue;
        EpdLine line;
        line.number = number;
        line.fen = text.substr(0, semi);
        while (!line.fen.empty() && line.fen.back() == ' ') line.fen.pop_back();
        std::istringstream fields(text.substr(semi));
        std::string field;
        while (std::getline(fields, field, ';')) {
            std::istringstream f(field);
            std::string depth;
            std::uint64_t count = 0;
            if (f >> depth >> count) line.counts.push_back(count);
        }
        lines.push_back(line);
    }
    return lines;
}

const std::vector<EpdLine>& epd_lines() {
    static const std::vector<EpdLine> lines = read_epd();
    return lines;
}

// The deepest depth of the line whose count stays within the node budget
// (depth 1 at least).
int depth_within(const EpdLine& line, std::uint64_t budget) {
    int depth = 1;
    for (std::size_t d = 0; d < line.counts.size(); ++d)
        if (line.counts[d] <= budget) depth = int(d) + 1;
    return depth;
}

void PrintTo(const EpdLine& line, std::ostream* out) { *out << "line " << line.number << ": " << line.fen; }

std::string line_name(const testing::TestParamInfo<EpdLine>& info) {
    char name[16];
    std::snprintf(name, sizeof name, "line%02d", info.param.number);
    return name;
}

TEST(PerftData, FileHasPositionsWithCounts) {
    ASSERT_FALSE(epd_lines().empty()) << "cannot read " << test_data("perft.epd");
    for (const EpdLine& line : epd_lines()) EXPECT_FALSE(line.counts.empty()) << "line " << line.number;
}

class Perft : public testing::TestWithParam<EpdLine> {};

TEST_P(Perft, CountsMatchFile) {
    const EpdLine& line = GetParam();
    const std::uint64_t budget = sanitized_build() ? 200000 : 20000000;
    const int depth = depth_within(line, budget);
    T_Bitboard board = load_position(line.fen);
    const T_Bitboard before = board;
    EXPECT_EQ(perft(board, 1), line.counts[0]) << line.fen << " depth 1";
    EXPECT_EQ(perft(board, depth), line.counts[std::size_t(depth) - 1]) << line.fen << " depth " << depth;
    EXPECT_TRUE(board == before) << "perft left the board changed";
}

INSTANTIATE_TEST_SUITE_P(EpdFile, Perft, testing::ValuesIn(epd_lines()), line_name);

TEST(PerftDeep, StartPositionDepthSix) {
    if (sanitized_build()) GTEST_SKIP() << "too slow under the sanitizers";
    T_Bitboard board = load_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(perft(board, 6), 119060324u);
}

// ---------------------------------------------------------------------------
// Colour mirror: ranks flipped (square s -> s ^ 56), colours, castling rights
// and the side to move swapped. Every count and every generated move must
// correspond.

// The mirror with its own key, ready to search.
T_Bitboard mirrored_position(const T_Bitboard& b) {
    T_Bitboard m = mirrored_board(b);
    compute_hash_key(m);
    return m;
}

// (move, sort value) of the capture part and the moves of the quiet part,
// each sorted so that two lists compare as multisets. Quiet moves carry no
// sort value except castling.
struct Generated {
    std::vector<std::pair<Move, std::int32_t>> captures;
    std::vector<std::pair<Move, std::int32_t>> quiet;
};

Generated generate(const T_Bitboard& board, bool mirror_moves) {
    T_move_list list;
    if (white_to_move(board)) {
        generate_captures<Colour::white>(board, list);
        generate_quiet<Colour::white>(board, list);
    } else {
        generate_captures<Colour::black>(board, list);
        generate_quiet<Colour::black>(board, list);
    }
    Generated g;
    for (unsigned i = 0; i < list.move_count; ++i) {
        const Move m = mirror_moves ? mirrored_move(list.moves[i]) : list.moves[i];
        const unsigned kind = move_kind(m);
        const bool has_value = i < list.capture_count || kind == CASTLE_QUEEN || kind == CASTLE_KING;
        (i < list.capture_count ? g.captures : g.quiet).emplace_back(m, has_value ? list.sort_values[i] : 0);
    }
    std::sort(g.captures.begin(), g.captures.end());
    std::sort(g.quiet.begin(), g.quiet.end());
    return g;
}

// Walks the tree of `board` to `depth` plies, depth first in list order, and
// returns the first fault that check(position) finds ("" when none) with
// the moves that lead to it.
template <Colour C, class Check>
std::string first_fault(T_Bitboard& board, int depth, const std::string& path, const Check& check) {
    std::string fault = check(board);
    if (!fault.empty()) return fault + (path.empty() ? " at the root" : " after" + path);
    if (depth <= 1) return "";
    for_each_move<C>(board, [&](const T_move_list& list, std::uint8_t i, const T_undo&, bool legal) {
        if (legal) fault = first_fault<Side<C>::them>(board, depth - 1, path + " " + move_text(list.moves[i]), check);
        return fault.empty();
    });
    return fault;
}

template <class Check> std::string first_fault(T_Bitboard board, int depth, const Check& check) {
    return white_to_move(board) ? first_fault<Colour::white>(board, depth, "", check)
                                : first_fault<Colour::black>(board, depth, "", check);
}

// Compares, node by node, the moves of each position with those of its
// mirror image.
std::string compare_with_mirror(const T_Bitboard& board, int depth) {
    return first_fault(board, depth, [](const T_Bitboard& position) -> std::string {
        const Generated own = generate(position, true);
        const Generated other = generate(mirrored_position(position), false);
        if (own.captures != other.captures) return "captures differ";
        if (own.quiet != other.quiet) return "quiet moves differ";
        return "";
    });
}

class ColourMirror : public testing::TestWithParam<EpdLine> {};

TEST_P(ColourMirror, MirroredPositionHasTheSameCounts) {
    const EpdLine& line = GetParam();
    const int depth = depth_within(line, sanitized_build() ? 20000 : 1000000);
    T_Bitboard board = mirrored_position(load_position(line.fen));
    EXPECT_EQ(perft(board, depth), line.counts[std::size_t(depth) - 1]) << "mirror of " << line.fen << " depth " << depth;
}

TEST_P(ColourMirror, GeneratorsAgreeWithTheMirrorAlongTheTree) {
    const EpdLine& line = GetParam();
    const int depth = std::min(3, depth_within(line, sanitized_build() ? 2000 : 30000));
    EXPECT_EQ(compare_with_mirror(load_position(line.fen), depth), "") << line.fen;
}

INSTANTIATE_TEST_SUITE_P(EpdFile, ColourMirror, testing::ValuesIn(epd_lines()), line_name);

// ---------------------------------------------------------------------------
// The legal moves counted without making them, against the moves that the
// make-and-test walk keeps, at every position of a tree.

std::string compare_counts(const T_Bitboard& board, int depth) {
    return first_fault(board, depth, [](T_Bitboard& position) -> std::string {
        unsigned kept = 0;
        for_each_legal_move(position, [&](const T_move_list&, std::uint8_t) { ++kept; });
        const unsigned counted = count_legal_moves(position);
        if (counted == kept) return "";
        return "counted " + std::to_string(counted) + ", kept " + std::to_string(kept);
    });
}

class LegalCount : public testing::TestWithParam<EpdLine> {};

TEST_P(LegalCount, EveryPositionOfTheTreeCountsWhatTheWalkKeeps) {
    const EpdLine& line = GetParam();
    const int depth = depth_within(line, sanitized_build() ? 50000 : 1000000);
    EXPECT_EQ(compare_counts(load_position(line.fen), depth), "") << line.fen;
    EXPECT_EQ(compare_counts(mirrored_position(load_position(line.fen)), depth), "") << "mirror of " << line.fen;
}

INSTANTIATE_TEST_SUITE_P(EpdFile, LegalCount, testing::ValuesIn(epd_lines()), line_name);

// Small positions for the cases the count answers without making a move,
// with their counts of depths 1 to 5 as Stockfish 15.1 gives them.
struct CountCase {
    const char* what;
    const char* fen;
    std::uint64_t counts[5];
};

const CountCase count_cases[] = {
    {"bishop pinned along a rank", "4k3/8/8/8/K1B3r1/8/8/8 w - - 0 1", {5, 80, 1104, 18033, 236535}},
    {"pawn pinned along a file still steps", "4k3/4r3/8/8/8/8/4P3/4K3 w - - 0 1", {6, 93, 570, 9858, 64917}},
    {"pawn pinned on a diagonal takes the pinner", "4k3/8/8/8/8/2b5/3P4/4K3 w - - 0 1", {5, 65, 504, 7038, 51278}},
    {"pinned pawn promotes only by taking the pinner", "7q/6P1/8/8/3K4/8/8/k7 w - - 0 1",
     {12, 155, 1588, 29561, 292912}},
    {"pawn pinned along the rank does not promote", "8/KP5r/8/8/8/8/8/k7 w - - 0 1", {4, 64, 410, 6751, 62896}},
    {"double check: only the king moves", "4k3/8/8/8/8/5n2/8/r3K2R w K - 0 1", {2, 54, 819, 18458, 284179}},
    {"check by a pawn", "4k3/8/8/8/1N6/3p4/4K3/8 w - - 0 1", {9, 51, 605, 4344, 52185}},
    {"check by a knight", "4k3/8/8/8/8/3n4/1B6/4K2R w K - 0 1", {4, 52, 1199, 13495, 324625}},
    {"en passant discovers a check along the rank", "8/8/8/K2pP2r/8/8/8/7k w - d6 0 1",
     {6, 78, 528, 8288, 55203}},
    {"en passant takes the checking pawn", "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", {9, 50, 379, 2369, 17879}},
    {"en passant blocks a bishop's check", "1b2k3/8/8/2Pp4/8/6K1/8/8 w - d6 0 1", {7, 85, 547, 7350, 46871}},
    {"castling through an attacked square", "1r2k3/8/b7/8/8/8/8/R3K2R w KQ - 0 1",
     {21, 427, 10087, 203998, 5045965}},
    {"the king does not step along the checking line", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1",
     {3, 57, 327, 6116, 37147}},
};

class LegalCountCase : public testing::TestWithParam<CountCase> {};

TEST_P(LegalCountCase, CountsMatchStockfishAndTheWalk) {
    const CountCase& c = GetParam();
    const int deepest = sanitized_build() ? 3 : 5;
    for (const bool mirror : {false, true}) {
        const T_Bitboard start = mirror ? mirrored_position(load_position(c.fen)) : load_position(c.fen);
        for (int depth = 1; depth <= deepest; ++depth) {
            T_Bitboard board = start;
            EXPECT_EQ(perft(board, depth), c.counts[depth - 1])
                << c.what << (mirror ? " (mirrored)" : "") << ", depth " << depth;
        }
        EXPECT_EQ(compare_counts(start, 3), "") << c.what << (mirror ? " (mirrored)" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LegalCountCase, testing::ValuesIn(count_cases),
                         [](const testing::TestParamInfo<CountCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                                 else if (*p == ' ') name += '_';
                             return name;
                         });

}  // namespace
