#include "support/file_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int exit_status_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

std::string run_with_file_input(const std::string& program, const std::string& input_path, int* status,
                                double timeout) {
    if (status) *status = -1;
    const int input = open(input_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0) return {};
    int from_child[2];
    if (pipe(from_child) != 0) {
        close(input);
        return {};
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(input);
        close(from_child[0]);
        close(from_child[1]);
        return {};
    }
    if (pid == 0) {
        dup2(input, STDIN_FILENO);
        dup2(from_child[1], STDOUT_FILENO);
        close(input);
        close(from_child[0]);
        close(from_child[1]);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        execv(program.c_str(), argv);
        _exit(127);
    }
    close(input);
    close(from_child[1]);

    std::string out;
    const double end = now() + timeout;
    bool timed_out = false;
    for (;;) {
        const double left = end - now();
        if (left <= 0) {
            timed_out = true;
            break;
        }
        pollfd p{from_child[0], POLLIN, 0};
        const int r = poll(&p, 1, int(left * 1000) + 1);
        if (r < 0) continue;
        if (r == 0) continue;  // the loop head notices the timeout
        char chunk[65536];
        const ssize_t n = read(from_child[0], chunk, sizeof chunk);
        if (n <= 0) break;  // the child closed its output
        out.append(chunk, std::size_t(n));
    }
    close(from_child[0]);
    if (timed_out) kill(pid, SIGKILL);
    int raw = 0;
    waitpid(pid, &raw, 0);
    if (status) *status = timed_out ? -1 : exit_status_of(raw);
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
