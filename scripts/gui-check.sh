#!/bin/sh
# Checks the engine in the four chess GUIs Debian packages, each on a virtual
# X display with a home folder of its own, the engine added the way the
# README says: installed with "cmake --install" (here into
# build/gui-check/prefix) under the name valdrik, which speaks the GUI
# dialect. Saves screenshots and logs in build/gui-check/GUI/, prints what it
# found per GUI and every fault. Opt-in: not part of the tests.
#
# Usage: scripts/gui-check.sh [xboard] [scid] [pychess] [chessx]
#   (default: all four)
#   xboard   GAMES games against Fairy-Max through PolyGlot (time TC, INC),
#            then 15 s of analysis: no illegal move, forfeit or engine
#            error; the analysis lines reach XBoard with a time and growing
#            node counts.
#   scid     Play > Serious game (1 min + 2 s), the user's moves dragged on
#            the board by Stockfish at its weakest, to mate or stalemate;
#            then Tools > Start engine 1: lines with a time.
#   pychess  Game > New Game, valdrik against Fairy-Max at 1 min + 1 s, to
#            the end; the engine is listed under its name.
#   chessx   View > Analysis 1, Analyze on the start position: lines with a
#            depth, a score, a time and a principal variation.
#   Every engine move of the Scid and PyChess games must be legal in the
#   position the GUI sent (Stockfish lists the legal moves).
#
#   GAMES=N     xboard games, colours alternating (default 4)
#   TC=M:SS     xboard time per game per side (default 0:10)
#   INC=S       xboard increment per move in seconds (default 0.1)
#   SHOT_AT=S   seconds into the first xboard game for its screenshot (15)
#   ENGINE=P    the UCI engine to check (default: the installed valdrik)
# Installs the GUIs, Fairy-Max, Stockfish, Xvfb, xdotool, ImageMagick and
# Openbox (ChessX docks its analysis window only under a window manager)
# from Debian's packages when they are missing. Exit status 0 when no fault
# was found, 1 otherwise.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
out=$root/build/gui-check
PATH="$PATH:/usr/games"
export PATH

# Faults and findings of one GUI go to files, so that the part that runs
# under the virtual display can hand them back.
fault() {
  echo "fault: $*" >>"$dir/faults.txt"
}
note() {
  echo "$*" >>"$dir/summary.txt"
}

# The engine behind a logging wrapper of the same name, so that the GUI
# lists it as the user would see it; each run of it logs what it was sent
# and what it answered to engine-PID.in and engine-PID.out.
make_wrapper() {
  mkdir -p "$dir/bin"
  cat >"$dir/bin/$(basename "$engine")" <<EOF
#!/bin/sh
log=$dir/engine-\$\$
tee -a "\$log.in" | "$engine" "\$@" | tee -a "\$log.out"
EOF
  chmod +x "$dir/bin/$(basename "$engine")"
  wrapper=$dir/bin/$(basename "$engine")
}

# Waits up to $2 seconds for a window whose name matches $1; prints its id.
wait_window() {
  i=0
  while [ "$i" -lt "$2" ]; do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    if [ -n "$w" ]; then
      echo "$w"
      return 0
    fi
    sleep 1
    i=$((i + 1))
  done
  return 1
}

# The engine's lines with a depth and a principal variation, from all runs.
pv_lines() {
  cat "$dir"/engine-*.out 2>/dev/null | grep -E '^info .*depth [0-9]+.* pv ' || true
}
# How many of them lack a time field.
timeless_lines() {
  pv_lines | grep -c -v ' time [0-9]' || true
}

