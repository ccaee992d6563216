// The wall-clock caps where the engine once lost on time: a king-and-queen
// ending whose tree ends mostly in the table, a repetition or a mate before
// it reaches the horizon, and the whole game that led to it. Also "movetime"
// in ordinary positions. The engine runs as a child process; every time is
// taken from sending "go" to reading "bestmove".
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/paths.h"
#include "support/uci_session.h"

namespace {

using namespace uci_test;

using Clock = std::chrono::steady_clock;

std::string fixture(const std::string& name) {
    std::ifstream in(test_data("fixtures/" + name));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> nonempty_lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(line);
    return out;
}

// How far past its cap an answer may come: the engine itself stops within a
// fraction of a millisecond; the rest is the time the pipes and a busy
// machine take. The sanitizer build searches several times slower.
double margin() { return sanitized_build() ? 0.020 : 0.005; }

// Noise on a busy machine only ever delays an answer, so a timing is taken
// as the fastest of a few tries; an engine that is late by its own fault is
// late in every one.
constexpr int TRIES = 5;

// A fresh engine with `setup` sent and answered (so none of it is timed):
// the seconds from "go" to "bestmove".
double answer_time(const std::string& setup, const std::string& go) {
    ChildProcess engine(engine_binary);
    engine.send("uci\n" + setup + "isready\n");
    bool found = false;
    engine.read_until("readyok", 30, &found);
    EXPECT_TRUE(found) << "no readyok";
    const auto sent = Clock::now();
    engine.send(go + "\n");
    const std::string out = engine.read_until("bestmove ", 30, &found);
    const double took = seconds_since(sent);
    EXPECT_TRUE(found) << go << ": no bestmove";
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    engine.send("quit\n");
    engine.wait_exit(10);
    return took;
}

double fastest_answer(const std::string& setup, const std::string& go, double bound) {
    double fastest = 1e9;
    for (int k = 0; k < TRIES && fastest > bound; ++k) fastest = std::min(fastest, answer_time(setup, go));
    return fastest;
}

struct CapCase {
    const char* name;
    std::string setup;  // lines after "uci"
    const char* go;
    double cap;  // seconds: the engine's own cap for this line
};

void PrintTo(const CapCase& c, std::ostream* out) { *out << c.name; }

class WallCap : public testing::TestWithParam<CapCase> {};

TEST_P(WallCap, AnswersWithinTheCap) {
    const CapCase& c = GetParam();
    const double bound = c.cap + margin();
    const double took = fastest_answer(c.setup, c.go, bound);
    EXPECT_LE(took, bound) << c.go << ": the fastest of " << TRIES << " answers came after " << took * 1000
                           << " ms; the cap is " << c.cap * 1000 << " ms";
}

// The fixture: one "position fen ... moves ..." line.
const std::string ENDING = nonempty_lines(fixture("deadline-ending.position")).at(0) + "\n";

INSTANTIATE_TEST_SUITE_P(
    Lines, WallCap,
    testing::Values(
        // Black to move: a tenth of the 492 ms left plus half the 100 ms increment.
        CapCase{"ending_clock", ENDING, "go wtime 211 btime 492 winc 100 binc 100", 0.0492 + 0.05},
        CapCase{"ending_movetime", ENDING, "go movetime 100", 0.1 - 0.03},
        CapCase{"ending_movetime_with_clock", ENDING, "go btime 100000 wtime 100000 movetime 250", 0.25 - 0.03},
        // Ordinary positions, where the budget usually ends the deepening
        // first: the answer still never comes after the movetime.
        CapCase{"start_movetime", "position startpos\n", "go movetime 300", 0.3},
        CapCase{"kiwipete_movetime",
                "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\n",
                "go movetime 300", 0.3},
        CapCase{"black_movetime",
                "position fen r1bqkb1r/ppp2ppp/2np1n2/1B2p3/4PP2/P1N5/1PPP2PP/R1BQK1NR b KQkq - 2 5\n",
                "go movetime 150", 0.15},
        // Half the time left is the most a clock ever gives.
        CapCase{"ending_clock_ceiling", ENDING, "go wtime 5000 btime 60 winc 1000 binc 1000", 0.03}),
    CaseName());

// The game lost on time, replayed as the engine received it (each command
// after the previous answer): every search answers within its cap. It takes
// about twenty seconds; run with ENGINE_LONG_GAMES=1.
TEST(DeadlineGame, EverySearchOfTheReplayedGameAnswersWithinItsCap) {
    const char* opt_in = std::getenv("ENGINE_LONG_GAMES");
    if (!opt_in || std::string(opt_in) != "1") GTEST_SKIP() << "set ENGINE_LONG_GAMES=1 to replay it";
    // The game gives the engine Black's moves only; a generous margin, as
    // every one of its 89 searches is taken once.
    const double slack = 0.030;
    ChildProcess engine(engine_binary);
    int searches = 0;
    double worst = -1;
    for (const std::string& line : nonempty_lines(fixture("deadline-game.session"))) {
        if (line == "quit") break;
        const auto sent = Clock::now();
        engine.send(line + "\n");
        bool found = true;
        if (line == "uci") engine.read_until("uciok", 30, &found);
        if (line == "isready") engine.read_until("readyok", 30, &found);
        if (line.rfind("go ", 0) != 0) {
            ASSERT_TRUE(found) << line;
            continue;
        }
        engine.read_until("bestmove ", 30, &found);
        const double took = seconds_since(sent);
        ASSERT_TRUE(found) << line;
        std::istringstream words(line.substr(3));
        std::string key;
        double btime = -1, binc = 0, value = 0;
        while (words >> key >> value) {
            if (key == "btime") btime = value / 1000;
            if (key == "binc") binc = value / 1000;
        }
        const double cap = std::min(btime * 0.1 + binc * 0.5, btime * 0.5);
        EXPECT_LE(took, cap + slack) << "search " << searches + 1 << ": " << line;
        worst = std::max(worst, took - cap);
        ++searches;
    }
    EXPECT_EQ(searches, 89);
    std::cout << "[ replay   ] " << searches << " searches, latest answer " << worst * 1000 << " ms past its cap"
              << std::endl;
}

}  // namespace
