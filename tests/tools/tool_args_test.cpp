// The command-line tools check their arguments: a refusal is one line of
// reason plus the usage on standard error and status 2, "--help" is the
// usage on standard output and status 0, and good arguments still give the
// usual output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/paths.h"
#include "support/uci_session.h"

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

// ---------------------------------------------------------------------------
// A seeded random stream of argument vectors: positions of known counts,
// mutated or not, with depths and flags good and bad. perft must never
// crash; it answers with status 0 and a count only when the arguments are
// well formed (and then, on an untouched position, the right count), and
// otherwise with status 2, one reason line and the usage. The engine reads
// every position as perft does: it refuses exactly the ones perft refuses.

namespace {

enum class Form { good, bad, unsure };

// Whether every word after the depth that starts with '-' and is longer
// than that is "--divide".
bool flags_fine(const std::vector<std::string>& args) {
    for (std::size_t i = 1; i < args.size(); ++i)
        if (args[i].size() > 1 && args[i][0] == '-' && args[i] != "--divide") return false;
    return true;
}

std::string last_line(const std::string& out) {
    if (out.size() < 2) return out;
    const std::size_t start = out.find_last_of('\n', out.size() - 2);
    return start == std::string::npos ? out : out.substr(start + 1);
}

bool all_digits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> split_blanks(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// How a FEN text reads by its form alone: eight ranks of eight squares in
// piece letters and digits, "w" or "b", castling "-" or letters of KQkq,
// en passant "-" or a square, up to two counters of digits. Whether the
// position is legal is not judged here (a good form may still be refused),
// nor what the rules leave open (adjacent digits, castling letters repeated
// or out of order, a sign on a counter, fewer than four fields after the
// side to move).
Form fen_form(const std::string& text) {
    if (text.find_first_of("\t\n\v\f\r") != std::string::npos) return Form::unsure;
    if (text.empty() || text.front() == ' ' || text.back() == ' ' || text.find("  ") != std::string::npos)
        return Form::unsure;
    const std::vector<std::string> f = split_blanks(text);
    if (f.size() < 2 || f.size() > 6) return Form::bad;
    int ranks = 1, squares = 0;
    bool unsure = false;
    char last = 0;
    for (const char c : f[0]) {
        if (c == '/') {
            if (squares != 8) return Form::bad;
            ++ranks;
            squares = 0;
        } else if (c >= '1' && c <= '8') {
            if (last >= '1' && last <= '8') unsure = true;
            squares += c - '0';
        } else if (std::string("PNBRQKpnbrqk").find(c) != std::string::npos) {
            ++squares;
        } else {
            return Form::bad;
        }
        if (squares > 8) return Form::bad;
        last = c;
    }
    if (ranks != 8 || squares != 8) return Form::bad;
    if (f[1] != "w" && f[1] != "b") return Form::bad;
    if (f.size() < 4) return Form::unsure;
    if (f[2] != "-") {
        if (f[2].find_first_not_of("KQkq") != std::string::npos) return Form::bad;
        for (std::size_t i = 1; i < f[2].size(); ++i)  // repeated or out of the order KQkq
            if (std::string("KQkq").find(f[2][i - 1]) >= std::string("KQkq").find(f[2][i])) unsure = true;
    }
    if (f[3] != "-" && !(f[3].size() == 2 && f[3][0] >= 'a' && f[3][0] <= 'h' && f[3][1] >= '1' && f[3][1] <= '8'))
        return Form::bad;
    for (std::size_t i = 4; i < f.size(); ++i) {
        if (all_digits(f[i])) {
            if (f[i].size() > 9) unsure = true;  // beyond what a counter holds
        } else if ((f[i][0] == '+' || f[i][0] == '-') && all_digits(f[i].substr(1))) {
            unsure = true;
        } else {
            return Form::bad;
        }
    }
    return unsure ? Form::unsure : Form::good;
}

struct KnownCount {
    const char* fen;
    std::uint64_t depth1, depth2;
};

// From perft.epd: castling, en passant and promotions among them.
const KnownCount known_counts[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 20, 400},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 48, 2039},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 14, 191},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 6, 264},
    {"4k3/8/8/KPp4r/8/8/6P1/8 w - c6 0 1", 6, 102},
    {"8/6p1/8/8/R2Pp2k/8/6P1/4K3 b - d3 0 1", 7, 113},
    {"8/8/8/8/8/8/8/K6k w - -", 3, 9},
};

