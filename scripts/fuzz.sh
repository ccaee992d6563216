#!/bin/sh
# Coverage-guided fuzzing of the engine's standard input with AFL++, then a
# triage of what it found. Not part of the tests.
#
#   scripts/fuzz.sh [SECONDS]   fuzz for SECONDS (default 3600), then triage
#   scripts/fuzz.sh --triage    triage the last run again, on freshly built
#                               engines of the current sources
#
# Two fuzzer instances share one queue: the main one runs the engine built
# with AFL's instrumentation alone (the faster build, so most of the runs
# and most new paths come from it), the secondary one the same engine also
# built with AddressSanitizer and UBSan and as a check build of the caches
# (so that every path either of them finds is run at least once where a
# stray read, an overflow or a cache's wrong answer is a crash), and in the
# GUI dialect (--gui), whose reports differ.
# Each run is one session: the input is the engine's standard input, read
# up to its end. The seeds are the sessions in tests/data/fuzz/seeds/ and
# tests/data/fuzz/repro/, the dictionary tests/data/fuzz/uci.dict.
#
# The triage: every crash and every sanitizer report is a fault; every hang
# (a run past AFL's timeout) is run again with "stop" and "quit" after its
# last line, and one that then does not end within FUZZ_HANG_BOUND seconds
# is a fault; every path kept in the queue is run again under the
# sanitizers with leak detection (one that runs past the bound is then run
# with "stop" and "quit" after it, as a hang), and anything on standard
# error or a line of a failed self-check ("ERROR", "white test_") is a
# fault, in either dialect. It prints a table (also in
# build/fuzz/report.txt); the status is 1 when there is a
# fault, 0 otherwise.
#
# Environment:
#   FUZZ_CPUS=A,B      the processors of the two instances (default: AFL
#                      picks free ones)
#   FUZZ_TIMEOUT=MS    AFL's timeout per run of the plain build, twice that
#                      for the sanitizer build (default 200; a seed takes
#                      50 ms at most on the plain build, most of them 10)
#   FUZZ_HANG_BOUND=S  how long a hang may take to end after "stop" and
#                      "quit" (default 10)
#   JOBS=N             parallel compile jobs (default: all processors)
#
# Everything lands in build/fuzz/: the two builds (plain/, asan/), their
# log (build.log), the run (out/), AFL's own output (main.log,
# second.log), the triage's files (triage/) and the table (report.txt).
# Debian's afl++ is installed when missing (setup.log).
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
fuzz=build/fuzz
mkdir -p "$fuzz"

seconds=3600
triage_only=0
case "${1:-}" in
  --triage) triage_only=1 ;;
  "") ;;
  *[!0-9]*|0) echo "usage: scripts/fuzz.sh [SECONDS] | --triage" >&2; exit 2 ;;
  *) seconds=$1 ;;
esac
timeout_ms=${FUZZ_TIMEOUT:-200}
hang_bound=${FUZZ_HANG_BOUND:-10}

if ! scripts/deps.sh afl++ cmake ninja-build >"$fuzz/setup.log" 2>&1; then
  cat "$fuzz/setup.log" >&2
  exit 1
fi

# build NAME FLAGS CHECKS: the engine in build/fuzz/NAME, compiled by AFL's
# compiler with the given extra flags, as a check build of the caches when
# CHECKS is ON (a cache's wrong answer then aborts, which AFL sees as a
# crash). Neither the link-time optimisation nor the profile of the release
# build: the build type is one of its own.
build() {
  dir=$fuzz/$1
  generator=""
  [ -f "$dir/CMakeCache.txt" ] || generator="-G Ninja"
  # shellcheck disable=SC2086
  AFL_QUIET=1 cmake -S . -B "$dir" $generator -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_CXX_FLAGS_FUZZ="-O2 -g" \
    -DCMAKE_CXX_FLAGS="$2" -DCMAKE_CXX_COMPILER=afl-clang-fast++ -DENGINE_TESTS=OFF -DENGINE_CHECK_CACHES="$3" \
    >>"$fuzz/build.log" 2>&1 || return 1
  AFL_QUIET=1 cmake --build "$dir" --target engine -j"${JOBS:-$(nproc)}" >>"$fuzz/build.log" 2>&1
}
: >"$fuzz/build.log"
if ! build plain "" OFF ||
   ! build asan "-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" ON; then
  cat "$fuzz/build.log" >&2
  exit 1
fi
plain=$root/$fuzz/plain/engine
asan=$root/$fuzz/asan/engine

# A sanitizer report ends the run with SIGABRT, which AFL counts as a crash.
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:symbolize=0
export AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_UI=1

