#!/bin/sh
# Builds both programs, the tools and the tests (64-bit, 32-bit and under
# AddressSanitizer/UBSan), then runs every test.
set -e
cd "$(dirname "$0")/.."
scripts/deps.sh cmake g++ g++-multilib make googletest
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DENGINE_TESTS=ON -DENGINE_SANITIZE=ON
cmake --build build -j"$(nproc)"
cd build
ctest --output-on-failure -j2 --timeout 900
