#!/usr/bin/env bash
# Instructions per printed node, counted by callgrind (whole process).
#
# Usage: scripts/instructions.sh [BASE] [PROGRAM]
#   BASE     a commit to compare the work tree with (default: none, the
#            work tree alone)
#   PROGRAM  engine (default) or engine32
#
# Builds the work tree as it stands (uncommitted edits included) and BASE,
# as scripts/build.sh builds them (Release, profile-guided), in
# build/instructions/, runs each session below once under callgrind and
# prints the instructions of the whole process, the nodes of the last
# "info" line and their quotient; with BASE also the work/base ratio of
# the instructions per node. Instruction counts do not depend on the load,
# so one run a session is enough, and several of these may run at once.
# Both sides must print the same lines apart from the time-dependent
# figures; a difference is reported and makes the script fail.
#
# CALLGRIND_OPTS adds options to callgrind, for example
# CALLGRIND_OPTS=--dump-instr=yes; each session's profile is kept as
# build/instructions/SIDE-SESSION.callgrind for callgrind_annotate.
set -euo pipefail
cd "$(dirname "$0")/.."

base=${1:-}
program=${2:-engine}
case $program in engine | engine32) ;; *) echo "unknown program: $program" >&2; exit 2 ;; esac
command -v valgrind >/dev/null || scripts/deps.sh valgrind >&2

out=build/instructions
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
build() {
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DENGINE_TESTS=OFF >/dev/null
    cmake --build "$2" -j"$jobs" --target "$program" >/dev/null
}
mkdir -p "$out/sessions"
sides=(work)
if [ -n "$base" ]; then
    rev=$(git rev-parse --verify --quiet "$base^{commit}") || { echo "not a commit: $base" >&2; exit 2; }
    echo "building $base (${rev:0:10}) and the work tree in $out/" >&2
    # A folder built from another commit keeps objects newer than this
    # commit's files: it goes.
    if [ "$(cat "$out/base.rev" 2>/dev/null)" != "$rev" ]; then
        rm -rf "$out/base" "$out/base-src"
    fi
    if [ ! -d "$out/base-src" ]; then
        mkdir -p "$out/base-src"
        git archive "$rev" | tar -x -C "$out/base-src"
    fi
    build "$out/base-src" "$out/base"
    echo "$rev" >"$out/base.rev"
    sides=(base work)
else
    echo "building the work tree in $out/work" >&2
fi
build . "$out/work"

# name|position command|go command
sessions=(
    "start-d12|position startpos|go depth 12"
    "kiwipete-d9|position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1|go depth 9"
    "qgd-d14|position fen r1bq1rk1/pp1nbppp/2p1pn2/3p2B1/2PP4/2NBPN2/PP3PPP/R2QK2R w KQ - 0 8|go depth 14"
    "najdorf-d13|position fen r1b1kb1r/1pqn1ppp/p2ppn2/6B1/3NPP2/2N2Q2/PPP3PP/R3KB1R w KQkq - 0 9|go depth 13"
    "kid-d14|position fen r1bq1rk1/pppnn1bp/3p2p1/3Ppp2/2P1P3/2N2P2/PP2BNPP/R2QKB1R w KQ - 0 10|go depth 14"
)

# Instructions of one run of side $1 on session $2 (name $3); the output
# goes to $out/SIDE-NAME.out.
count() {
    local log="$out/$1-$3.log"
    # shellcheck disable=SC2086
    valgrind --tool=callgrind ${CALLGRIND_OPTS:-} --callgrind-out-file="$out/$1-$3.callgrind" \
        "$out/$1/$program" <"$2" >"$out/$1-$3.out" 2>"$log"
    awk '/Collected :/ { print $NF }' "$log"
}
nodes() { awk '/^info .*nodes/ { for (i = 1; i < NF; i++) if ($i == "nodes") n = $(i + 1) } END { print n }' "$1"; }
steady() { sed -E 's/ (nps|time) [0-9]+//g' "$1"; }

status=0
if [ -n "$base" ]; then
    printf '%-12s %10s %14s %14s %9s %9s %7s\n' session nodes "base instr" "work instr" "base/node" "work/node" ratio
else
    printf '%-12s %10s %14s %9s\n' session nodes instructions "per node"
fi
for s in "${sessions[@]}"; do
    IFS='|' read -r name position go <<<"$s"
    session="$out/sessions/$name.txt"
    printf 'uci\n%s\n%s\n' "$position" "$go" >"$session"
    # The two sides at once: their counts do not depend on each other.
    for side in "${sides[@]}"; do
        count "$side" "$session" "$name" >"$out/$side-$name.instr" &
    done
    wait
    declare -A instr=()
    for side in "${sides[@]}"; do
        instr[$side]=$(cat "$out/$side-$name.instr")
    done
    n=$(nodes "$out/work-$name.out")
    if [ -n "$base" ]; then
        if ! cmp -s <(steady "$out/base-$name.out") <(steady "$out/work-$name.out"); then
            echo "$name: the output differs from the base's" >&2
            status=1
        fi
        awk -v s="$name" -v n="$n" -v b="${instr[base]}" -v w="${instr[work]}" -v bn="$(nodes "$out/base-$name.out")" \
            'BEGIN { printf "%-12s %10d %14.0f %14.0f %9.0f %9.0f %7.3f\n", s, n, b, w, b / bn, w / n, (w / n) / (b / bn) }'
    else
        awk -v s="$name" -v n="$n" -v w="${instr[work]}" \
            'BEGIN { printf "%-12s %10d %14.0f %9.0f\n", s, n, w, w / n }'
    fi
    unset instr
done
exit $status
