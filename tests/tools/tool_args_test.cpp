// The command-line tools check their arguments: a refusal is one line of
// reason plus the usage on standard error and status 2, "--help" is the
// usage on standard output and status 0, and good arguments still give the
// usual output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/paths.h"

namespace {

struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Runs `program` with `args`, no input, and collects both output streams.
ToolRun run_tool(const std::string& program, const std::vector<std::string>& args) {
    ChildProcess child(program, args, "/dev/null", true);
    ToolRun run;
    run.out = child.read_all(60);
    run.err = child.errors();
    run.status = child.wait_exit(60);
    return run;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

const std::string start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct BadArguments {
    const char* label;
    std::vector<std::string> args;
    const char* reason;  // part of the first line on standard error
};

void expect_refused(const char* tool, const std::string& program, const BadArguments& bad) {
    const ToolRun run = run_tool(program, bad.args);
    EXPECT_EQ(run.status, 2) << bad.label;
    EXPECT_EQ(run.out, "") << bad.label << ": nothing on standard output";
    EXPECT_EQ(first_line(run.err).rfind(std::string(tool) + ": ", 0), 0u) << bad.label << ": " << run.err;
    EXPECT_NE(first_line(run.err).find(bad.reason), std::string::npos) << bad.label << ": " << run.err;
    EXPECT_NE(run.err.find("\nusage: " + std::string(tool)), std::string::npos) << bad.label << ": " << run.err;
}

}  // namespace

TEST(ToolArguments, PerftRefusesBadArguments) {
    const std::vector<BadArguments> cases = {
        {"nothing", {}, "no depth"},
        {"letters", {"abc", start_fen}, "whole number"},
        {"negative", {"-1", start_fen}, "whole number"},
        {"zero", {"0", start_fen}, "whole number"},
        {"fraction", {"2.5", start_fen}, "whole number"},
        {"trailing letters", {"3x", start_fen}, "whole number"},
        {"plus sign", {"+3", start_fen}, "whole number"},
        {"too large", {"99999999999", start_fen}, "whole number"},
        // Deeper than the count's stack can hold (one move list a ply).
        {"beyond the stack", {"10000", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"}, "from 1 to 100: 10000"},
        {"one beyond the maximum", {"101", start_fen}, "from 1 to 100: 101"},
        {"largest int", {"2147483647", start_fen}, "from 1 to 100"},
        {"empty depth", {"", start_fen}, "whole number"},
        {"no position", {"3"}, "no position"},
        {"only the flag", {"3", "--divide"}, "no position"},
        {"abbreviated flag", {"2", start_fen, "--div"}, "unknown flag: --div"},
        {"unknown flag", {"2", "--fast", start_fen}, "unknown flag: --fast"},
        {"not a position", {"2", "xyz"}, "not a position"},
        {"no kings", {"2", "8/8/8/8/8/8/8/8 w - - 0 1"}, "not a position (White has no king)"},
        // The FEN is read as the engine reads it.
        {"seven ranks", {"1", "4k3/8/3B4/3pP3/8/8/4K3 w - d6 0 1"}, "not a position (7 ranks instead of 8)"},
        {"unknown letter", {"1", "Kxk w - - 0 1"}, "'x' is no piece letter"},
        {"trailing words", {"1", "4k3/8/8/8/8/8/8/4K3", "hello", "world"}, "side to move 'hello' is not w or b"},
        {"no side to move", {"1", "4k3/8/8/8/8/8/8/4K3"}, "no side to move"},
        {"waiting king in check", {"1", "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"}, "Black is in check with White to move"},
        {"kings touching", {"1", "8/8/8/3kK3/8/8/8/8 b - - 0 1"}, "the kings touch"},
    };
    for (const BadArguments& bad : cases) expect_refused("perft", perft_binary, bad);
}

TEST(ToolArguments, BenchRefusesAnyArgument) {
    const std::vector<BadArguments> cases = {
        {"unknown flag", {"--depth"}, "unknown flag: --depth"},
        {"short flag", {"-x"}, "unknown flag: -x"},
        {"a word", {"12"}, "unexpected argument: 12"},
    };
    for (const BadArguments& bad : cases) expect_refused("bench", bench_binary, bad);
}

TEST(ToolArguments, HelpPrintsUsageOnStandardOutput) {
    struct Help {
        const char* program;
        std::vector<std::string> args;
        const char* usage;
    };
    const std::vector<Help> cases = {
        {perft_binary, {"--help"}, "usage: perft DEPTH FEN [--divide]"},
        {perft_binary, {"3", start_fen, "-h"}, "usage: perft DEPTH FEN [--divide]"},
        {bench_binary, {"--help"}, "usage: bench"},
    };
    for (const Help& help : cases) {
        const ToolRun run = run_tool(help.program, help.args);
        EXPECT_EQ(run.status, 0) << help.program;
        EXPECT_EQ(first_line(run.out), help.usage);
        EXPECT_EQ(run.err, "") << help.program;
    }
}

TEST(ToolArguments, PerftCountIsTheLastLineOfStandardOutput) {
    // The FEN as one word or as its fields gives the same count; timings go
    // to standard error only.
    std::vector<std::string> split_fields = {"3"};
    for (std::size_t at = 0, next; at != std::string::npos; at = next == std::string::npos ? next : next + 1) {
        next = start_fen.find(' ', at);
        split_fields.push_back(start_fen.substr(at, next == std::string::npos ? next : next - at));
    }
    for (const auto& args : {std::vector<std::string>{"3", start_fen}, split_fields}) {
        const ToolRun run = run_tool(perft_binary, args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "8902\n");
        EXPECT_EQ(run.err.rfind("time ", 0), 0u) << run.err;
    }
}

// The deepest count allowed runs; its usage names the maximum. (A mated
// position has no move path of any depth.)
TEST(ToolArguments, PerftTakesDepthsUpToItsMaximum) {
    const ToolRun mated = run_tool(perft_binary, {"100", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3"});
    EXPECT_EQ(mated.status, 0) << mated.err;
    EXPECT_EQ(mated.out, "0\n");
    const ToolRun help = run_tool(perft_binary, {"--help"});
    EXPECT_NE(help.out.find("DEPTH     a whole number from 1 to 100\n"), std::string::npos) << help.out;
}

// An en-passant square taken by a piece is read as "-", as the engine reads
// it: no capture onto it is counted, and none is listed twice.
TEST(ToolArguments, PerftReadsAnOccupiedEnPassantSquareAsNone) {
    const ToolRun own = run_tool(perft_binary, {"1", "4k3/8/3B4/3pP3/8/8/8/4K3 w - d6 0 1"});
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(own.out, "13\n");
    const ToolRun enemy = run_tool(perft_binary, {"1", "--divide", "4k3/8/3b4/3pP3/8/8/8/4K3 w - d6 0 1"});
    EXPECT_EQ(enemy.status, 0) << enemy.err;
    std::size_t listed = 0;
    for (std::size_t at = enemy.out.find("e5d6: "); at != std::string::npos; at = enemy.out.find("e5d6: ", at + 1))
        ++listed;
    EXPECT_EQ(listed, 1u) << enemy.out;
    const ToolRun plain = run_tool(perft_binary, {"1", "--divide", "4k3/8/3b4/3pP3/8/8/8/4K3 w - - 0 1"});
    EXPECT_EQ(enemy.out, plain.out);
}

TEST(ToolArguments, PerftDivideListsEachMoveBeforeTheTotal) {
    const ToolRun run = run_tool(perft_binary, {"2", "--divide", "8/8/8/8/8/8/8/K6k w - - 0 1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "a1b1: 3\na1a2: 3\na1b2: 3\n9\n");
}