struct ArgumentVector {
    std::vector<std::string> args;
    std::string fen;          // the FEN words, joined by blanks
    Form form = Form::good;   // of the whole vector
    bool help = false;        // "--help" or "-h" among the words: the usage, whatever else
    std::int64_t count = -1;  // the known count, when the position is untouched
};

class ArgumentMaker {
public:
    explicit ArgumentMaker(std::uint32_t seed) : random_(seed) {}

    ArgumentVector make() {
        ArgumentVector v;
        const KnownCount& known = known_counts[below(std::size(known_counts))];
        std::string fen = known.fen;
        const bool touched = chance(75);
        if (touched)
            for (unsigned k = 0, n = 1 + below(3); k < n; ++k) fen = mutated(fen);
        v.fen = fen;
        const Form form = fen_form(fen);
        // Depths that end at once: 1 or 2, or a word that is no depth.
        static const char* const bad_depths[] = {"0",   "-1", "abc", "101",  "99999999999", "3x",  "+2", "",
                                                 " 1",  "1 ", "0x2", "1e1",  "2147483648",  "-0",  "1.0"};
        std::string depth;
        bool depth_good = chance(80);
        int plies = 0;
        if (depth_good) {
            plies = 1 + int(below(2));
            depth = std::to_string(plies);
        } else {
            depth = bad_depths[below(std::size(bad_depths))];
        }
        v.args.push_back(depth);
        // The FEN as one word or as its blank-separated words.
        std::vector<std::string> words = chance(50) ? std::vector<std::string>{fen} : split_blanks(fen);
        if (words.empty()) words.push_back(fen);
        bool flag_bad = false;
        for (const std::string& w : words) v.args.push_back(w);
        if (chance(25)) {
            static const char* const flags[] = {"--divide", "--divide", "--div", "-x", "--", "--fast", "-d"};
            const std::string flag = flags[below(std::size(flags))];
            v.args.insert(v.args.begin() + 1 + below(unsigned(v.args.size())), flag);
            flag_bad = flag != "--divide";
        }
        if (chance(2))
            v.args.insert(v.args.begin() + below(unsigned(v.args.size()) + 1), chance(50) ? "--help" : "-h");
        for (const std::string& a : v.args) v.help = v.help || a == "--help" || a == "-h";
        // A FEN word that looks like a flag ("-" alone does not) is refused
        // as one.
        flag_bad = flag_bad || !flags_fine(v.args);
        if (!depth_good || flag_bad || form == Form::bad) v.form = Form::bad;
        else v.form = form;
        if (!touched && v.form != Form::bad && !v.help) v.count = std::int64_t(plies == 1 ? known.depth1 : known.depth2);
        return v;
    }

private:
    unsigned below(std::size_t n) { return unsigned(random_() % n); }
    bool chance(unsigned percent) { return below(100) < percent; }

    char any_char() {
        static const std::string fen_chars = "PNBRQKpnbrqk0123456789/-wbKQkqacdefgh xX+";
        if (chance(80)) return fen_chars[below(fen_chars.size())];
        char c;
        do c = char(1 + below(255));
        while (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r');
        return c;
    }

    std::string mutated(std::string fen) {
        const unsigned at = below(fen.size());
        switch (below(6)) {
        case 0: fen[at] = any_char(); break;
        case 1: fen.insert(fen.begin() + at, any_char()); break;
        case 2: fen.erase(at, 1); break;
        case 3: {  // a word dropped
            std::vector<std::string> w = split_blanks(fen);
            w.erase(w.begin() + below(w.size()));
            fen = join(w);
            break;
        }
        case 4: {  // a word repeated
            std::vector<std::string> w = split_blanks(fen);
            const unsigned i = below(w.size());
            w.insert(w.begin() + i, w[i]);
            fen = join(w);
            break;
        }
        default: fen += chance(50) ? " 0" : " x"; break;
        }
        return fen.empty() ? "8" : fen;
    }

    static std::string join(const std::vector<std::string>& words) {
        std::string text;
        for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
        return text;
    }

    std::mt19937 random_;
};

}  // namespace

