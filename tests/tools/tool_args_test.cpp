// The command-line tools check their arguments: a refusal is one line of
// reason plus the usage on standard error and status 2, "--help" is the
// usage on standard output and status 0, and good arguments still give the
// usual output.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/paths.h"

namespace {

struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Runs `program` with `args`, no input, and collects both output streams.
ToolRun run_tool(const std::string& program, const std::vector<std::string>& args) {
    ToolRun run;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return run;
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (int fd : {null, out[0], out[1], err[0], err[1]}) close(fd);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open_streams = 2;
    while (open_streams > 0 && poll(fds, 2, 60000) > 0) {
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || fds[k].revents == 0) continue;
            char chunk[4096];
            const ssize_t n = read(fds[k].fd, chunk, sizeof chunk);
            if (n > 0) {
                sinks[k]->append(chunk, std::size_t(n));
            } else {
                close(fds[k].fd);
                fds[k].fd = -1;
                --open_streams;
            }
        }
    }
    for (const pollfd& p : fds)
        if (p.fd >= 0) close(p.fd);
    int wait_status = 0;
    if (waitpid(pid, &wait_status, 0) == pid && WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);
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
        {"empty depth", {"", start_fen}, "whole number"},
        {"no position", {"3"}, "no position"},
        {"only the flag", {"3", "--divide"}, "no position"},
        {"abbreviated flag", {"2", start_fen, "--div"}, "unknown flag: --div"},
        {"unknown flag", {"2", "--fast", start_fen}, "unknown flag: --fast"},
        {"not a position", {"2", "xyz"}, "not a position"},
        {"no kings", {"2", "8/8/8/8/8/8/8/8 w - - 0 1"}, "not a position"},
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

TEST(ToolArguments, PerftDivideListsEachMoveBeforeTheTotal) {
    const ToolRun run = run_tool(perft_binary, {"2", "--divide", "8/8/8/8/8/8/8/K6k w - - 0 1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "a1b1: 3\na1a2: 3\na1b2: 3\n9\n");
}
