#!/bin/sh
# Builds the programs (engine, engine32, perft, bench; not the tests) and
# starts the engine, ready for UCI on standard input and output.
#
# Standard output belongs to the protocol: the build's messages go to
# build/engine-build.log (shown on standard error only when the build fails),
# and the one line saying what started goes to standard error. The build is
# configured only when build/ has no configuration yet (then with Ninja,
# whose check that nothing changed takes a tenth of a second) or it is not a
# Release build; otherwise the build step just checks that nothing changed.
# JOBS=N limits the parallel compile jobs (default: all processors).
set -e
cd "$(dirname "$0")/.."
scripts/deps.sh cmake g++ g++-multilib ninja-build >&2
log=build/engine-build.log
mkdir -p build
if ! grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' build/CMakeCache.txt 2>/dev/null; then
  if [ -f build/CMakeCache.txt ]; then
    # Keep the folder's other choices (tests on or off), change the type only.
    set -- -DCMAKE_BUILD_TYPE=Release
  else
    set -- -G Ninja -DCMAKE_BUILD_TYPE=Release -DENGINE_TESTS=OFF
  fi
  if ! cmake -S . -B build "$@" >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
fi
if ! cmake --build build --target engine engine32 perft bench -j"${JOBS:-$(nproc)}" >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
echo 'Valdrik: UCI engine at build/engine, waiting for "uci"' >&2
exec build/engine