check_xboard() {
  games=${GAMES:-4}
  tc=${TC:-0:10}
  inc=${INC:-0.1}
  shot_at=${SHOT_AT:-15}
  mkdir -p "$dir/home"
  # A match: xboard exits when it is over; a time cap ends one that hangs.
  # Without a window manager every window opens at the top left, so only
  # the board is shown: its clocks and, under them, the thinking line.
  cap=$((games * 180))
  set +e
  HOME=$dir/home timeout "$cap" sh -c '
    xboard -fcp "polyglot -noini -ec '"$engine"' -log true -lf '"$dir"'/polyglot.log" \
           -scp fairymax -mg '"$games"' -tc '"$tc"' -inc '"$inc"' \
           -sgf '"$dir"'/games.pgn -pgnExtendedInfo true \
           -debug -nameOfDebugFile '"$dir"'/xboard.debug \
           -xponder -autoCallFlag true -xexit -saveSettingsOnExit false \
           -showThinking true -size medium -engineOutputUp false -moveHistoryUp false &
    xboard=$!
    sleep '"$shot_at"'
    import -window root '"$dir"'/game.png
    wait $xboard
  ' >"$dir/xboard.out" 2>&1
  status=$?
  set -e
  [ "$status" -eq 0 ] || fault "xboard ended with status $status (124: the match ran past ${cap} s)"
  [ -s "$dir/games.pgn" ] || fault "no games saved"
  if [ -s "$dir/games.pgn" ]; then
    # One line per game: the players, the result and XBoard's reason for it.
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
    ' "$dir/games.pgn" >"$dir/results.txt"
    cat "$dir/results.txt" >>"$dir/summary.txt"
    played=$(wc -l <"$dir/results.txt")
    [ "$played" -eq "$games" ] || fault "$played of $games games finished"
    # The engine's score: a point for each win, half for each draw.
    awk '
      { ours = ($0 ~ /: Fairy-Max/) ? "black" : "white" }
      / 1-0 / { score += (ours == "white") }
      / 0-1 / { score += (ours == "black") }
      / 1\/2-1\/2 / { score += 0.5 }
      END { printf "the engine scored %s of %d against Fairy-Max\n", score + 0, NR }
    ' "$dir/results.txt" >>"$dir/summary.txt"
  fi
  grep -n -i -E "illegal|forfeit|on time|crash|disconnect" "$dir/games.pgn" 2>/dev/null |
    while IFS= read -r line; do fault "games.pgn:$line"; done
  grep -n -i -E "illegal move|forfeit|exited unexpectedly|crash" "$dir/xboard.debug" 2>/dev/null |
    while IFS= read -r line; do fault "xboard.debug:$line"; done
  grep -n -E "Engine->Adapter: (WARNING|ERROR|white test_)|panic|error" "$dir/polyglot.log" 2>/dev/null |
    while IFS= read -r line; do fault "polyglot.log:$line"; done

  # Analysis of the start position; the Engine Output window at the top.
  HOME=$dir/home xboard -fcp "polyglot -noini -ec $engine -log true -lf $dir/analysis-polyglot.log" \
    -initialMode Analysis -showThinking true -engineOutputUp true -size medium \
    -saveSettingsOnExit false -xponder -engineOutputX 0 -engineOutputY 0 \
    -engineOutputW 1000 -engineOutputH 420 >"$dir/analysis.out" 2>&1 &
  xboard=$!
  sleep 15
  import -window root "$dir/analysis.png"
  kill "$xboard" 2>/dev/null || true
  wait "$xboard" 2>/dev/null || true
  # PolyGlot's thinking lines: depth, score, time (centiseconds), nodes, line.
  grep -E 'Adapter->GUI: [0-9]+ [-+]?[0-9]+ [0-9]+ [0-9]+ ' "$dir/analysis-polyglot.log" 2>/dev/null |
    sed 's/.*Adapter->GUI: //' >"$dir/analysis-lines.txt" || true
  awk '
    { n++; if ($3 > 0) timed++; if ($4 < nodes) fell++; nodes = $4; depth = $1 }
    END {
      printf "analysis: %d lines, the last at depth %d after %.2f s with %d nodes; %d with a time, node count fell %d times\n", n, depth, $3 / 100, nodes, timed, fell
    }
  ' "$dir/analysis-lines.txt" >>"$dir/summary.txt"
  awk '$3 > 0 { t++ } END { exit !(t > 0) }' "$dir/analysis-lines.txt" ||
    fault "no analysis line with a time reached xboard"
  awk '$4 < nodes { f++ } { nodes = $4 } END { exit f > 0 }' "$dir/analysis-lines.txt" ||
    fault "the node count of the analysis went down"
}