if [ "$triage_only" = 0 ]; then
  rm -rf "$fuzz/in" "$fuzz/out" "$fuzz/triage"
  mkdir -p "$fuzz/in"
  # A seed that does not end by itself, or crashes, would stop afl-fuzz at
  # its start: it is left out (the ordinary tests replay every seed and
  # reproduction, and fail on it).
  ends_cleanly() {
    for engine in "$plain" "$asan"; do
      set +e
      timeout -k 1 5 "$engine" <"$1" >/dev/null 2>&1
      s=$?
      set -e
      [ "$s" -le 1 ] || return 1
    done
  }
  for f in tests/data/fuzz/seeds/*.in tests/data/fuzz/repro/*.in; do
    [ -f "$f" ] || continue
    if ends_cleanly "$f"; then
      cp "$f" "$fuzz/in/$(basename "$(dirname "$f")")-$(basename "$f")"
    else
      echo "left out: $f does not end cleanly by itself" >&2
    fi
  done
  cpu_main=""
  cpu_second=""
  if [ -n "${FUZZ_CPUS:-}" ]; then
    cpu_main="-b ${FUZZ_CPUS%%,*}"
    cpu_second="-b ${FUZZ_CPUS##*,}"
  fi
  echo "fuzzing for $seconds s: $fuzz/main.log, $fuzz/second.log" >&2
  # The sanitizer build is two to three times slower: twice the timeout.
  common="-i $fuzz/in -o $fuzz/out -x tests/data/fuzz/uci.dict -m none -V $seconds"
  # shellcheck disable=SC2086
  afl-fuzz $common -t "$timeout_ms" -M main $cpu_main -- "$plain" >"$fuzz/main.log" 2>&1 &
  main_pid=$!
  sleep 2
  # shellcheck disable=SC2086
  afl-fuzz $common -t $((2 * timeout_ms)) -S second $cpu_second -- "$asan" --gui >"$fuzz/second.log" 2>&1 &
  second_pid=$!
  trap 'kill $main_pid $second_pid 2>/dev/null' INT TERM
  status=0
  wait $main_pid || status=$?
  wait $second_pid || status=$?
  trap - INT TERM
  if [ "$status" != 0 ] || [ ! -f "$fuzz/out/main/fuzzer_stats" ]; then
    echo "afl-fuzz failed (status $status):" >&2
    tail -n 20 "$fuzz/main.log" "$fuzz/second.log" >&2
    exit 1
  fi
fi
[ -d "$fuzz/out" ] || { echo "no run to triage in $fuzz/out" >&2; exit 1; }

# ---------------------------------------------------------------------------
# Triage. run_session ENGINE INPUT BOUND NAME [ARGUMENT]: runs the engine
# on the file, at most BOUND seconds; its output and standard error go to
# triage/NAME.*, its status (124 when it ran past the bound) to $run_status.
rm -rf "$fuzz/triage"
mkdir -p "$fuzz/triage"
run_session() {
  set +e
  # shellcheck disable=SC2086
  timeout -k 2 "$3" "$1" ${5:-} <"$2" >"$fuzz/triage/$4.out" 2>"$fuzz/triage/$4.err"
  run_status=$?
  set -e
  [ "$run_status" = 137 ] && run_status=124
  return 0
}
# The file with "stop" and "quit" after its last line, in its own line ends.
with_stop_quit() {
  cat "$1"
  [ -n "$(tail -c 1 "$1")" ] && printf '\n'
  if grep -q "$(printf '\r')\$" "$1"; then printf 'stop\r\nquit\r\n'; else printf 'stop\nquit\n'; fi
}
stat_of() { sed -n "s/^$2 *: *//p" "$fuzz/out/$1/fuzzer_stats" 2>/dev/null | head -n 1; }
faults=""
fault() { faults="$faults$1
"; }

crashes=0 sanitizer=0 signals=0
hangs=0 hangs_ended=0 hangs_stuck=0
queue=0 queue_faults=0 queue_long=0
for instance in main second; do
  [ -d "$fuzz/out/$instance" ] || continue
  # The engine and the argument the instance ran.
  engine=$plain
  dialect=""
  if [ "$instance" = second ]; then
    engine=$asan
    dialect=--gui
  fi
  for f in "$fuzz/out/$instance"/crashes/id:*; do
    [ -f "$f" ] || continue
    crashes=$((crashes + 1))
    name=crash-$instance-$crashes
    cp "$f" "$fuzz/triage/$name.in"
    # Under the sanitizers, with symbols, so that the report says where.
    ASAN_OPTIONS=abort_on_error=1:symbolize=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      run_session "$asan" "$f" "$hang_bound" "$name" "$dialect"
    if grep -q -e 'Sanitizer' -e 'runtime error' "$fuzz/triage/$name.err"; then
      sanitizer=$((sanitizer + 1))
      fault "$name: sanitizer report: $(grep -m 1 -e 'SUMMARY' -e 'runtime error' "$fuzz/triage/$name.err")"
    else
      signals=$((signals + 1))
      run_session "$engine" "$f" "$hang_bound" "$name-again" "$dialect"
      fault "$name: crash, status $run_status on the $instance build"
    fi
  done
  for f in "$fuzz/out/$instance"/hangs/id:*; do
    [ -f "$f" ] || continue
    hangs=$((hangs + 1))
    name=hang-$instance-$hangs
    with_stop_quit "$f" >"$fuzz/triage/$name.in"
    run_session "$engine" "$fuzz/triage/$name.in" "$hang_bound" "$name" "$dialect"
    if [ "$run_status" = 124 ]; then
      hangs_stuck=$((hangs_stuck + 1))
      fault "$name: still running $hang_bound s after \"stop\" and \"quit\""
    elif [ "$run_status" -gt 1 ] || [ -s "$fuzz/triage/$name.err" ]; then
      hangs_stuck=$((hangs_stuck + 1))
      fault "$name: ended with status $run_status after \"stop\" and \"quit\" (see its .err)"
    else
      hangs_ended=$((hangs_ended + 1))
    fi
  done
  # Each instance's own finds: what it took over from the other one is
  # replayed there.
  for f in "$fuzz/out/$instance"/queue/id:*; do
    case "$f" in *,sync:*) continue ;; esac
    [ -f "$f" ] || continue
    queue=$((queue + 1))
    for argument in "" --gui; do
      ASAN_OPTIONS=abort_on_error=1:symbolize=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        run_session "$asan" "$f" "$hang_bound" queue "$argument"
      # The slower build may search where the plain one had its polls drop
      # the lines that asked for it (a long clock, say): a run past the
      # bound is a hang, and a fault only if "stop" and "quit" do not end it.
      if [ "$run_status" = 124 ]; then
        queue_long=$((queue_long + 1))
        with_stop_quit "$f" >"$fuzz/triage/queue.in"
        ASAN_OPTIONS=abort_on_error=1:symbolize=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
          run_session "$asan" "$fuzz/triage/queue.in" "$hang_bound" queue "$argument"
      fi
      if [ -s "$fuzz/triage/queue.err" ] || grep -q -e '^ERROR' -e '^white test_' "$fuzz/triage/queue.out" ||
         [ "$run_status" -gt 1 ]; then
        queue_faults=$((queue_faults + 1))
        name=queue-$instance-$queue${argument:+-gui}
        cp "$f" "$fuzz/triage/$name.in"
        cp "$fuzz/triage/queue.out" "$fuzz/triage/$name.out"
        cp "$fuzz/triage/queue.err" "$fuzz/triage/$name.err"
        fault "$name: status $run_status, $(wc -l <"$fuzz/triage/$name.err") lines on standard error, $(grep -c -e '^ERROR' -e '^white test_' "$fuzz/triage/$name.out") self-check lines${argument:+ (with $argument)}"
      fi
    done
  done
