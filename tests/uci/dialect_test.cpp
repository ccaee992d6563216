// The command line and the GUI dialect seen from outside: the arguments the
// engine takes, its answers to --version, --help and an unknown argument,
// the dialect chosen by the program's name, the dialect's bytes on a few
// pinned sessions, the rules its lines keep, and a search that is the same
// in both dialects.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/child_process.h"
#include "support/file_session.h"
#include "support/paths.h"
#include "support/uci_session.h"
#include "uci/arguments.h"

namespace {

using namespace uci_test;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// ---------------------------------------------------------------------------
// The arguments, read without starting anything.

struct ArgumentCase {
    const char* name;
    std::vector<const char*> argv;
    StartRequest::Action action;
    Dialect dialect;
    const char* refused;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

using A = StartRequest::Action;

const ArgumentCase argument_cases[] = {
    {"EngineAlone", {"engine"}, A::run, Dialect::plain, ""},
    {"EnginePath", {"/usr/local/bin/engine32"}, A::run, Dialect::plain, ""},
    {"NoProgramName", {}, A::run, Dialect::plain, ""},
    {"ValdrikByName", {"valdrik"}, A::run, Dialect::gui, ""},
    {"ValdrikPath", {"/usr/games/valdrik"}, A::run, Dialect::gui, ""},
    {"NameOnlyWhole", {"/opt/valdrik/engine"}, A::run, Dialect::plain, ""},
    {"NameNotAPrefix", {"valdrik-old"}, A::run, Dialect::plain, ""},
    {"NameInCapitals", {"Valdrik"}, A::run, Dialect::plain, ""},
    {"GuiArgument", {"engine", "--gui"}, A::run, Dialect::gui, ""},
    {"PlainUnderGuiName", {"valdrik", "--plain"}, A::run, Dialect::plain, ""},
    {"LastDialectCounts", {"engine", "--gui", "--plain", "--gui"}, A::run, Dialect::gui, ""},
    {"Help", {"engine", "--help"}, A::help, Dialect::plain, ""},
    {"ShortHelp", {"engine", "-h"}, A::help, Dialect::plain, ""},
    {"HelpBeforeVersion", {"engine", "--version", "--help"}, A::help, Dialect::plain, ""},
    {"Version", {"valdrik", "--version"}, A::version, Dialect::gui, ""},
    {"Unknown", {"engine", "--fast"}, A::refuse, Dialect::plain, "--fast"},
    {"UnknownWord", {"engine", "gui"}, A::refuse, Dialect::plain, "gui"},
    {"UnknownBeatsHelp", {"engine", "--help", "-x"}, A::refuse, Dialect::plain, "-x"},
    {"FirstUnknownNamed", {"engine", "--gui", "--uci", "--xboard"}, A::refuse, Dialect::gui, "--uci"},
    {"EmptyArgument", {"engine", ""}, A::refuse, Dialect::plain, ""},
    {"VersionWithValue", {"engine", "--version=1"}, A::refuse, Dialect::plain, "--version=1"},
};

class StartArguments : public testing::TestWithParam<ArgumentCase> {};

TEST_P(StartArguments, ActionDialectAndRefusal) {
    const ArgumentCase& c = GetParam();
    const StartRequest r = read_arguments(int(c.argv.size()), c.argv.data());
    EXPECT_EQ(int(r.action), int(c.action));
    if (r.action != A::refuse) {
        EXPECT_EQ(int(r.dialect), int(c.dialect));
    }
    EXPECT_EQ(r.refused, c.refused);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartArguments, testing::ValuesIn(argument_cases), CaseName());

// ---------------------------------------------------------------------------
// The answers that end the program at once. The child's standard input is a
// pipe that stays open: an engine that read it would never end.

struct Answer {
    std::string out, err;
    int status = -3;
};

Answer start(const std::string& program, const std::vector<std::string>& args) {
    ChildProcess child(program, args, "", true);
    Answer a;
    if (!child.started()) return a;
    a.out = child.read_all(20);
    a.err = child.errors();
    a.status = child.wait_exit(5);
    return a;
}

TEST(CommandLine, VersionIsOneLineFromTheBuild) {
    const Answer a = start(engine_binary, {"--version"});
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.out, std::string("Valdrik ") + ENGINE_VERSION + "\n");
    EXPECT_EQ(a.err, "");
    EXPECT_TRUE(std::regex_match(std::string(ENGINE_VERSION), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")))
        << ENGINE_VERSION;
}

TEST(CommandLine, HelpNamesTheDialectArguments) {
    const Answer a = start(engine_binary, {"--help"});
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.err, "");
    const std::string program = std::filesystem::path(engine_binary).filename().string();
    EXPECT_EQ(a.out.rfind("usage: " + program + " [--gui | --plain] [--version] [--help]\n", 0), 0u) << a.out;
    for (const char* word : {"--gui", "--plain", "--version", "--help", "valdrik"})
        EXPECT_NE(a.out.find(word), std::string::npos) << word << " missing from:\n" << a.out;
}

TEST(CommandLine, UnknownArgumentIsOneLineOnStandardErrorWithStatus2) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--bogus"}, {"-v"}, {"uci"}, {"--gui", "--help", "extra"}}) {
        const Answer a = start(engine_binary, args);
        const std::string& bad = args.back();
        EXPECT_EQ(a.status, 2) << bad;
        EXPECT_EQ(a.out, "") << bad;
        EXPECT_EQ(lines_of(a.err).size(), 1u) << a.err;
        EXPECT_EQ(a.err.back(), '\n') << a.err;
        EXPECT_NE(a.err.find("\"" + bad + "\""), std::string::npos) << a.err;
    }
}