check_scid() {
  mkdir -p "$dir/home/.scid4.7/config"
  make_wrapper
  cat >"$dir/home/.scid4.7/config/engines.dat" <<EOF
engine {
  Name Valdrik
  Cmd  $wrapper
  Args {}
  Dir  .
  Elo  0
  Time 0
  URL  {}
  UCI 1
  UCIoptions {}
}
EOF
  # No tip of the day; the serious game at 1 min + 2 s, without a book.
  cat >"$dir/home/.scid4.7/config/options.dat" <<'EOF'
set startup(tip) 0
set ::sergame::timeMode timebonus
set ::sergame::useBook 0
set ::uci::uciInfo(wtime3) 60000
set ::uci::uciInfo(btime3) 60000
set ::uci::uciInfo(winc3) 2000
set ::uci::uciInfo(binc3) 2000
EOF
  HOME=$dir/home scid >"$dir/scid.out" 2>&1 &
  scid=$!
  if ! wait_window '^Scid' 30 >/dev/null; then
    fault "Scid did not open its window"
    kill "$scid" 2>/dev/null || true
    return
  fi
  sleep 3
  # Play > Serious game; Return in the dialog is its Play button. Without a
  # window manager the main window is at the top left: the menu entry
  # Play at (300, 15) and the board's a8 corner at (19, 84), 45 pixels a
  # square.
  xdotool mousemove 300 15 click 1
  sleep 1
  xdotool key Return
  if w=$(wait_window 'Game configuration' 10); then
    xdotool windowfocus --sync "$w" key Return || true
  else
    fault "Scid's serious game dialog did not open"
  fi
  sleep 2
  set +e
  timeout 720 python3 "$root/scripts/gui-player.py" "$dir" --board 19 84 45 --seconds 600 >"$dir/game.txt" 2>&1
  status=$?
  set -e
  import -window root "$dir/game.png"
  [ "$status" -eq 0 ] || fault "Scid game: $(grep '^fault' "$dir/game.txt" | head -3 | tr '\n' ' ')(status $status)"
  note "serious game: $(grep -c '^engine ' "$dir/game.txt") engine moves, $(tail -1 "$dir/game.txt")"
  grep -q '^over: ' "$dir/game.txt" || fault "Scid game did not end"
  # Stop the game (the red Stop under the board), five moves back (the
  # arrow beside it) to a position further from the mate, then analysis
  # with F2's menu entry, Tools > Start engine 1. It opens or closes the
  # analysis; Scid may have opened one at start-up, waiting for its start
  # button.
  xdotool mousemove 157 485 click 1
  sleep 1
  xdotool mousemove 316 493 click --repeat 10 --delay 300 1
  sleep 1
  before=$(pv_lines | wc -l)
  for attempt in 1 2; do
    xdotool mousemove 422 15 click 1
    sleep 1
    xdotool key Down Down Return
    sleep 8
    [ "$(pv_lines | wc -l)" -eq "$before" ] || break
  done
  import -window root "$dir/analysis.png"
  after=$(pv_lines | wc -l)
  note "analysis: $((after - before)) lines with a depth and a line, $(timeless_lines) of all without a time"
  [ "$after" -gt "$before" ] || fault "Scid's analysis printed no line"
  kill "$scid" 2>/dev/null || true
  wait "$scid" 2>/dev/null || true
}

