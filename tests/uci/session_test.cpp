// Sessions one after another in one process, each after start_fresh_session,
// answer exactly as each does in a fresh engine process (nps aside): nothing
// a session leaves behind (search state, table, reports' memory, keys, game,
// input) reaches the next one. The sessions differ in what they leave: a
// second handshake's keys, a bigger table, a mate, a repeated score, a game
// with a history, a search cut short by its node limit, lines read by the
// polls.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "support/file_session.h"
#include "support/paths.h"
#include "support/uci_session.h"
#include "uci/loop.h"

namespace {

struct NamedSession {
    const char* name;
    const char* input;
};

const NamedSession sessions[] = {
    {"TwoHandshakes", "uci\nuci\nposition startpos moves e2e4 e7e5\ngo depth 6\n"},
    {"BeforeTheHandshakeThenBiggerTable",
     "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\ngo depth 4\n"
     "uci\nisready\nsetoption name Hash value 4\nposition startpos\ngo nodes 3000\n"},
    {"MateThenNoSearchThenAgain",
     "uci\nposition fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1\ngo depth 4\ngo depth 0\ngo depth 3\n"},
    {"GameWithRepetitions",
     "uci\nucinewgame\nposition startpos moves g1f3 g8f6 f3g1 f6g8 g1f3\ngo depth 6 searchmoves g8f6 b8c6\n"
     "position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6\ngo depth 6\n"},
    {"EndingThenLinesForThePolls",
     "uci\nposition fen 8/8/8/4k3/8/8/4P3/4K3 w - - 0 1\ngo depth 14\nstop\nfoo\nisready\n"},
    {"NodeLimitMidDepth",
     "uci\nposition fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3\ngo nodes 20000\n"
     "go depth 5\n"},
};

// The session through this process's command loop, as a fresh engine gets
// it: after start_fresh_session, on a new board, its text as a file on
// standard input; standard output captured.
std::string run_here(const std::string& input, int* status) {
    const TempTextFile file(input);
    const int in = open(file.path().c_str(), O_RDONLY);
    if (in < 0) return "(no input file)";
    const int saved = dup(STDIN_FILENO);
    dup2(in, STDIN_FILENO);
    close(in);
    start_fresh_session();
    T_Bitboard board{};
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    *status = command_loop(board);
    std::fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    dup2(saved, STDIN_FILENO);
    close(saved);
    return out;
}

TEST(RepeatedSessions, EachAnswersAsInAFreshProcess) {
    std::vector<std::string> fresh;
    for (const NamedSession& s : sessions) {
        int status = -1;
        fresh.push_back(uci_test::mask_nps(run_with_input_file_text(engine_binary, s.input, &status)));
        ASSERT_EQ(status, 0) << s.name << "\n" << fresh.back();
        ASSERT_NE(fresh.back().find("bestmove"), std::string::npos) << s.name << "\n" << fresh.back();
    }
    // Forward and back: every session follows another in both orders.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < std::size(sessions); ++i) order.push_back(i);
    for (std::size_t i = std::size(sessions); i-- > 0;) order.push_back(i);
    for (const std::size_t i : order) {
        int status = -1;
        const std::string here = uci_test::mask_nps(run_here(sessions[i].input, &status));
        EXPECT_EQ(status, 0) << sessions[i].name;
        EXPECT_EQ(here, fresh[i]) << sessions[i].name << " differs from the same session in a fresh process";
    }
}

}  // namespace
