#include "support/file_session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "support/child_process.h"

std::string run_with_file_input(const std::string& program, const std::string& input_path, int* status,
                                double timeout) {
    if (status) *status = -1;
    ChildProcess child(program, {}, input_path);
    if (!child.started()) return {};
    std::string out = child.read_all(timeout);
    // Past the timeout the child is still writing: the destructor kills it.
    const int s = child.output_closed() ? child.wait_exit(timeout) : -1;
    if (status) *status = s;
    return out;
}

std::string run_with_input_file_text(const std::string& program, const std::string& text, int* status,
                                     double timeout) {
    std::string name = (std::filesystem::temp_directory_path() / "engine_session_XXXXXX").string();
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        if (status) *status = -1;
        return {};
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += std::size_t(n);
    }
    close(fd);
    std::string out = run_with_file_input(program, name, status, timeout);
    std::remove(name.c_str());
    return out;
}
