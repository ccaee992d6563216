// Argument checks shared by the command-line tools: a refusal is one line
// saying why, then the usage, on standard error with status 2; "--help"
// prints the usage on standard output with status 0.
#pragma once

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

inline bool asks_for_help(const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }

// A flag is a word starting with '-' and longer than that: a lone "-" is
// a FEN field (no castling rights, no en passant square).
inline bool looks_like_flag(const char* arg) { return arg[0] == '-' && arg[1] != '\0'; }

inline int show_usage(const char* usage) {
    std::fputs(usage, stdout);
    return 0;
}

inline int refuse(const char* program, const std::string& reason, const char* usage) {
    std::fprintf(stderr, "%s: %s\n", program, reason.c_str());
    std::fputs(usage, stderr);
    return 2;
}

// A whole number from 1 up, digits only, that fits an int.
inline bool read_positive_int(const char* text, int& value) {
    const char* end = text + std::strlen(text);
    if (text == end || *text < '0' || *text > '9') return false;
    const auto [stop, error] = std::from_chars(text, end, value);
    return error == std::errc() && stop == end && value >= 1;
}