// A short session through pipes: the input, then its end.
Answer converse(const std::string& program, const std::vector<std::string>& args, const std::string& input) {
    ChildProcess child(program, args);
    Answer a;
    if (!child.started()) return a;
    child.send(input);
    child.close_input();
    a.out = child.read_all(30);
    a.status = child.wait_exit(5);
    return a;
}

const std::string GUI_HANDSHAKE =
    "id name Valdrik\n"
    "id author Doruvek\n"
    "option name Hash type spin default 1 min 1 max 1024\n"
    "uciok\n";

// ---------------------------------------------------------------------------
// The dialect by the program's name: a link named valdrik to the engine
// under test, in a folder of its own.

class UnderTheNameValdrik : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "engine_name_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        link_ = folder_ + "/valdrik";
        std::filesystem::create_symlink(std::filesystem::absolute(engine_binary), link_);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    std::string folder_, link_;
};

TEST_F(UnderTheNameValdrik, SpeaksTheGuiDialect) {
    const Answer a = converse(link_, {}, "uci\nisready\nbogus\nisready\n");
    EXPECT_EQ(a.out, GUI_HANDSHAKE + "readyok\nWARNING ! Unknown command\nreadyok\n");
    EXPECT_EQ(a.status, 0);
}

TEST_F(UnderTheNameValdrik, PlainArgumentGivesTheDefaultBytes) {
    const Answer a = converse(link_, {"--plain"}, "uci\nisready\n");
    EXPECT_EQ(a.out, std::string(HANDSHAKE) + READYOK);
    EXPECT_EQ(a.status, 0);
}

TEST_F(UnderTheNameValdrik, VersionAsUnderAnyName) {
    const Answer a = start(link_, {"--version"});
    EXPECT_EQ(a.out, std::string("Valdrik ") + ENGINE_VERSION + "\n");
    EXPECT_EQ(a.status, 0);
}

// Under its own name the engine speaks the dialect only when asked; "quit"
// ends it with status 1 in both.
TEST(GuiArgument, HandshakeReadinessAndQuit) {
    const Answer gui = converse(engine_binary, {"--gui"}, "uci\nisready\nquit\n");
    EXPECT_EQ(gui.out, GUI_HANDSHAKE + "readyok\n");
    EXPECT_EQ(gui.status, 1);
    const Answer plain = converse(engine_binary, {}, "uci\nisready\nquit\n");
    EXPECT_EQ(plain.out, std::string(HANDSHAKE) + READYOK);
    EXPECT_EQ(plain.status, 1);
}

// ---------------------------------------------------------------------------
// Pinned sessions of the GUI dialect (tests/data/gui/), fed whole from their
// files as the reference sessions are, with every time and speed masked.

std::string masked(const std::string& output) { return mask_time(mask_nps(output)); }

std::vector<std::string> gui_sessions() {
    // Under the sanitizers: the start position, and the mates.
    if (sanitized_build()) return {"01", "02"};
    return session_names("gui");
}

class GuiSession : public testing::TestWithParam<std::string> {};

TEST_P(GuiSession, OutputMatchesPinnedBytes) {
    const std::string expected = read_file(test_data("gui/" + GetParam() + ".out"));
    ASSERT_FALSE(expected.empty()) << "no pinned output for session " << GetParam();
    int status = -1;
    const std::string got =
        masked(run_with_file_input(engine_binary, {"--gui"}, test_data("gui/" + GetParam() + ".in"), &status));
    EXPECT_EQ(status, 0);
    const std::vector<std::string> a = lines_of(expected), b = lines_of(got);
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << "session " << GetParam() << ", line " << i + 1;
    EXPECT_EQ(a.size(), b.size());
    EXPECT_TRUE(got == expected);
}

