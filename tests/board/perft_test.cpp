// Move path counts of the positions in perft.epd, counted in-process with the
// engine's own generators, make, king test and unmake, and the colour-mirror
// symmetry of the generators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/keys.h"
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

// Walks the tree of `board` and compares, node by node, the moves of each
// position with those of its mirror image. Returns the first difference.
template <Colour C> std::string compare_with_mirror(T_Bitboard& board, int depth, const std::string& path) {
    const Generated own = generate(board, true);
    const Generated other = generate(mirrored_position(board), false);
    const std::string where = path.empty() ? " at the root" : " after" + path;
    if (own.captures != other.captures) return "captures differ" + where;
    if (own.quiet != other.quiet) return "quiet moves differ" + where;
    if (depth <= 1) return "";
    std::string fault;
    for_each_move<C>(board, [&](const T_move_list& list, std::uint8_t i, const T_undo&, bool legal) {
        if (legal) fault = compare_with_mirror<Side<C>::them>(board, depth - 1, path + " " + move_text(list.moves[i]));
        return fault.empty();
    });
    return fault;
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
    T_Bitboard board = load_position(line.fen);
    const std::string fault = white_to_move(board) ? compare_with_mirror<Colour::white>(board, depth, "")
                                                     : compare_with_mirror<Colour::black>(board, depth, "");
    EXPECT_EQ(fault, "") << line.fen;
}

INSTANTIATE_TEST_SUITE_P(EpdFile, ColourMirror, testing::ValuesIn(epd_lines()), line_name);

}  // namespace
