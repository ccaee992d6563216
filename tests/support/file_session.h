// Runs a program with a file as its standard input, as `program < file`
// does in a shell. The engine polls its input during a search and drops the
// lines it reads there, so whether the input is a file or a pipe changes
// what it sees; the reference sessions are defined with a file.
#pragma once

#include <string>
#include <vector>

// Runs `program` with the file at `input_path` as standard input and returns
// its whole standard output; `status` receives the exit status (-1 when the
// program was killed by a signal or ran past `timeout` seconds).
std::string run_with_file_input(const std::string& program, const std::string& input_path, int* status = nullptr,
                                double timeout = 600);

// The same, with arguments for the program. With `errors`, its standard
// error is collected there; otherwise it shares the test program's.
std::string run_with_file_input(const std::string& program, const std::vector<std::string>& args,
                                const std::string& input_path, int* status = nullptr, double timeout = 600,
                                std::string* errors = nullptr);

// The sessions of a folder of tests/data: the names of its `NN.in` files
// without the extension, sorted; {"Missing"} when there are none, so that a
// test over them fails for want of its files rather than running no case.
std::vector<std::string> session_names(const std::string& folder);

// A temporary file holding `text`, removed when the object goes.
class TempTextFile {
public:
    explicit TempTextFile(const std::string& text);
    ~TempTextFile();
    TempTextFile(const TempTextFile&) = delete;
    TempTextFile& operator=(const TempTextFile&) = delete;
    // Empty when the file could not be made.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Writes `text` to a temporary file and runs `program` with it as standard
// input, as above; the file is removed afterwards.
std::string run_with_input_file_text(const std::string& program, const std::string& text, int* status = nullptr,
                                     double timeout = 600);
std::string run_with_input_file_text(const std::string& program, const std::vector<std::string>& args,
                                     const std::string& text, int* status = nullptr, double timeout = 600,
                                     std::string* errors = nullptr);
