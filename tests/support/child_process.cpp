/*
 * Runs a program as a child process with its standard streams on pipes, for tests that talk to it
 * as a user would. Text goes out through send; fill is the single place that reads, moving
 * whatever has arrived into one buffer per stream, and the read calls loop on it until a line, the
 * end of output or a deadline. A descriptor of -1 means closed throughout. Waiting for the exit
 * reaps the child, and the destructor kills one that was not reaped.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& input_file, bool capture_errors) {
    int to_child[2], from_child[2], errors[2] = {-1, -1};
    if (input_file.empty()) {
        if (pipe(to_child) != 0) return;
    } else {
        // With an input file there is no pipe to write to, so in_ stays -1 and send does nothing.
        // The dup2 onto standard input clears close-on-exec for the copy the program keeps.
        to_child[0] = open(input_file.c_str(), O_RDONLY | O_CLOEXEC);
        to_child[1] = -1;
        if (to_child[0] < 0) return;
    }
    if (pipe(from_child) != 0 || (capture_errors && pipe(errors) != 0)) {
        close(to_child[0]);
        if (to_child[1] >= 0) close(to_child[1]);
        return;
    }
    // Writing to a child that has exited then makes write fail, which ends send, instead of
    // killing the test process.
    signal(SIGPIPE, SIG_IGN);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(to_child[0], STDIN_FILENO);
        dup2(from_child[1], STDOUT_FILENO);
        if (capture_errors) dup2(errors[1], STDERR_FILENO);
        close(to_child[0]);
        if (to_child[1] >= 0) close(to_child[1]);
        close(from_child[0]);
        close(from_child[1]);
        if (capture_errors) {
            close(errors[0]);
            close(errors[1]);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream flushing of the
        // copied test process, and wait_exit reports 127.
        _exit(127);
    }
    // The parent must drop the child's ends: while it held a write end itself, reading would never
    // reach the end of the output.
    close(to_child[0]);
    close(from_child[1]);
    if (capture_errors) close(errors[1]);
    if (pid_ < 0) {
        if (to_child[1] >= 0) close(to_child[1]);
        close(from_child[0]);
        if (capture_errors) close(errors[0]);
        return;
    }
    in_ = to_child[1];
    out_ = from_child[0];
    err_ = errors[0];
}

ChildProcess::~ChildProcess() {
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void ChildProcess::send(const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    // A pipe may accept only part of the text, so the rest is offered again until all is written
    // or an error occurs.
    while (left > 0 && in_ >= 0) {
        const ssize_t n = write(in_, p, left);
        if (n <= 0) break;
        p += n;
        left -= std::size_t(n);
    }
}

void ChildProcess::close_input() {
    if (in_ >= 0) close(in_);
    in_ = -1;
}

// Waits once, up to timeout seconds, and reads at most one chunk per stream. True means that
// standard output grew; false covers a timeout, an end of stream and error text alone.
bool ChildProcess::fill(double timeout) {
    if (out_ < 0 && err_ < 0) return false;
    pollfd p[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};  // poll skips a closed (-1) one
    const int r = poll(p, 2, int(timeout * 1000));
    if (r <= 0) return false;
    int* fds[2] = {&out_, &err_};
    std::string* sinks[2] = {&buffer_, &errors_};
    bool output = false;
    for (int k = 0; k < 2; ++k) {
        if (*fds[k] < 0 || p[k].revents == 0) continue;
        char chunk[65536];
        const ssize_t n = read(*fds[k], chunk, sizeof chunk);
        if (n <= 0) {
            // End of stream or a read error: marking the descriptor -1 makes poll skip it and lets
            // the reading loops finish.
            close(*fds[k]);
            *fds[k] = -1;
            continue;
        }
        sinks[k]->append(chunk, std::size_t(n));
        output = output || k == 0;
    }
    return output;
}

std::string ChildProcess::read_until(const std::string& prefix, double timeout, bool* found) {
    const double end = now() + timeout;
    std::size_t scanned = 0;
    for (;;) {
        // Look for a complete line that starts with the prefix.
        std::size_t line_start = scanned;
        for (;;) {
            const std::size_t nl = buffer_.find('\n', line_start);
            if (nl == std::string::npos) break;
            if (buffer_.compare(line_start, prefix.size(), prefix) == 0) {
                std::string out = buffer_.substr(0, nl + 1);
                buffer_.erase(0, nl + 1);
                if (found) *found = true;
                return out;
            }
            line_start = nl + 1;
        }
        // Complete lines are not searched twice, but an unfinished one is. With "ab\nrea"
        // buffered, scanning resumes at 3, so a later "dyok\n" completes a match for "readyok".
        scanned = line_start;
        const double left = end - now();
        // A false from fill is not enough to stop, as only error text may have come; standard
        // output must be closed too.
        if (left <= 0 || (!fill(left) && out_ < 0)) break;
    }
    if (found) *found = false;
    // Without a match the caller gets everything buffered, including an unfinished line, and later
    // calls do not see it again.
    std::string out = buffer_;
    buffer_.clear();
    return out;
}

std::string ChildProcess::read_all(double timeout) {
    const double end = now() + timeout;
    while (out_ >= 0 || err_ >= 0) {
        const double left = end - now();
        if (left <= 0) break;
        fill(left);
    }
    std::string out = buffer_;
    buffer_.clear();
    return out;
}

int ChildProcess::wait_exit(double timeout) {
    // A child can be reaped only once, so repeated calls answer from the stored status.
    if (exited_) return status_;
    const double end = now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            exited_ = true;
            // Death by a signal gives -1, the same value as a timeout.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return status_;
        }
        if (now() > end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::string run_with_input(const std::string& program, const std::string& input, int* status, double timeout) {
    ChildProcess child(program);
    // Feed the input from a thread so that a large input cannot dead-lock
    // against a large output.
    std::thread writer([&] {
        child.send(input);
        child.close_input();
    });
    std::string out = child.read_all(timeout);
    // The thread holds references to child and input, so it must end before they do. Meanwhile it
    // touches only in_, which read_all does not use.
    writer.join();
    const int s = child.wait_exit(10);
    if (status) *status = s;
    return out;
}