check_pychess() {
  config=$dir/home/.config/pychess
  mkdir -p "$config"
  make_wrapper
  name=$(basename "$engine")
  cat >"$config/engines.json" <<EOF
[{"command": "$wrapper", "name": "$name", "protocol": "uci", "recheck": true,
  "country": "unknown", "comment": "", "level": 20}]
EOF
  # A first start finds the other engines installed (Fairy-Max among them);
  # the New Game dialog lists them by name after "Human Being".
  printf '[General]\nshow_tip_at_startup = False\ndont_show_externals_at_startup = True\n' >"$config/config"
  HOME=$dir/home pychess >"$dir/pychess-first.out" 2>&1 &
  pychess=$!
  i=0
  until python3 -c '
import json, sys
engines = json.load(open(sys.argv[1]))
sys.exit(0 if any(e["name"] == sys.argv[2] and "options" in e for e in engines)
         and any(e["name"] == "fairymax" for e in engines) else 1)
' "$config/engines.json" "$name" 2>/dev/null || [ "$i" -ge 30 ]; do
    sleep 1
    i=$((i + 1))
  done
  sleep 2
  kill "$pychess" 2>/dev/null || true
  wait "$pychess" 2>/dev/null || true
  set -- $(python3 -c '
import json, sys
names = sorted((e["name"] for e in json.load(open(sys.argv[1]))), key=str.lower)
print(names.index(sys.argv[2]) + 1, names.index("fairymax") + 1 if "fairymax" in names else 0)
' "$config/engines.json" "$name")
  note "listed as: $(python3 -c '
import json, sys
print(", ".join(sorted((e["name"] for e in json.load(open(sys.argv[1]))), key=str.lower)))
' "$config/engines.json")"
  if [ "$2" -eq 0 ]; then
    fault "PyChess did not find Fairy-Max"
    return
  fi
  cat >"$config/config" <<EOF
[General]
show_tip_at_startup = False
dont_show_externals_at_startup = True
whiteplayercombobox = $1
blackplayercombobox = $2
skillslider1 = 20
skillslider2 = 20
notimeradio = False
blitzradio = True
ngblitz min = 1
ngblitz gain = 1
EOF
  HOME=$dir/home pychess >"$dir/pychess.out" 2>&1 &
  pychess=$!
  if ! w=$(wait_window ' - PyChess$' 30); then
    fault "PyChess did not open its window"
    kill "$pychess" 2>/dev/null || true
    return
  fi
  sleep 3
  xdotool windowfocus --sync "$w" key ctrl+n || true
  if d=$(wait_window '^New Game$' 10); then
    xdotool windowfocus --sync "$d" key Return || true
  else
    fault "PyChess's New Game dialog did not open"
  fi
  sleep 5
  if w=$(wait_window ' - PyChess$' 5); then
    xdotool windowmove "$w" 0 0 windowsize "$w" 1280 1000 || true
    note "window: $(xdotool getwindowname "$w")"
  fi
  set +e
  timeout 720 python3 "$root/scripts/gui-player.py" "$dir" --seconds 600 >"$dir/game.txt" 2>&1
  status=$?
  set -e
  sleep 2
  import -window root "$dir/game.png"
  [ "$status" -eq 0 ] || fault "PyChess game: $(grep '^fault' "$dir/game.txt" | head -3 | tr '\n' ' ')(status $status)"
  note "game: $(grep -c '^engine ' "$dir/game.txt") engine moves, $(tail -1 "$dir/game.txt")"
  note "lines with a depth and a line: $(pv_lines | wc -l), without a time: $(timeless_lines)"
  grep -q '^over: ' "$dir/game.txt" || fault "PyChess game did not end"
  kill "$pychess" 2>/dev/null || true
  wait "$pychess" 2>/dev/null || true
}

check_chessx() {
  mkdir -p "$dir/home/.config/chessx"
  make_wrapper
  # The engine in the list; no offer to download a database, no online checks.
  cat >"$dir/home/.config/chessx/chessx.ini" <<EOF
[%General]
BuiltinDbInstalled=true
onlineVersionCheck=false
onlineTablebases=false

[Engines]
0\\Command=$wrapper
0\\Name=Valdrik
0\\Protocol=UCI
EOF
  openbox >"$dir/openbox.out" 2>&1 &
  wm=$!
  sleep 1
  HOME=$dir/home chessx >"$dir/chessx.out" 2>&1 &
  chessx=$!
  if ! w=$(wait_window 'ChessX' 30); then
    fault "ChessX did not open its window"
    kill "$chessx" "$wm" 2>/dev/null || true
    return
  fi
  sleep 2
  xdotool windowmove "$w" 0 0 windowsize "$w" 1280 1000 || true
  sleep 1
  # View > Analysis 1 (Ctrl+F2) opens the analysis as a small floating
  # window at the top left; dragged to the bottom of the main window, it
  # docks there, with its Analyze button at the right end.
  xdotool windowactivate --sync "$w" key ctrl+F2 || true
  sleep 2
  xdotool mousemove 30 10 mousedown 1 sleep 0.3 mousemove 200 400 sleep 0.3 \
    mousemove 500 900 sleep 0.3 mousemove 600 950 sleep 0.5 mouseup 1
  sleep 1
  xdotool mousemove 1236 758 click 1
  sleep 6
  import -window root "$dir/analysis.png"
  n=$(pv_lines | wc -l)
  note "analysis: $(cat "$dir"/engine-*.in 2>/dev/null | grep '^go' | head -1); $n lines with a depth and a line, $(timeless_lines) without a time"
  [ "$n" -gt 0 ] || fault "ChessX's analysis did not start or printed no line"
  [ "$(timeless_lines)" -eq 0 ] || fault "lines without a time, which ChessX does not show"
  kill "$chessx" 2>/dev/null || true
  wait "$chessx" 2>/dev/null || true
  kill "$wm" 2>/dev/null || true
}

# The part that runs under the virtual display.
if [ "$1" = "--on-display" ]; then
  dir=$out/$2
  "check_$2"
  exit 0
fi

guis=${*:-xboard scid pychess chessx}
packages="xvfb xdotool imagemagick"
for gui in $guis; do
  case $gui in
  xboard) packages="$packages xboard polyglot fairymax" ;;
  scid) packages="$packages scid stockfish python3" ;;
  pychess) packages="$packages pychess fairymax stockfish python3" ;;
  chessx) packages="$packages chessx openbox" ;;
  *)
    echo "gui-check: unknown GUI $gui (xboard, scid, pychess, chessx)" >&2
    exit 2
    ;;
  esac
done
scripts/deps.sh $packages
scripts/build.sh
rm -rf "$out"
mkdir -p "$out"
cmake --install build --prefix "$out/prefix" >"$out/install.log"
engine=${ENGINE:-$out/prefix/bin/valdrik}
case $engine in /*) ;; *) engine=$root/$engine ;; esac
export engine out root GAMES TC INC SHOT_AT

faults=0
for gui in $guis; do
  dir=$out/$gui
  mkdir -p "$dir"
  : >"$dir/faults.txt"
  : >"$dir/summary.txt"
  set +e
  timeout 1200 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --on-display "$gui" >"$dir/check.out" 2>&1
  status=$?
  set -e
  [ "$status" -eq 0 ] || echo "fault: the $gui check ended with status $status (see build/gui-check/$gui/check.out)" >>"$dir/faults.txt"
  sed "s/^/$gui: /" "$dir/summary.txt"
  head -20 "$dir/faults.txt"
  faults=$((faults + $(wc -l <"$dir/faults.txt")))
done
echo "screenshots and logs in build/gui-check/"
if [ "$faults" -gt 0 ]; then
  echo "gui-check: $faults fault(s)"
  exit 1
fi
echo "gui-check: no fault"
