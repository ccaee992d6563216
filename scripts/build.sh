#!/bin/sh
# Builds the four programs (engine, engine32, perft, bench; not the tests)
# in build/, quietly: standard output stays untouched, the build's messages
# go to build/programs-build.log and appear on standard error only when the
# build fails.
#
# build/ is configured only when it has no configuration yet (then with
# Ninja, whose check that nothing changed takes a tenth of a second) or when
# it is not a Release build; otherwise the build step just checks that
# nothing changed. JOBS=N limits the parallel compile jobs (default: all
# processors).
set -e
cd "$(dirname "$0")/.."
scripts/deps.sh cmake g++ g++-multilib ninja-build >&2
mkdir -p build
log=build/programs-build.log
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
