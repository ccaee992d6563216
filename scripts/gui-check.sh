#!/bin/sh
# Plays a few short games of the engine against Fairy-Max in XBoard, with
# PolyGlot translating between XBoard's protocol and UCI, on a virtual X
# display. Saves the games, a screenshot taken during the first game and the
# logs in build/gui-check/, then prints the results and every illegal move,
# forfeit or engine error it finds. Opt-in: not part of the tests.
#
# Usage: scripts/gui-check.sh
#   GAMES=N     games to play, colours alternating (default 4)
#   TC=M:SS     time per game per side (default 0:10)
#   INC=S       increment per move in seconds (default 0.1)
#   SHOT_AT=S   seconds after the start to take the screenshot (default 15)
#   ENGINE=P    the UCI engine to check (default: build/engine, built first)
# Installs xboard, polyglot, fairymax, xvfb and imagemagick from Debian's
# packages when they are missing. Exit status 0 when every game ended
# without a fault, 1 otherwise.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
games=${GAMES:-4}
tc=${TC:-0:10}
inc=${INC:-0.1}
shot_at=${SHOT_AT:-15}

scripts/deps.sh xboard polyglot fairymax xvfb imagemagick
scripts/build.sh
PATH="$PATH:/usr/games"

out=$root/build/gui-check
rm -rf "$out"
mkdir -p "$out/home"
engine=${ENGINE:-$root/build/engine}

# The whole match runs under one virtual display; xboard exits when the
# match is over, and a time cap ends a match that hangs. Without a window
# manager every window opens at the top left, so only the board is shown:
# its clocks and, under them, the thinking line of the side to move.
cap=$((games * 180))
set +e
HOME=$out/home timeout "$cap" xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  xboard -fcp "polyglot -noini -ec '"$engine"' -log true -lf '"$out"'/polyglot.log" \
         -scp fairymax -mg '"$games"' -tc '"$tc"' -inc '"$inc"' \
         -sgf '"$out"'/games.pgn -pgnExtendedInfo true \
         -debug -nameOfDebugFile '"$out"'/xboard.debug \
         -xponder -autoCallFlag true -xexit -saveSettingsOnExit false \
         -showThinking true -size medium -engineOutputUp false -moveHistoryUp false &
  xboard=$!
  sleep '"$shot_at"'
  import -window root '"$out"'/screen.png
  wait $xboard
' >"$out/xboard.out" 2>&1
status=$?
set -e

faults=0
report() {
  echo "fault: $*"
  faults=$((faults + 1))
}
[ "$status" -eq 0 ] || report "xboard ended with status $status (124: the match ran past ${cap} s)"
[ -s "$out/games.pgn" ] || report "no games saved"
[ -s "$out/screen.png" ] || report "no screenshot"

# One line per game: the players, the result and XBoard's reason for it.
if [ -s "$out/games.pgn" ]; then
  awk '
    /^\[White "/ { sub(/^\[White "/, ""); sub(/"\]\r?$/, ""); white = $0; next }
    /^\[Black "/ { sub(/^\[Black "/, ""); sub(/"\]\r?$/, ""); black = $0; next }
    /^\[Result "/ { sub(/^\[Result "/, ""); sub(/"\]\r?$/, ""); result = $0; next }
    /^\[/ { next }
    { text = text " " $0 }
    /(1-0|0-1|1\/2-1\/2|\*)[ \r]*$/ && result != "" {
      reason = ""
      if (match(text, /\{[^{}]*\} *(1-0|0-1|1\/2-1\/2|\*)[ \r]*$/)) {
        reason = substr(text, RSTART, RLENGTH)
        sub(/ *(1-0|0-1|1\/2-1\/2|\*)[ \r]*$/, "", reason)
      }
      printf "game %d: %s - %s %s %s\n", ++n, white, black, result, reason
      result = ""; text = ""
    }
  ' "$out/games.pgn" | tee "$out/results.txt"
  played=$(wc -l <"$out/results.txt")
  [ "$played" -eq "$games" ] || report "$played of $games games finished"
  # The engine's score: a point for each win, half for each draw.
  awk '
    { ours = ($0 ~ /: Fairy-Max/) ? "black" : "white" }
    / 1-0 / { score += (ours == "white") }
    / 0-1 / { score += (ours == "black") }
    / 1\/2-1\/2 / { score += 0.5 }
    END { printf "the engine scored %s of %d against Fairy-Max\n", score + 0, NR }
  ' "$out/results.txt"
fi

# The faults a game can end with, and the engine's own error lines.
grep -n -i -E "illegal|forfeit|on time|crash|disconnect" "$out/games.pgn" 2>/dev/null |
  while IFS= read -r line; do echo "fault: games.pgn:$line"; done >"$out/faults.txt"
grep -n -i -E "illegal move|forfeit|exited unexpectedly|crash" "$out/xboard.debug" 2>/dev/null |
  while IFS= read -r line; do echo "fault: xboard.debug:$line"; done >>"$out/faults.txt"
grep -n -E "Engine->Adapter: (WARNING|ERROR|white test_)|panic|error" "$out/polyglot.log" 2>/dev/null |
  while IFS= read -r line; do echo "fault: polyglot.log:$line"; done >>"$out/faults.txt"
if [ -s "$out/faults.txt" ]; then
  head -20 "$out/faults.txt"
  faults=$((faults + $(wc -l <"$out/faults.txt")))
fi

echo "games, screenshot and logs in build/gui-check/"
if [ "$faults" -gt 0 ]; then
  echo "gui-check: $faults fault(s)"
  exit 1
fi
echo "gui-check: no fault"
