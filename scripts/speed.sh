#!/usr/bin/env bash
# Paired speed comparison with an earlier commit.
#
# Usage: scripts/speed.sh BASE [RUNS] [PROGRAM...]
#   BASE     a commit (hash, tag or branch) to compare the work tree with
#   RUNS     timed runs of each side per session (default 5)
#   PROGRAM  engine and/or engine32 (default both)
#
# Builds BASE and the work tree as it stands (uncommitted edits included)
# in build/speed/, then runs every session below on both, in interleaved
# pairs (the side that goes first alternates), and prints for each session
# and program the median processor time (user + system) of each side, the
# ratio of the medians work/base, and the median of the pairs' own ratios
# ("pairs"). Every session is a fixed-depth search, so both sides
# must print the same lines apart from the nps figures; a difference is
# reported and makes the script fail.
#
# SPEED_CPUS=A,B runs the two sides of every pair at the same time instead,
# pinned to processors A and B (swapped from pair to pair), so that both
# meet the same load; on a busy shared machine this gives much steadier
# ratios than runs one after the other. SPEED_CPUS=A,A runs both on the same
# processor A, taking turns: each then empties some of the other's caches,
# but both meet exactly the same neighbours, and the ratios are steadier
# still (the same binary against itself within ±0.5%). That suits two
# builds of about the same speed: against a much slower base, the faster
# side shares the processor for all of its run and the slower one only
# for part of it, which flatters the base.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ]; then
    echo "usage: scripts/speed.sh BASE [RUNS] [PROGRAM...]" >&2
    exit 2
fi
base=$1
runs=${2:-5}
shift $(( $# >= 2 ? 2 : 1 ))
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(engine engine32)
case $runs in '' | *[!0-9]* | 0) echo "RUNS must be a positive number" >&2; exit 2 ;; esac
for p in "${programs[@]}"; do
    case $p in engine | engine32) ;; *) echo "unknown program: $p" >&2; exit 2 ;; esac
done
if [ -n "${SPEED_CPUS:-}" ] && ! [[ $SPEED_CPUS =~ ^[0-9]+,[0-9]+$ ]]; then
    echo "SPEED_CPUS must be two processor numbers, as in 2,3" >&2
    exit 2
fi

rev=$(git rev-parse --verify --quiet "$base^{commit}") || { echo "not a commit: $base" >&2; exit 2; }
out=build/speed
jobs=$(nproc 2>/dev/null || echo 2)

# Both sides with the same build type and without the tests.
build() {
    cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DENGINE_TESTS=OFF >/dev/null
    cmake --build "$2" -j"$jobs" --target "${programs[@]}" >/dev/null
}
echo "building $base (${rev:0:10}) and the work tree in $out/" >&2
rm -rf "$out/base-src"
# The archive's files carry the commit's time, older than the objects of an
# earlier base: a build folder of another base would keep those, so it goes.
if [ "$(cat "$out/base.rev" 2>/dev/null)" != "$rev" ]; then
    rm -rf "$out/base"
fi
mkdir -p "$out/base-src" "$out/sessions" "$out/runs"
git archive "$rev" | tar -x -C "$out/base-src"
build "$out/base-src" "$out/base"
echo "$rev" >"$out/base.rev"
build . "$out/work"

# name|position command|go command
sessions=(
    "start-d14|position startpos|go depth 14"
    "start-d16|position startpos|go depth 16"
    "qgd-d14|position fen r1bq1rk1/pp1nbppp/2p1pn2/3p2B1/2PP4/2NBPN2/PP3PPP/R2QK2R w KQ - 0 8|go depth 14"
    "najdorf-d13|position fen r1b1kb1r/1pqn1ppp/p2ppn2/6B1/3NPP2/2N2Q2/PPP3PP/R3KB1R w KQkq - 0 9|go depth 13"
    "kid-d14|position fen r1bq1rk1/pppnn1bp/3p2p1/3Ppp2/2P1P3/2N2P2/PP2BNPP/R2QKB1R w KQ - 0 10|go depth 14"
)

# Processor time of one run in seconds; its output goes to file $3.
TIMEFORMAT='%3U %3S'
cpu_time() {
    local t
    t=$( { time "$1" <"$2" >"$3" 2>/dev/null; } 2>&1 )
    awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%.3f\n", a[1] + a[2] }'
}
# Both sides of pair $1 at once on the processors of SPEED_CPUS; each
# side's processor time is appended to its runs file.
pair_together() {
    local i=$1 cpu_base cpu_work
    IFS=, read -r cpu_base cpu_work <<<"$SPEED_CPUS"
    if ((i % 2 == 0)); then local t=$cpu_base; cpu_base=$cpu_work; cpu_work=$t; fi
    for side in base work; do
        local cpu=$cpu_base
        [ $side = work ] && cpu=$cpu_work
        ( t=$( { time taskset -c "$cpu" "$out/$side/$p" <"$session" >"$out/runs/$p-$name.$side.out" 2>/dev/null; } 2>&1 )
          awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%.3f\n", a[1] + a[2] }' >>"$out/runs/$p-$name.$side" ) &
    done
    wait
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The output without the figures that depend on time.
steady() { sed -E 's/ nps [0-9]+//g' "$1"; }

status=0
printf '%-9s %-12s %9s %9s %7s %7s\n' program session "base s" "work s" ratio pairs
for p in "${programs[@]}"; do
    sum_base=0 sum_work=0
    for s in "${sessions[@]}"; do
        IFS='|' read -r name position go <<<"$s"
        session="$out/sessions/$name.txt"
        printf 'uci\n%s\n%s\n' "$position" "$go" >"$session"
        : >"$out/runs/$p-$name.base"
        : >"$out/runs/$p-$name.work"
        for ((i = 1; i <= runs; i++)); do
            if [ -n "${SPEED_CPUS:-}" ]; then
                pair_together "$i"
            else
                if ((i % 2)); then order="base work"; else order="work base"; fi
                for side in $order; do
                    cpu_time "$out/$side/$p" "$session" "$out/runs/$p-$name.$side.out" >>"$out/runs/$p-$name.$side"
                done
            fi
            if ! cmp -s <(steady "$out/runs/$p-$name.base.out") <(steady "$out/runs/$p-$name.work.out"); then
                echo "$p $name: the output differs from the base's" >&2
                status=1
            fi
        done
        b=$(median <"$out/runs/$p-$name.base")
        w=$(median <"$out/runs/$p-$name.work")
        # The two sides of a pair met the same conditions: the median of the
        # pairs' own ratios is the steadier figure on a busy machine.
        r=$(paste "$out/runs/$p-$name.work" "$out/runs/$p-$name.base" | awk '{ print $1 / $2 }' | median)
        sum_base=$(awk -v a="$sum_base" -v b="$b" 'BEGIN { print a + b }')
        sum_work=$(awk -v a="$sum_work" -v b="$w" 'BEGIN { print a + b }')
        awk -v p="$p" -v n="$name" -v b="$b" -v w="$w" -v r="$r" \
            'BEGIN { printf "%-9s %-12s %9.3f %9.3f %7.3f %7.3f\n", p, n, b, w, w / b, r }'
    done
    awk -v p="$p" -v b="$sum_base" -v w="$sum_work" \
        'BEGIN { printf "%-9s %-12s %9.3f %9.3f %7.3f\n", p, "all", b, w, w / b }'
done
exit $status
