// Runs a program as a child process with pipes on its standard input and
// output, as a chess interface does with the engine.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class ChildProcess {
public:
    // With an `input_file`, that file is the child's standard input (as
    // `program < file` in a shell) and send() writes nothing. With
    // `capture_errors`, the reads also collect its standard error (see
    // errors()); otherwise it shares the test program's.
    explicit ChildProcess(const std::string& program, const std::vector<std::string>& args = {},
                          const std::string& input_file = "", bool capture_errors = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Writes text as it stands (add the "\n" yourself).
    void send(const std::string& text);
    // Closes the child's standard input (end of input).
    void close_input();
    // Reads until a line equal to `line` or starting with it arrives, or the
    // timeout (seconds of wall time) passes; returns everything read up to
    // and including that line, and sets `found`.
    std::string read_until(const std::string& prefix, double timeout, bool* found = nullptr);
    // Reads everything until the child closes its output (and, when
    // captured, its standard error) or the timeout passes.
    std::string read_all(double timeout);
    // The standard error collected so far.
    const std::string& errors() const { return errors_; }
    // Waits for the child to end; its exit status, or -1 on timeout / signal.
    int wait_exit(double timeout);
    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    // Whether the child has closed its standard output (or never had one).
    bool output_closed() const { return out_ < 0; }

private:
    bool fill(double timeout);  // reads what is available within the timeout
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string buffer_, errors_;
    bool exited_ = false;
    int status_ = -1;
};

// Runs a program with the given text on its standard input and returns its
// whole standard output; `status` receives the exit status.
std::string run_with_input(const std::string& program, const std::string& input, int* status = nullptr,
                           double timeout = 600);