INSTANTIATE_TEST_SUITE_P(Pinned, GuiSession, testing::ValuesIn(gui_sessions()),
                         [](const testing::TestParamInfo<std::string>& info) { return "Session" + info.param; });

// ---------------------------------------------------------------------------
// The rules every line of the dialect keeps, on real output (times and
// speeds unmasked).

struct InfoFields {
    int depth = 0;
    unsigned long long nodes = 0, nps = 0, time = 0;
};

// "info depth D seldepth S score cp|mate X nodes N nps M time T[ pv m ...]",
// or a depth's final counts alone: "info depth D seldepth S nodes N nps M
// time T".
bool read_info(const std::string& line, InfoFields& f) {
    static const std::regex shape(
        "info depth ([0-9]+) seldepth [0-9]+ score (cp|mate) -?[0-9]+ nodes ([0-9]+) nps ([0-9]+) time ([0-9]+)"
        "( pv [a-h][1-8][a-h][1-8][nbrq]?( [a-h][1-8][a-h][1-8][nbrq]?)*)?");
    static const std::regex counts("info depth ([0-9]+) seldepth [0-9]+() nodes ([0-9]+) nps ([0-9]+) time ([0-9]+)");
    std::smatch m;
    if (!std::regex_match(line, m, shape) && !std::regex_match(line, m, counts)) return false;
    f.depth = std::stoi(m[1]);
    f.nodes = std::stoull(m[3]);
    f.nps = std::stoull(m[4]);
    f.time = std::stoull(m[5]);
    return true;
}

const char* const rule_sessions[] = {
    "uci\nisready\nposition startpos moves e2e4 e7e5 g1f3 b8c6 f1b5\ngo depth 9\nisready\n",
    "uci\nposition fen 6k1/5pp1/7p/8/8/1Q6/5qPP/7K w - - 0 1\ngo nodes 120000\n",
    "uci\nposition fen 4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1\ngo movetime 300\n",
};

TEST(GuiLines, NoBlanksAtEndsNoEmptyLinesAndTimesThatAgree) {
    for (const char* session : rule_sessions) {
        int status = -1;
        const std::string out = run_with_input_file_text(engine_binary, {"--gui"}, session, &status);
        EXPECT_EQ(status, 0);
        ASSERT_NE(out.find("bestmove "), std::string::npos) << out;
        unsigned long long last_nodes = 0, last_time = 0;
        int infos = 0;
        for (const std::string& line : lines_of(out)) {
            ASSERT_FALSE(line.empty()) << "an empty line in:\n" << out;
            ASSERT_NE(line.back(), ' ') << "[" << line << "]";
            ASSERT_EQ(line.find("  "), std::string::npos) << "[" << line << "]";
            if (line.rfind("bestmove ", 0) == 0) {
                last_nodes = last_time = 0;  // the next search counts from 0
                continue;
            }
            if (line.find(" depth ") == std::string::npos) continue;
            InfoFields f;
            ASSERT_TRUE(read_info(line, f)) << "[" << line << "]";
            ++infos;
            EXPECT_EQ(f.nps, f.nodes * 1000 / (f.time > 0 ? f.time : 1)) << line;
            EXPECT_GE(f.nodes, last_nodes) << "a running total: " << line;
            EXPECT_GE(f.time, last_time) << line;
            last_nodes = f.nodes;
            last_time = f.time;
        }
        EXPECT_GT(infos, 3) << out;
    }
}

// No two lines of one search show the same depth, score and line.
TEST(GuiLines, NoLineShownTwice) {
    int status = -1;
    const std::string out = masked(run_with_file_input(engine_binary, {"--gui"}, test_data("golden/36.in"), &status));
    std::set<std::string> seen;
    for (const std::string& line : lines_of(out)) {
        if (line.rfind("bestmove ", 0) == 0) seen.clear();
        if (line.rfind("info depth ", 0) != 0) continue;
        // The counts and times differ from line to line; the rest must not repeat.
        const std::string key = std::regex_replace(line, std::regex(" nodes [0-9]+ nps [0-9]+ time [0-9]+"), "");
        EXPECT_TRUE(seen.insert(key).second) << "shown twice: " << line;
    }
}

// ---------------------------------------------------------------------------
// The same search in both dialects: the same moves, and every node count the
// GUI dialect shows is one the plain dialect shows, counted from the search's
// start instead of its depth's.

