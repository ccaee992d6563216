// Whole-program signatures: the reference sessions, the agreement of the
// 64-bit and 32-bit engines, and the node total of the bench.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "support/case_name.h"
#include "support/file_session.h"
#include "support/paths.h"
#include "support/uci_session.h"

namespace {

using uci_test::mask_nps;

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Names the first line where two outputs part, with both versions.
std::string first_difference(const std::string& expected, const std::string& got) {
    const std::vector<std::string> a = split_lines(expected), b = split_lines(got);
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return "line " + std::to_string(i + 1) + "\n  expected: [" + a[i] + "]\n  got:      [" + b[i] + "]";
    }
    if (a.size() != b.size())
        return "expected " + std::to_string(a.size()) + " lines, got " + std::to_string(b.size());
    return "outputs differ only in line ends";
}

// ---------------------------------------------------------------------------
// The reference sessions, each fed whole from its file.

std::vector<std::string> golden_sessions() {
    // Under the sanitizers the engine is slow: the start position, Black to
    // move after 1. e4 (en passant square set) and the mate in one stand for
    // the rest.
    if (sanitized_build()) return {"01", "20", "35"};
    return session_names("golden");
}

class GoldenSession : public testing::TestWithParam<std::string> {};

TEST_P(GoldenSession, OutputMatchesReference) {
    const std::string input = test_data("golden/" + GetParam() + ".in");
    const std::string expected = read_file(test_data("golden/" + GetParam() + ".out"));
    ASSERT_FALSE(expected.empty()) << "no reference output for session " << GetParam();
    int status = -1;
    const std::string got = mask_nps(run_with_file_input(engine_binary, input, &status));
    EXPECT_EQ(status, 0) << "the engine ends at end of input with status 0";
    EXPECT_TRUE(got == expected) << "session " << GetParam() << " differs at " << first_difference(expected, got);
}

INSTANTIATE_TEST_SUITE_P(Reference, GoldenSession, testing::ValuesIn(golden_sessions()),
                         [](const testing::TestParamInfo<std::string>& info) { return "Session" + info.param; });

TEST(GoldenMask, ReplacesEveryNpsFigureAndNothingElse) {
    EXPECT_EQ(mask_nps("info  nps 285800 depth 8 nodes 12 pv e2e4 \ninfo  nps 7 depth 9 \n"),
              "info  nps N depth 8 nodes 12 pv e2e4 \ninfo  nps N depth 9 \n");
    EXPECT_EQ(mask_nps("nps 12 \n"), "nps 12 \n");        // no blank before it
    EXPECT_EQ(mask_nps(" nps x "), " nps x ");           // no digits
    EXPECT_EQ(mask_nps(" nps 12\n"), " nps 12\n");       // no blank after it
}

// ---------------------------------------------------------------------------
// The two builds print the same.

// The first iteration from the start position searches its 20 root moves in
// far less than the 0.01 s floor, so its speed is 20 / 0.01 exactly, in
// whichever build runs this test.
TEST(BuildAgreement, FlooredIterationPrintsNps2000) {
    int status = -1;
    const std::string out = run_with_input_file_text(engine_binary, "uci\nposition startpos\ngo depth 1\n", &status);
    std::string iteration;
    for (const std::string& line : split_lines(out))
        if (line.rfind("info  nps ", 0) == 0) iteration = line;
    ASSERT_FALSE(iteration.empty()) << out;
    EXPECT_EQ(iteration.rfind("info  nps 2000 depth 1 seldepth 1 ", 0), 0u) << iteration;
    EXPECT_NE(iteration.find(" nodes 20 pv "), std::string::npos) << iteration;
    EXPECT_EQ(status, 0);
}

struct AgreementCase {
    const char* name;
    const char* commands;  // after "uci"
};

// The case by name in test listings.
void PrintTo(const AgreementCase& c, std::ostream* os) { *os << c.name; }

