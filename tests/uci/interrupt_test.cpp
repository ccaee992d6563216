// A running search as the interface sees it: "stop", "quit" and "isready"
// sent while it thinks, the end of its input, and the wall time it takes
// for limits given in time. The engine runs as a child process.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/paths.h"
#include "support/uci_session.h"

namespace {

using namespace uci_test;

using Clock = std::chrono::steady_clock;

// How long an answer that should come "at once" may take: the search polls
// every 50001 horizon steps, which the sanitizer build takes longer to reach.
double prompt() { return sanitized_build() ? 2.0 : 1.0; }

void pause_for(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// An engine that has shaken hands and set up a position.
class Session {
public:
    explicit Session(const std::string& fen) : fen_(fen), child_(engine_binary) {
        child_.send("uci\nposition fen " + fen + "\n");
        bool found = false;
        child_.read_until("uciok", 10, &found);
        EXPECT_TRUE(found) << "no handshake";
    }
    void send(const std::string& line) { child_.send(line + "\n"); }
    // Starts a search and waits until it has printed something.
    void start(const std::string& go) {
        send(go);
        bool found = false;
        transcript_ += child_.read_until("info", 10, &found);
        ASSERT_TRUE(found) << "the search printed nothing";
    }
    std::string read_until(const std::string& prefix, double timeout, bool* found) {
        const std::string text = child_.read_until(prefix, timeout, found);
        transcript_ += text;
        return text;
    }
    // Reads up to and including the next "bestmove" line and checks it names
    // a legal move; returns the seconds it took.
    double expect_bestmove(double timeout) {
        const auto start = Clock::now();
        bool found = false;
        const std::string text = read_until("bestmove ", timeout, &found);
        const double took = seconds_since(start);
        EXPECT_TRUE(found) << "no bestmove within " << timeout << " s";
        const std::string move = last_bestmove(text);
        EXPECT_TRUE(is_legal(move, fen_)) << "bestmove " << move << " in " << fen_;
        return took;
    }
    ChildProcess& child() { return child_; }
    const std::string& transcript() const { return transcript_; }

private:
    std::string fen_;
    ChildProcess child_;
    std::string transcript_;
};

// ---------------------------------------------------------------------------
// Searches that run until the interface ends them.

enum class Ending { stop, end_of_input };

struct UnboundedCase {
    const char* name;
    const char* go;
};

void PrintTo(const UnboundedCase& c, std::ostream* out) { *out << c.name; }

class UnboundedSearch : public testing::TestWithParam<std::tuple<UnboundedCase, Ending>> {};

// None of these lines limits the search: it is still thinking a while after
// it started, and answers a legal move soon after "stop" or the end of
// input; at the end of input the engine then exits with status 0.
TEST_P(UnboundedSearch, RunsUntilEndedThenAnswersLegally) {
    const auto& [c, ending] = GetParam();
    Session session(START_FEN);
    session.start(c.go);
    bool early = true;
    session.read_until("bestmove ", 0.3, &early);
    EXPECT_FALSE(early) << c.go << " ended by itself";

    if (ending == Ending::stop) session.send("stop");
    else session.child().close_input();
    EXPECT_LT(session.expect_bestmove(prompt() + 5), prompt());

    if (ending == Ending::stop) {
        session.send("isready");
        bool ready = false;
        session.read_until("readyok", 5, &ready);
        EXPECT_TRUE(ready) << "the loop does not read after a stopped search";
        session.child().close_input();
    }
    EXPECT_EQ(session.child().wait_exit(10), 0);
    EXPECT_EQ(count_lines(session.transcript(), "bestmove "), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, UnboundedSearch,
    testing::Combine(testing::Values(UnboundedCase{"go", "go"}, UnboundedCase{"infinite", "go infinite"},
                                     UnboundedCase{"goal", "goal"},
                                     UnboundedCase{"unknown_words", "go ponder mate 3 node 1000"},
                                     UnboundedCase{"depth_keyword_last", "go depth"}),
                     testing::Values(Ending::stop, Ending::end_of_input)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Ending::stop ? "_stop" : "_end_of_input");
    });

// Trees that reach the horizon rarely: nearly every node ends in the table,
// a repetition or a mate, so a poll every 50001 horizon steps alone came
// seconds apart. The polls by node entries hear "stop", "quit" and the end
// of input within a fraction of a second all the same.
struct StarvedCase {
    const char* name;
    std::string fen;
};

enum class Heard { stop, quit, end_of_input };

void PrintTo(const StarvedCase& c, std::ostream* out) { *out << c.fen; }

class StarvedTree : public testing::TestWithParam<std::tuple<StarvedCase, Heard>> {};

TEST_P(StarvedTree, HearsTheInterfaceAtOnce) {
    const auto& [c, heard] = GetParam();
    Session session(c.fen);
    session.start("go infinite");
    bool early = true;
    session.read_until("bestmove ", 0.5, &early);
    ASSERT_FALSE(early) << "the search ended by itself; the case tests nothing";

    const auto sent = Clock::now();
    if (heard == Heard::stop) session.send("stop");
    else if (heard == Heard::quit) session.send("quit");
    else session.child().close_input();
    if (heard == Heard::quit) {
        EXPECT_EQ(session.child().wait_exit(prompt() + 10), 1);
        EXPECT_LT(seconds_since(sent), prompt());
        EXPECT_EQ(count_lines(session.transcript() + session.child().read_all(2), "bestmove"), 0);
        return;
    }
    EXPECT_LT(session.expect_bestmove(prompt() + 10), prompt());
    if (heard == Heard::stop) session.child().close_input();
    EXPECT_EQ(session.child().wait_exit(10), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, StarvedTree,
    testing::Combine(testing::Values(StarvedCase{"bishop_and_pawn", "7b/8/1p3k2/8/8/8/5K2/8 w - - 0 1"},
                                     StarvedCase{"queen_against_king", "8/3k1q2/8/7K/8/8/8/8 w - - 0 1"},
                                     StarvedCase{"rook_against_king", "8/8/8/4k3/8/8/8/R3K3 b - - 0 1"},
                                     StarvedCase{"pawn_each_drawn", "8/p7/8/8/8/8/P7/k1K5 w - - 0 1"}),
                     testing::Values(Heard::stop, Heard::quit, Heard::end_of_input)),
    [](const auto& info) {
        const Heard h = std::get<1>(info.param);
        return std::string(std::get<0>(info.param).name) +
               (h == Heard::stop ? "_stop" : h == Heard::quit ? "_quit" : "_end_of_input");
    });

// "stop" works the same whichever side is to move and however sharp the
// position is.
TEST(SearchInterruption, StopAnswersLegallyForBothColours) {
    for (const std::string& fen : {KIWIPETE, BLACK_TO_MOVE}) {
        SCOPED_TRACE(fen);
        Session session(fen);
        session.start("go infinite");
        pause_for(0.2);
        session.send("stop");
        EXPECT_LT(session.expect_bestmove(prompt() + 5), prompt());
    }
}

// "quit" during a search ends the process with status 1 and no answer.
TEST(SearchInterruption, QuitEndsTheProcessWithoutAnswer) {
    Session session(BLACK_TO_MOVE);
    session.start("go infinite");
    pause_for(0.2);
    const auto sent = Clock::now();
    session.send("quit");
    EXPECT_EQ(session.child().wait_exit(prompt() + 5), 1);
    EXPECT_LT(seconds_since(sent), prompt());
    const std::string rest = session.child().read_all(2);
    EXPECT_EQ(count_lines(session.transcript() + rest, "bestmove"), 0) << rest;
}

// An interface that ends its lines with "\r\n" is heard during a search as
// at the top level.
TEST(SearchInterruption, LinesEndedWithCarriageReturnsAreHeard) {
    {
        Session session(KIWIPETE);
        session.start("go infinite");
        session.send("isready\r");
        bool ready = false;
        session.read_until("readyok", prompt() + 5, &ready);
        EXPECT_TRUE(ready) << "isready\\r during the search";
        session.send("stop\r");
        EXPECT_LT(session.expect_bestmove(prompt() + 5), prompt());
    }
    Session session(BLACK_TO_MOVE);
    session.start("go infinite");
    const auto sent = Clock::now();
    session.send("quit\r");
    EXPECT_EQ(session.child().wait_exit(prompt() + 5), 1);
    EXPECT_LT(seconds_since(sent), prompt());
}

// "isready" during a search is answered at once with the full reply and the
// search goes on; other lines read meanwhile are dropped, so the position
// sent during the search is not the one searched afterwards.
TEST(SearchInterruption, IsreadyIsAnsweredAndTheSearchGoesOn) {
    Session session(BLACK_TO_MOVE);
    session.start("go infinite");
    pause_for(0.2);

    const auto sent = Clock::now();
    session.send("isready");
    bool ready = false;
    const std::string before = session.read_until("readyok", prompt() + 5, &ready);
    ASSERT_TRUE(ready);
    EXPECT_LT(seconds_since(sent), prompt());
    EXPECT_EQ(before.substr(before.size() - 9), "readyok \n");
    EXPECT_EQ(count_lines(before, "bestmove"), 0);
    bool line = false;
    EXPECT_EQ(session.read_until("", 5, &line), "\n") << "the reply ends with an empty line";

    session.send("position startpos");
    session.send("go depth 1");
    session.send("isready");  // answered only once the lines above were read
    session.read_until("readyok", prompt() + 5, &ready);
    ASSERT_TRUE(ready);
    bool ended = true;
    session.read_until("bestmove", 0.3, &ended);
    EXPECT_FALSE(ended) << "the search ended on isready";

    session.send("stop");
    session.expect_bestmove(prompt() + 5);
    // The top level is back and still at the position the search had: the
    // answer to a new search is legal in it, not in the start position.
    session.send("go depth 2");
    session.expect_bestmove(30);
    session.child().close_input();
    EXPECT_EQ(session.child().wait_exit(10), 0);
    EXPECT_EQ(count_lines(session.transcript(), "bestmove"), 2);
}

// A stopped search leaves nothing behind: the next limited search runs to its
// depth and reports it.
TEST(SearchInterruption, SearchAfterStopRunsToItsDepth) {
    Session session(START_FEN);
    session.start("go infinite");
    pause_for(0.1);
    session.send("stop");
    session.expect_bestmove(prompt() + 5);
    session.send("go depth 5");
    bool found = false;
    const std::string text = session.read_until("bestmove ", 30, &found);
    ASSERT_TRUE(found);
    EXPECT_NE(text.find(" depth 5 seldepth"), std::string::npos) << text;
    EXPECT_TRUE(is_legal(last_bestmove(text), START_FEN));
}

// ---------------------------------------------------------------------------
// Piped sessions: the input has ended long before the search does.

// Start position to depth 9 polls its input several times. With the input
// piped, the first poll finds "isready" (answered at once), the later ones
// the end of input; neither may change the search: its output equals that of
// the same search with the input held open.
TEST(PipedSearch, EndedInputDoesNotShortenALimitedSearch) {
    const std::string setup = "uci\nposition startpos\ngo depth 9\n";
    int status = -2;
    const std::string piped = run_engine(setup + "isready\n", &status);
    EXPECT_EQ(status, 0);

    ChildProcess open(engine_binary);
    open.send(setup);
    bool found = false;
    std::string held = open.read_until("bestmove ", 120, &found);
    ASSERT_TRUE(found);
    open.close_input();
    held += open.read_all(10);
    EXPECT_EQ(open.wait_exit(10), 0);

    const std::size_t ready = piped.find(READYOK);
    ASSERT_NE(ready, std::string::npos);
    EXPECT_LT(ready, piped.find("bestmove ")) << "the search never polled; the case tests nothing";
    EXPECT_EQ(mask_nps(erase_all(piped, READYOK)), mask_nps(held));
    EXPECT_NE(held.find(" depth 9 seldepth"), std::string::npos);
    EXPECT_TRUE(is_legal(last_bestmove(piped), START_FEN));
}

// A search too short to poll leaves the lines after it to the loop: "isready"
// is answered after "bestmove", and "quit" still ends the process.
TEST(PipedSearch, ShortSearchLeavesTheNextLinesToTheLoop) {
    int status = -2;
    const std::string out = run_engine("uci\nposition startpos\ngo depth 3\nisready\nquit\nisready\n", &status);
    EXPECT_EQ(status, 1);
    const std::string tail = std::string("bestmove ") + last_bestmove(out) + "\n" + READYOK;
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    EXPECT_EQ(count_lines(out, "readyok"), 1);
}

// ---------------------------------------------------------------------------
// Wall time of searches limited by time.

struct TimedCase {
    const char* name;
    std::string fen;
    const char* go;
    double at_least;  // seconds of wall time
    double at_most;
};

void PrintTo(const TimedCase& c, std::ostream* out) { *out << c.name; }

class TimedSearch : public testing::TestWithParam<TimedCase> {};

TEST_P(TimedSearch, AnswersWithinTheTimeGiven) {
    const TimedCase& c = GetParam();
    Session session(c.fen);
    const auto sent = Clock::now();
    session.send(c.go);
    session.expect_bestmove(c.at_most + 10);
    const double took = seconds_since(sent);
    EXPECT_LT(took, c.at_most) << c.go;
    EXPECT_GT(took, c.at_least) << c.go;
}

// The engine stops on its wall-clock cap or, earlier, once an iteration from
// depth 4 on used more than its budget (a third of the movetime): the answer
// never comes later than the movetime (plus slack for a loaded machine), and
// never sooner than one budget.
INSTANTIATE_TEST_SUITE_P(
    Limits, TimedSearch,
    testing::Values(
        TimedCase{"movetime", START_FEN, "go movetime 500", 0.5 / 3, 0.9},
        TimedCase{"movetime_black", BLACK_TO_MOVE, "go movetime 500", 0.5 / 3, 0.9},
        TimedCase{"movetime_wins_over_clock", KIWIPETE, "go wtime 600000 btime 600000 movetime 500", 0.5 / 3, 0.9},
        TimedCase{"one_second_clock", START_FEN, "go wtime 1000 btime 1000 winc 10 binc 10", 0, 0.5},
        TimedCase{"one_second_clock_sharp", KIWIPETE, "go wtime 1000 btime 1000 winc 10 binc 10", 0, 0.5},
        TimedCase{"black_uses_its_own_clock", BLACK_TO_MOVE, "go wtime 600000 btime 1000 winc 0 binc 10", 0, 0.5},
        TimedCase{"white_uses_its_own_clock", KIWIPETE, "go wtime 1000 btime 600000 winc 10", 0, 0.5},
        TimedCase{"moves_to_go", START_FEN, "go wtime 2000 btime 2000 movestogo 40", 0, 0.5}),
    CaseName());

// ---------------------------------------------------------------------------
// Searches that answer without searching.

struct InstantCase {
    const char* name;
    std::string input;
    std::string bestmove;
};

void PrintTo(const InstantCase& c, std::ostream* out) { *out << c.name; }

class InstantAnswer : public testing::TestWithParam<InstantCase> {};

TEST_P(InstantAnswer, NamesThisMove) {
    const InstantCase& c = GetParam();
    int status = -2;
    const std::string out = run_engine(c.input, &status, 60);
    EXPECT_EQ(bestmoves(out), std::vector<std::string>{c.bestmove}) << out;
    EXPECT_EQ(status, 0);
}

// A clock already run out still gets the first depth searched, and no more:
// the answer is that depth's move in this position, never the line of an
// earlier search.
TEST(InstantAnswer, NoTimeLeftNeverRepeatsAnEarlierSearch) {
    int status = -2;
    const std::string out =
        run_engine("uci\nposition startpos moves e2e4\ngo depth 3\nposition startpos\ngo wtime 0 btime 1000\n", &status, 60);
    const std::vector<std::string> moves = bestmoves(out);
    ASSERT_EQ(moves.size(), 2u) << out;
    const std::string depth_one = run_engine("uci\nposition startpos\ngo depth 1\n");
    EXPECT_EQ(moves[1], last_bestmove(depth_one)) << out;
    const std::string second = out.substr(out.find("bestmove "));
    EXPECT_EQ(count_lines(second, "info  nps"), 1) << second;
    EXPECT_EQ(status, 0);
}

// Whatever the remaining time of the side to move, zero or below included,
// the clock ends the search: with the input held open, the answer comes at
// once, after the first depth, and is legal.
struct RunOutClock {
    const char* name;
    std::string fen;
    const char* go;
};

void PrintTo(const RunOutClock& c, std::ostream* out) { *out << c.go; }

class ClockRunOut : public testing::TestWithParam<RunOutClock> {};

TEST_P(ClockRunOut, EndsTheSearchAfterTheFirstDepth) {
    const RunOutClock& c = GetParam();
    Session session(c.fen);
    const auto sent = Clock::now();
    session.send(c.go);
    session.expect_bestmove(prompt() + 10);
    EXPECT_LT(seconds_since(sent), prompt()) << c.go;
    EXPECT_EQ(count_lines(session.transcript(), "info  nps"), 1) << session.transcript();
    session.child().close_input();
    EXPECT_EQ(session.child().wait_exit(10), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, ClockRunOut,
    testing::Values(RunOutClock{"budget_of_minus_one", START_FEN, "go wtime -240000 btime 1000"},
                    RunOutClock{"budget_of_minus_one_moves_to_go", START_FEN, "go wtime -12000 movestogo 4"},
                    RunOutClock{"minus_1000", START_FEN, "go wtime -1000 btime 60000"},
                    RunOutClock{"zero", KIWIPETE, "go wtime 0 btime 0"},
                    RunOutClock{"zero_with_increment", KIWIPETE, "go wtime 0 btime 0 winc 500 binc 500"},
                    RunOutClock{"black_overstepped", BLACK_TO_MOVE, "go wtime 60000 btime -5 winc 1000 binc 1000"},
                    RunOutClock{"negative_increment", START_FEN, "go wtime 0 winc -3000"},
                    RunOutClock{"most_negative", BLACK_TO_MOVE, "go btime -99999999999999999999 movestogo 1"}),
    CaseName());

const std::string MATED = "position startpos moves f2f3 e7e5 g2g4 d8h4\n";
const std::string STALEMATE = "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\n";

INSTANTIATE_TEST_SUITE_P(
    Positions, InstantAnswer,
    testing::Values(
        // No iteration: the first legal root move.
        InstantCase{"depth_0", "uci\nposition startpos\ngo depth 0\n", "b1a3"},
        InstantCase{"depth_256_is_0", "uci\nposition startpos\ngo depth 256\n", "b1a3"},
        InstantCase{"depth_word_is_0", "uci\nposition startpos\ngo depth x\n", "b1a3"},
        InstantCase{"depth_0_black", "uci\nposition startpos moves g1f3\ngo depth 0\n", "b8a6"},
        // The first move of the list, a1b1, steps next to the other king:
        // the answer is the first legal move after it.
        InstantCase{"depth_0_skips_illegal", "uci\nposition fen 8/8/8/8/8/8/2k5/K7 w - - 0 1\ngo depth 0\n", "a1a2"},
        // No legal move at all.
        InstantCase{"mated_depth_0", "uci\n" + MATED + "go depth 0\n", "0000"},
        InstantCase{"mated_depth_3", "uci\n" + MATED + "go depth 3\n", "0000"},
        InstantCase{"mated_movetime", "uci\n" + MATED + "go movetime 200\n", "0000"},
        InstantCase{"stalemate_depth_3", "uci\n" + STALEMATE + "go depth 3\n", "0000"},
        InstantCase{"stalemate_infinite", "uci\n" + STALEMATE + "go infinite\n", "0000"},
        // Before any "position" the board is empty.
        InstantCase{"empty_board", "uci\ngo depth 3\n", "0000"},
        InstantCase{"empty_board_plain_go", "uci\ngo\n", "0000"},
        InstantCase{"empty_board_before_uci", "go depth 2\n", "0000"},
        InstantCase{"empty_board_depth_0", "go depth 0\n", "0000"}),
    CaseName());

}  // namespace
