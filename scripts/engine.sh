#!/bin/sh
# Builds the engine (64-bit) and starts it, ready for UCI on stdin/stdout.
set -e
cd "$(dirname "$0")/.."
scripts/deps.sh cmake g++ make >&2
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DENGINE_TESTS=OFF >/dev/null
cmake --build build --target engine -j"$(nproc)" >/dev/null
exec build/engine
