// The coverage-guided fuzzer's sessions replayed: the seed sessions it starts
// from (tests/data/fuzz/seeds/) and the reproductions of the faults it has
// found (tests/data/fuzz/repro/), each given to the engine of this build as a
// file on its standard input, as the fuzzer gives them. Every session must
// end by itself at the end of its input, and again when "stop" and "quit"
// follow its last line; either way within a bound, with nothing on standard
// error (where a sanitizer reports) and no failed self-check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_session.h"
#include "support/paths.h"
#include "support/uci_session.h"

namespace {

using uci_test::count_lines;

struct SessionFile {
    std::string name;  // the case name: folder and file, letters, digits and '_'
    std::string file;  // the file, relative to tests/data
};

void PrintTo(const SessionFile& session, std::ostream* out) { *out << session.file; }

std::vector<SessionFile> session_files() {
    std::vector<SessionFile> files;
    for (const char* folder : {"seeds", "repro"}) {
        const std::string relative = std::string("fuzz/") + folder;
        for (const std::string& stem : session_names(relative)) {
            std::string name = std::string(folder) + "_" + stem;
            for (char& c : name)
                if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
            files.push_back({name, relative + "/" + stem + ".in"});
        }
    }
    return files;
}

// Whether a line of the session is "quit" (a CR before the line end is no
// part of a line), which ends the engine with status 1 wherever it is read.
bool has_quit_line(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "quit") return true;
    }
    return false;
}

// Far beyond what any of these sessions takes (well under a second each,
// under the sanitizers too), so that only a search that never ends hits it.
constexpr double BOUND_SECONDS = 30;

void expect_clean_end(const std::string& input, int expected_status, const char* how) {
    SCOPED_TRACE(how);
    int status = -2;
    std::string errors;
    const std::string out =
        run_with_input_file_text(engine_binary, {}, input, &status, BOUND_SECONDS, &errors);
    EXPECT_EQ(status, expected_status) << "-1: killed by a signal or still running after " << BOUND_SECONDS
                                       << " s\n" << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    EXPECT_EQ(errors, "") << "the engine wrote to standard error";
    EXPECT_EQ(count_lines(out, "ERROR"), 0) << out;
    EXPECT_EQ(count_lines(out, "white test_"), 0) << out;
}

class FuzzCorpus : public testing::TestWithParam<SessionFile> {};

TEST_P(FuzzCorpus, EndsCleanlyAtEndOfInputAndAfterStopQuit) {
    const std::string text = read_file(test_data(GetParam().file));
    ASSERT_FALSE(text.empty()) << GetParam().file;
    expect_clean_end(text, has_quit_line(text) ? 1 : 0, "as it stands");
    // The two lines end as the file's own lines do.
    const std::string end = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    const std::string closed = text.back() == '\n' ? text : text + end;
    expect_clean_end(closed + "stop" + end + "quit" + end, 1, "with stop and quit after it");
}

INSTANTIATE_TEST_SUITE_P(Sessions, FuzzCorpus, testing::ValuesIn(session_files()), CaseName());

}  // namespace
