// Locations the build hands to the tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

// Files the tests read (perft counts, reference sessions, fixtures) live in
// tests/data of the source tree; `name` is relative to that folder.
inline std::string test_data(const std::string& name) { return std::string(TEST_DATA) + "/" + name; }
inline constexpr const char* engine_binary = ENGINE_BIN;
inline constexpr const char* perft_binary = PERFT_BIN;
inline constexpr const char* bench_binary = BENCH_BIN;
// "" for the 64-bit build, "32" for the 32-bit one, "_asan" under the sanitizers.
inline constexpr const char* test_variant = TEST_VARIANT;
inline bool sanitized_build() { return std::string(TEST_VARIANT) == "_asan"; }

// The whole content of a file, bytes as they are ("" when it cannot be read).
inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