const AgreementCase agreement_cases[] = {
    {"RuyLopez", "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5\ngo depth 8\n"},
    {"QueensGambitGame",
     "ucinewgame\nposition startpos moves d2d4 d7d5 c2c4 e7e6 b1c3 g8f6\ngo depth 6\n"
     "position startpos moves d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7\ngo depth 6\n"},
    {"SlavMiddlegame", "position fen r2qk2r/pp1nbppp/2p1pn2/3p4/2PP1B2/2N1PN2/PP3PPP/R2QKB1R w KQkq - 0 8\ngo depth 7\n"},
    {"BlackInCheck", "position fen rnbqkbnr/ppp2ppp/8/1B1pp3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 3\ngo depth 7\n"},
    {"EnPassantOnBoard", "position fen rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3\ngo depth 7\n"},
    {"CastlingBothWays", "position fen r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 0 8\ngo depth 6\n"},
    {"ScotchTactics", "position fen r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 0 1\ngo depth 7\n"},
    {"RookEndingBlack", "position fen 8/5pk1/6p1/8/3R4/6P1/r4PK1/8 b - - 0 1\ngo depth 8\n"},
    {"PawnRace", "position fen 8/5p2/8/8/8/8/2P5/k6K w - - 0 1\ngo depth 8\n"},
    {"CapturePromotion", "position fen 1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1\ngo depth 8\n"},
    {"BlackPromotes", "position fen 4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1\ngo depth 8\n"},
    {"QueenEndingChecks", "position fen 6k1/5pp1/7p/8/8/1Q6/5qPP/7K w - - 0 1\ngo depth 7\n"},
    // A node limit ends the search at the same node in both builds.
    {"NodeLimits",
     "position startpos moves e2e4 c7c5\ngo nodes 150000\n"
     "position fen r1bqkb1r/ppp2ppp/2np1n2/1B2p3/4PP2/P1N5/1PPP2PP/R1BQK1NR b KQkq - 2 5\ngo nodes 77777\n"},
    {"SearchmovesWithNodes",
     "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\n"
     "go nodes 60000 searchmoves e2a6 d5e6 f3f6 e1g1\ngo depth 5 searchmoves e5d7 e5f7 a1b1\n"},
};

class BuildsAgree : public testing::TestWithParam<AgreementCase> {};

TEST_P(BuildsAgree, SameOutputFrom64And32Bit) {
    if (std::string(test_variant) != "") GTEST_SKIP() << "the 64-bit test program runs both engines";
    const std::string engine32 = std::string(engine_binary) + "32";
    ASSERT_TRUE(std::filesystem::exists(engine32)) << engine32;
    const std::string input = std::string("uci\n") + GetParam().commands;
    int status64 = -1, status32 = -1;
    const std::string out64 = mask_nps(run_with_input_file_text(engine_binary, input, &status64));
    const std::string out32 = mask_nps(run_with_input_file_text(engine32, input, &status32));
    ASSERT_NE(out64.find("bestmove "), std::string::npos) << out64;
    EXPECT_EQ(out64.find("WARNING"), std::string::npos) << out64;
    EXPECT_EQ(out64.find("ERROR"), std::string::npos) << out64;
    EXPECT_TRUE(out64 == out32) << "64-bit (expected) and 32-bit (got) part at " << first_difference(out64, out32);
    EXPECT_EQ(status64, 0);
    EXPECT_EQ(status32, 0);
}

INSTANTIATE_TEST_SUITE_P(Positions, BuildsAgree, testing::ValuesIn(agreement_cases), CaseName());

// ---------------------------------------------------------------------------
// The bench's node total pins the search: any change of behaviour moves it.

std::string bench_signature_file() {
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "bench.sig").string();
}

TEST(BenchSignature, TotalNodesMatchPinnedSignature) {
    if (sanitized_build()) GTEST_SKIP() << "the bench is too slow under the sanitizers";
    std::istringstream pinned(read_file(bench_signature_file()));
    unsigned long long expected = 0;
    ASSERT_TRUE(pinned >> expected) << "no number in " << bench_signature_file();

    int status = -1;
    const std::string out = run_with_input_file_text(bench_binary, "", &status);
    ASSERT_EQ(status, 0) << out;
    unsigned long long total = 0;
    bool found = false;
    for (const std::string& line : split_lines(out)) {
        if (line.rfind("nodes ", 0) == 0) {
            total = std::stoull(line.substr(6));
            found = true;
        }
    }
    ASSERT_TRUE(found) << "no \"nodes TOTAL\" line in:\n" << out;
    EXPECT_EQ(total, expected) << "bench signature: expected " << expected << ", got " << total;
}

}  // namespace
