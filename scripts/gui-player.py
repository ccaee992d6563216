#!/usr/bin/python3
"""The other side of a game that scripts/gui-check.sh runs in a GUI.

Reads what the GUI sent the engine (DIR/engine-PID.in) and what the engine
answered (DIR/engine-PID.out), as the check's logging wrapper writes them, and
follows the game: every bestmove must be a legal move of the position the
GUI sent with the "go" it answers, and the game is over when the side to
move has no legal move. With --board, it also plays the user's side on the
GUI's board: it asks Stockfish (at its weakest) for a move and drags it
with xdotool, from the square centres given by the board's top left corner
and square size in pixels (White at the bottom).

Stockfish serves as the rules oracle ("go perft 1" lists the legal moves,
"d" gives the position after a list of moves) and as the user.

Prints one line per engine move and a last line: "over: checkmate",
"over: stalemate", "over: ended by the GUI ..." when the GUI asks for no
move for a while (a draw by its rules, an adjudication or a flag), or
"running: N engine moves" when the time is up. Exit status
1 if an engine move was illegal or a bestmove answered no "go", else 0.
"""
import argparse
import os
import re
import subprocess
import sys
import time

STOCKFISH = "/usr/games/stockfish"


class Oracle:
    def __init__(self):
        self.p = subprocess.Popen([STOCKFISH], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True, bufsize=1)
        self.send("uci")
        self.wait("uciok")
        self.send("setoption name Skill Level value 0")

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def wait(self, prefix):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("stockfish ended")
            lines.append(line.rstrip("\n"))
            if line.startswith(prefix):
                return lines

    def legal_moves(self, position):
        self.send(position)
        self.send("go perft 1")
        lines = self.wait("Nodes searched")
        return [l.split(":")[0] for l in lines
                if re.fullmatch(r"[a-h][1-8][a-h][1-8][qrbn]?: \d+", l)]

    def in_check(self, position):
        self.send(position)
        self.send("d")
        lines = self.wait("Checkers:")
        return lines[-1].split(":", 1)[1].strip() != ""

    def choose(self, position):
        self.send(position)
        self.send("go depth 1")
        return self.wait("bestmove")[-1].split()[1]

    def close(self):
        self.send("quit")
        self.p.wait()


def with_move(position, move):
    return position + (" " if " moves " in position else " moves ") + move


def read_lines(path):
    try:
        with open(path, errors="replace") as f:
            return [l.strip() for l in f]
    except FileNotFoundError:
        return []


def searches(log_dir):
    """The positions of the "go" commands and the engine's bestmoves, in
    order, of the run of the engine that was sent the most "go" commands
    (a GUI may start other runs, to learn the options or to analyse)."""
    best_run = ([], [])
    for name in sorted(os.listdir(log_dir)):
        if not (name.startswith("engine-") and name.endswith(".in")):
            continue
        position, gos = "position startpos", []
        for line in read_lines(os.path.join(log_dir, name)):
            if line.startswith("position "):
                position = line
            elif line.startswith("go"):
                gos.append(position)
        bests = [l.split()[1] for l in read_lines(os.path.join(log_dir, name[:-3] + ".out"))
                 if l.startswith("bestmove ") and len(l.split()) > 1]
        if len(gos) > len(best_run[0]):
            best_run = (gos, bests)
    return best_run


def drag(board, move):
    x0, y0, sq = board

    def centre(square):
        f, r = ord(square[0]) - ord("a"), int(square[1])
        return x0 + sq * f + sq // 2, y0 + sq * (8 - r) + sq // 2

    (x1, y1), (x2, y2) = centre(move[0:2]), centre(move[2:4])
    subprocess.run(["xdotool", "mousemove", str(x1), str(y1), "mousedown", "1",
                    "sleep", "0.1", "mousemove", str((x1 + x2) // 2), str((y1 + y2) // 2),
                    "sleep", "0.1", "mousemove", str(x2), str(y2), "sleep", "0.1",
                    "mouseup", "1"], check=False)
    if len(move) == 5:
        # The GUI asks for the promotion piece; Return takes the queen.
        time.sleep(0.7)
        subprocess.run(["xdotool", "key", "Return"], check=False)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("log_dir")
    ap.add_argument("--board", nargs=3, type=int, metavar=("X0", "Y0", "SQUARE"))
    ap.add_argument("--seconds", type=float, default=600)
    ap.add_argument("--idle", type=float, default=30,
                    help="seconds without a new search, all answered, after which "
                         "the GUI is taken to have ended the game")
    args = ap.parse_args()

    oracle = Oracle()
    faults = 0
    handled = 0
    start = time.time()
    user_position = None
    if args.board:
        # The user has White and moves first.
        move = oracle.choose("position startpos")
        print("user", move, flush=True)
        drag(args.board, move)
        user_position = with_move("position startpos", move)
    result = None
    seen, last_change = 0, time.time()
    while time.time() - start < args.seconds and result is None:
        gos, bests = searches(args.log_dir)
        if len(gos) + len(bests) != seen:
            seen, last_change = len(gos) + len(bests), time.time()
        elif gos and len(bests) == len(gos) == handled and time.time() - last_change > args.idle:
            # A draw by the GUI's rules (repetition, fifty moves, material),
            # an adjudication or a flag: the GUI asks for no further move.
            result = "ended by the GUI after %d engine moves" % handled
            if args.board:
                # Here the user's move should have come: it did not reach the GUI.
                result = None
                print("stalled: no search for %d s after the user's move" % args.idle, flush=True)
            break
        while handled < len(bests) and result is None:
            if handled >= len(gos):
                # The logging wrapper passes a line on before it writes it
                # down: the "go" of a quick answer may still be on its way.
                break
            position, best = gos[handled], bests[handled]
            handled += 1
            legal = oracle.legal_moves(position)
            if best not in legal:
                print("fault: illegal engine move %s in %s" % (best, position), flush=True)
                faults += 1
                continue
            after = with_move(position, best)
            print("engine", best, flush=True)
            if not oracle.legal_moves(after):
                result = "checkmate" if oracle.in_check(after) else "stalemate"
                break
            if args.board and handled == len(bests):
                time.sleep(0.3)
                move = oracle.choose(after)
                if len(move) == 5:
                    move = move[:4] + "q"
                print("user", move, flush=True)
                drag(args.board, move)
                user_position = with_move(after, move)
                if not oracle.legal_moves(user_position):
                    result = "checkmate" if oracle.in_check(user_position) else "stalemate"
        time.sleep(0.3)
    time.sleep(1)
    gos, bests = searches(args.log_dir)
    if len(bests) > len(gos):
        print("fault: %d bestmoves answer no go" % (len(bests) - len(gos)), flush=True)
        faults += 1
    if result:
        print("over: %s" % result, flush=True)
    else:
        print("running: %d engine moves" % handled, flush=True)
    oracle.close()
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
