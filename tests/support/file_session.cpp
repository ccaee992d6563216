/*
 * Starts a program with a file as its standard input, collects its output until it closes or a
 * timeout passes, and reports the exit status. The overloads that take text write it to a
 * temporary file first and end in the same path-based function, so the child is created in one
 * place.
 */
#include "support/file_session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <algorithm>
#include <system_error>

#include "support/child_process.h"
#include "support/paths.h"

std::string run_with_file_input(const std::string& program, const std::string& input_path, int* status,
                                double timeout) {
    return run_with_file_input(program, {}, input_path, status, timeout);
}

std::string run_with_file_input(const std::string& program, const std::vector<std::string>& args,
                                const std::string& input_path, int* status, double timeout, std::string* errors) {
    // Set first, so a program that cannot be started leaves -1.
    if (status) *status = -1;
    ChildProcess child(program, args, input_path, errors != nullptr);
    if (!child.started()) return {};
    std::string out = child.read_all(timeout);
    // Past the timeout the child is still writing: the destructor kills it.
    const int s = child.output_closed() ? child.wait_exit(timeout) : -1;
    if (status) *status = s;
    if (errors) *errors = child.errors();
    return out;
}

std::vector<std::string> session_names(const std::string& folder) {
    std::vector<std::string> names;
    // With an error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(test_data(folder), error))
        if (entry.path().extension() == ".in") names.push_back(entry.path().stem().string());
    // Directory order is unspecified; sorting makes it the same on every run.
    std::sort(names.begin(), names.end());
    if (names.empty()) names.push_back("Missing");
    return names;
}

std::string run_with_input_file_text(const std::string& program, const std::string& text, int* status,
                                     double timeout) {
    return run_with_input_file_text(program, {}, text, status, timeout);
}

TempTextFile::TempTextFile(const std::string& text) {
    std::string name = (std::filesystem::temp_directory_path() / "engine_session_XXXXXX").string();
    // mkstemp() writes the chosen name over the X's in place, so `name` must be writable.
    const int fd = mkstemp(name.data());
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < text.size()) {
        // write() may take only part of the text, so each pass goes on from `done`.
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += std::size_t(n);
    }
    close(fd);
    path_ = name;
}

TempTextFile::~TempTextFile() {
    if (!path_.empty()) std::remove(path_.c_str());
}

std::string run_with_input_file_text(const std::string& program, const std::vector<std::string>& args,
                                     const std::string& text, int* status, double timeout, std::string* errors) {
    // Must outlive the run: its destructor removes the file.
    const TempTextFile file(text);
    if (file.path().empty()) {
        if (status) *status = -1;
        return {};
    }
    return run_with_file_input(program, args, file.path(), status, timeout, errors);
}