done
rm -f "$fuzz/triage"/queue.*

{
  printf '%-8s %-14s %10s %8s %7s %7s %-18s %7s %5s\n' instance build runs runs/s seconds paths edges crashes hangs
  total=0
  for instance in main second; do
    [ -f "$fuzz/out/$instance/fuzzer_stats" ] || continue
    build=plain
    [ "$instance" = second ] && build=sanitizers+gui
    execs=$(stat_of "$instance" execs_done)
    total=$((total + execs))
    edges="$(stat_of "$instance" edges_found)/$(stat_of "$instance" total_edges) ($(stat_of "$instance" bitmap_cvg))"
    printf '%-8s %-14s %10s %8s %7s %7s %-18s %7s %5s\n' "$instance" "$build" "$execs" \
      "$(stat_of "$instance" execs_per_sec)" "$(stat_of "$instance" run_time)" "$(stat_of "$instance" corpus_count)" \
      "$edges" "$(stat_of "$instance" saved_crashes)" "$(stat_of "$instance" saved_hangs)"
  done
  printf '%-8s %-14s %10s\n' all "" "$total"
  echo
  printf '%-44s %6s %6s\n' "triage" found faults
  printf '%-44s %6s %6s\n' "crashes, replayed under the sanitizers" "$crashes" "$((sanitizer + signals))"
  printf '%-44s %6s %6s\n' "  of which sanitizer reports" "$sanitizer" "$sanitizer"
  printf '%-44s %6s %6s\n' "hangs, replayed with \"stop\" and \"quit\"" "$hangs" "$hangs_stuck"
  printf '%-44s %6s %6s\n' "queue, rerun under sanitizers, both dialects" "$queue" "$queue_faults"
  printf '%-44s %6s %6s\n' "  of which ran long, then stop and quit" "$queue_long" ""
  if [ -n "$faults" ]; then
    echo
    echo "faults (inputs and outputs in $fuzz/triage/):"
    printf '%s' "$faults"
  fi
} | tee "$fuzz/report.txt"
[ -z "$faults" ]
