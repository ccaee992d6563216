// Talking to the engine as a chess interface does, and judging its answers:
// a whole session piped through the engine, the moves a "bestmove" may name
// (from the engine's own perft-checked generators), and a wall clock.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "support/case_name.h"

namespace uci_test {

// The four lines of the "uci" handshake, byte for byte.
inline constexpr const char* HANDSHAKE =
    "id name Valdrik\n"
    "id author Doruvek\n"
    "option name Hash type spin default 1 min 1 max 1024\n"
    "uciok \n";
inline constexpr const char* READYOK = "readyok \n\n";
inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Two middlegames that the interface tests search: Kiwipete (White to move)
// and an opening position with Black to move.
inline const std::string KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
inline const std::string BLACK_TO_MOVE = "r1bqkb1r/ppp2ppp/2np1n2/1B2p3/4PP2/P1N5/1PPP2PP/R1BQK1NR b KQkq - 2 5";
// The line that plays 1.e4 from the start position.
inline const std::string AFTER_E4 = "position startpos moves e2e4\n";

// Runs the engine under test with `input` on its standard input (which then
// ends) and returns everything it printed; `status` gets the exit status,
// -1 when it died from a signal or did not end within `timeout` seconds.
std::string run_engine(const std::string& input, int* status = nullptr, double timeout = 120);

// The move of the last "bestmove" line, "" when there is none.
std::string last_bestmove(const std::string& output);
// The moves of every "bestmove" line, in order.
std::vector<std::string> bestmoves(const std::string& output);
// How many lines begin with `prefix`.
int count_lines(const std::string& output, const std::string& prefix);
// The output with every " nps <digits> " replaced by " nps N " (a blank on
// both sides, as the engine prints it): the only part of a search's output
// that depends on the machine.
std::string mask_nps(const std::string& output);
// The output with every " time <digits>" that ends at a blank or a line end
// replaced by " time T": the GUI dialect's milliseconds since "go".
std::string mask_time(const std::string& output);
// The output with every occurrence of `piece` removed.
std::string erase_all(std::string text, const std::string& piece);

// The legal moves, in move text, of the position reached from `fen` by the
// moves given (each must be legal there; otherwise the result is empty).
std::vector<std::string> legal_moves(const std::string& fen, const std::vector<std::string>& moves = {});
bool is_legal(const std::string& move, const std::string& fen, const std::vector<std::string>& moves = {});

// Seconds of wall time since `start`.
double seconds_since(std::chrono::steady_clock::time_point start);

}  // namespace uci_test
