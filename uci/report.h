// Everything the engine reports during and after a search: the protocol's
// lines for the calls of search/reports.h.
#pragma once

#include <cstdint>
#include <string>

#include "board/board.h"
#include "board/move.h"
#include "search/pv.h"
#include "search/reports.h"
#include "uci/dialect.h"

// A move in long algebraic notation: e2e4, e7e8q; castling as the king's move.
void move_text(Move m, char* out);  // at least 6 bytes
std::string move_text(Move m);

// The last reported score before any per-move line has been printed.
inline constexpr std::int32_t NO_REPORT_YET = -999999999;

// The depth, score and line of a line the GUI dialect showed.
struct T_shown_line {
    bool any = false;
    std::uint8_t depth = 0;
    std::int32_t score = 0;
    std::uint8_t length = 0;
    Move moves[MAX_PV] = {};
};

struct T_report_memory {
    // Score and depth of the last per-move line. Kept for the whole run,
    // across searches: a line that repeats them is printed as an empty line.
    std::int32_t last_info_score = NO_REPORT_YET;
    std::uint8_t last_info_depth = 0;
    // The GUI dialect's, for one search (start_reports): the wall clock when
    // its "go" was read, and the last line shown, which is not shown again.
    std::int64_t go_read_at = 0;
    T_shown_line shown;
};
extern T_report_memory report_memory;
// As the program starts.
inline void reset_report_memory() { report_memory = T_report_memory{}; }

// The answers to "uci" (its last line) and "isready", from the loop and
// from the polls during a search.
void print_uciok();
void print_readyok();

// A search starts: `go_read_at` is the wall clock (search/clock.h) when its
// "go" line was read. The GUI dialect's time field counts from it, and its
// memory of the line last shown starts empty.
void start_reports(std::int64_t go_read_at);
// The wall clock that the GUI dialect's time field reads (tests replace it).
extern std::int64_t (*report_clock)();

void print_currmove(const T_move_list& list, std::uint8_t number, std::uint8_t index, std::uint8_t depth);
void print_info_pv(std::uint8_t white_to_move, const T_PV& pv, std::uint64_t nodes, std::uint8_t depth,
                   std::int32_t score);
void print_iteration_info(const T_Bitboard& board, std::uint64_t nodes, double seconds, std::uint8_t depth,
                          std::int32_t score, const T_PV& pv);
void print_bestmove(Move m);

// The reports of a search as the protocol's lines on standard output.
class UciReports final : public SearchReports {
public:
    void root_move_started(const T_move_list& list, std::uint8_t number, std::uint8_t index,
                           std::uint8_t depth) override {
        print_currmove(list, number, index, depth);
    }
    void root_move_scored(std::uint8_t white_to_move, const T_PV& line, std::uint64_t nodes, std::uint8_t depth,
                          std::int32_t best) override {
        print_info_pv(white_to_move, line, nodes, depth, best);
    }
    void depth_completed(const T_Bitboard& board, std::uint64_t nodes, double seconds, std::uint8_t depth,
                         std::int32_t score, const T_PV& line) override {
        print_iteration_info(board, nodes, seconds, depth, score, line);
    }
    void best_move(Move m) override { print_bestmove(m); }
};
