// Runs a program with a file as its standard input, as `program < file`
// does in a shell. The engine polls its input during a search and drops the
// lines it reads there, so whether the input is a file or a pipe changes
// what it sees; the reference sessions are defined with a file.
#pragma once

#include <string>

// Runs `program` with the file at `input_path` as standard input and returns
// its whole standard output; `status` receives the exit status (-1 when the
// program was killed by a signal or ran past `timeout` seconds).
std::string run_with_file_input(const std::string& program, const std::string& input_path, int* status = nullptr,
                                double timeout = 600);

// Writes `text` to a temporary file and runs `program` with it as standard
// input, as above; the file is removed afterwards.
std::string run_with_input_file_text(const std::string& program, const std::string& text, int* status = nullptr,
                                     double timeout = 600);
