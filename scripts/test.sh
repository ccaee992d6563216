#!/bin/sh
# Builds both programs, the tools and the tests (64-bit, 32-bit and under
# AddressSanitizer/UBSan), then runs every test.
# JOBS=N limits the parallel compile jobs (default: all processors).
set -e
cd "$(dirname "$0")/.."
scripts/deps.sh cmake g++ g++-multilib ninja-build googletest
# A new build folder uses Ninja; an existing one keeps its generator.
generator=""
[ -f build/CMakeCache.txt ] || generator="-G Ninja"
cmake -S . -B build $generator -DCMAKE_BUILD_TYPE=Release -DENGINE_TESTS=ON -DENGINE_SANITIZE=ON
cmake --build build -j"${JOBS:-$(nproc)}"
cd build
ctest --output-on-failure -j2 --timeout 900