TEST(ToolArguments, PerftSurvivesRandomArguments) {
    ArgumentMaker maker(20);
    const int runs = sanitized_build() ? 150 : 400;
    std::string engine_input = "uci\n";
    std::vector<bool> perft_took;  // per FEN sent to the engine: whether perft took it
    int took = 0, refused = 0;
    for (int i = 0; i < runs; ++i) {
        const ArgumentVector v = maker.make();
        std::string shown;
        for (const std::string& a : v.args) shown += " '" + a + "'";
        SCOPED_TRACE("perft" + shown);
        const ToolRun run = run_tool(perft_binary, v.args);
        ASSERT_TRUE(run.status == 0 || run.status == 2) << "status " << run.status << "\n" << run.err;
        if (v.help) {
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(first_line(run.out), "usage: perft DEPTH FEN [--divide]");
            continue;
        }
        if (run.status == 0) {
            ++took;
            EXPECT_NE(v.form, Form::bad) << "took malformed arguments";
            const std::string count = last_line(run.out);
            EXPECT_TRUE(count.size() > 1 && all_digits(count.substr(0, count.size() - 1))) << run.out;
            EXPECT_EQ(run.err.rfind("time ", 0), 0u) << run.err;
            if (v.count >= 0) {
                EXPECT_EQ(count, std::to_string(v.count) + "\n");
            }
        } else {
            ++refused;
            EXPECT_EQ(v.count, -1) << "refused a known position";
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(first_line(run.err).rfind("perft: ", 0), 0u) << run.err;
            EXPECT_NE(run.err.find("\nusage: perft"), std::string::npos) << run.err;
        }
        // Positions that perft judged by the FEN alone: a good depth and no
        // flag but "--divide".
        const bool fen_decides = (v.args[0] == "1" || v.args[0] == "2") && flags_fine(v.args);
        if (fen_decides && v.fen.find("moves") == std::string::npos) {
            engine_input += "position fen " + v.fen + "\nisready\n";
            perft_took.push_back(run.status == 0);
        }
    }
    // Both answers come up in every stream of this size, and most positions
    // go to the engine as well.
    EXPECT_GT(took, runs / 10);
    EXPECT_GT(refused, runs / 10);
    EXPECT_GT(int(perft_took.size()), runs / 3);

    int status = -2;
    const std::string out = uci_test::run_engine(engine_input, &status, 120);
    EXPECT_EQ(status, 0);
    std::vector<std::string> answers;  // what the engine printed before each "readyok"
    const std::string ready = "readyok \n\n";
    std::size_t from = out.find("uciok \n");
    ASSERT_NE(from, std::string::npos) << out;
    from += 7;
    for (std::size_t at; (at = out.find(ready, from)) != std::string::npos; from = at + ready.size())
        answers.push_back(out.substr(from, at - from));
    ASSERT_EQ(answers.size(), perft_took.size()) << out;
    std::istringstream sent(engine_input);
    std::string line;
    std::getline(sent, line);  // "uci"
    for (std::size_t i = 0; i < answers.size(); ++i) {
        std::getline(sent, line);
        const bool engine_took = answers[i].find("WARNING") == std::string::npos;
        EXPECT_EQ(engine_took, bool(perft_took[i])) << line << "\nengine: " << answers[i];
        std::getline(sent, line);  // "isready"
    }
}