struct PlainSearch {
    std::map<int, std::set<unsigned long long>> figures;  // per depth: per-move and iteration counts
    std::map<int, unsigned long long> iteration;          // per depth: the iteration's count
};

unsigned long long field(const std::string& line, const std::string& name) {
    const std::size_t at = line.find(" " + name + " ");
    return at == std::string::npos ? 0 : std::stoull(line.substr(at + name.size() + 2));
}

std::vector<PlainSearch> plain_searches(const std::string& out) {
    std::vector<PlainSearch> searches(1);
    for (const std::string& line : lines_of(out)) {
        if (line.rfind("bestmove ", 0) == 0) {
            searches.emplace_back();
        } else if (line.rfind("info  depth ", 0) == 0) {
            searches.back().figures[int(field(line, "depth"))].insert(field(line, "nodes"));
        } else if (line.rfind("info  nps ", 0) == 0) {
            const int d = int(field(line, "depth"));
            searches.back().iteration[d] = field(line, "nodes");
            searches.back().figures[d].insert(field(line, "nodes"));
        }
    }
    return searches;
}

struct SameSearchCase {
    const char* name;
    const char* commands;  // after "uci"
};

void PrintTo(const SameSearchCase& c, std::ostream* os) { *os << c.name; }

const SameSearchCase same_search_cases[] = {
    {"RuyLopezDepth", "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5\ngo depth 8\n"},
    {"BlackToMoveDepth", "position fen rnbqkbnr/ppp2ppp/8/1B1pp3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 3\ngo depth 7\n"},
    {"NodeLimitStopsADepth",
     "position startpos moves e2e4 c7c5\ngo nodes 150000\nisready\nisready\nisready\nisready\nisready\n"
     "position fen r1bqkb1r/ppp2ppp/2np1n2/1B2p3/4PP2/P1N5/1PPP2PP/R1BQK1NR b KQkq - 2 5\ngo nodes 77777\n"},
    {"SearchmovesAndMate",
     "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\n"
     "go depth 5 searchmoves e5d7 e5f7 a1b1\n"
     "position fen r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4\ngo depth 5\n"},
};

class SameSearch : public testing::TestWithParam<SameSearchCase> {};

TEST_P(SameSearch, SameMovesAndNodesInBothDialects) {
    if (sanitized_build()) GTEST_SKIP() << "the 64-bit and 32-bit builds cover it";
    const std::string input = std::string("uci\n") + GetParam().commands;
    int plain_status = -1, gui_status = -1;
    const std::string plain = run_with_input_file_text(engine_binary, input, &plain_status);
    const std::string gui = run_with_input_file_text(engine_binary, {"--gui"}, input, &gui_status);
    EXPECT_EQ(plain_status, 0);
    EXPECT_EQ(gui_status, 0);
    ASSERT_FALSE(bestmoves(plain).empty()) << plain;
    EXPECT_EQ(bestmoves(gui), bestmoves(plain));

    const std::vector<PlainSearch> searches = plain_searches(plain);
    std::size_t search = 0;
    int shown = 0;
    unsigned long long last_nodes = 0;
    for (const std::string& line : lines_of(gui)) {
        ASSERT_LT(search, searches.size()) << line;
        const PlainSearch& s = searches[search];
        unsigned long long total = 0;  // the plain search's depths added up
        for (const auto& [depth, nodes] : s.iteration) total += nodes;
        if (line.rfind("bestmove ", 0) == 0) {
            // Each search's last line gives its whole count.
            EXPECT_EQ(last_nodes, total) << "search " << search + 1;
            ++search;
            continue;
        }
        if (line.rfind("info depth ", 0) != 0) continue;
        const int d = int(field(line, "depth"));
        unsigned long long before = 0;  // the nodes of the depths before it
        for (const auto& [depth, nodes] : s.iteration)
            if (depth < d) before += nodes;
        const unsigned long long nodes = field(line, "nodes");
        ASSERT_TRUE(s.figures.count(d)) << "no depth " << d << " in the plain search: " << line;
        // The counts of a depth cut short stand under the depth of the line
        // that stays: the search's total.
        const bool final_counts = line.find(" score ") == std::string::npos && nodes == total;
        EXPECT_TRUE(final_counts || (nodes >= before && s.figures.at(d).count(nodes - before)))
            << "search " << search + 1 << ": " << line;
        last_nodes = nodes;
        ++shown;
    }
    EXPECT_GT(shown, 5);
}

INSTANTIATE_TEST_SUITE_P(Sessions, SameSearch, testing::ValuesIn(same_search_cases), CaseName());

}  // namespace
