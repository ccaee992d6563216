#include "uci/report.h"

#include <cstdio>
#include <cstring>

#include "search/clock.h"
#include "search/score.h"
#include "search/search.h"
#include "search/state.h"

Dialect output_dialect = Dialect::plain;
T_report_memory report_memory;
std::int64_t (*report_clock)() = wall_clock;

namespace {

// A report line assembled in place and written with one call; no heap use,
// so reports can be printed from inside a search.
class Line {
public:
    Line& operator<<(const char* s) {
        const std::size_t k = std::strlen(s);
        if (n_ + k < sizeof(buf_)) {
            std::memcpy(buf_ + n_, s, k);
            n_ += k;
        }
        return *this;
    }
    Line& operator<<(std::int64_t v) {
        char tmp[24];
        std::snprintf(tmp, sizeof tmp, "%lld", static_cast<long long>(v));
        return *this << tmp;
    }
    Line& operator<<(Move m) {
        char tmp[8];
        move_text(m, tmp);
        return *this << tmp;
    }
    void send() {
        std::fwrite(buf_, 1, n_, stdout);
        std::fflush(stdout);
    }

private:
    char buf_[2048];
    std::size_t n_ = 0;
};

// Score in the mover's view: centipawns, or a mate in moves counted from the
// length of the line being printed.
void score_piece(Line& out, std::int32_t s, unsigned length) {
    const int distance = int(length + 1) / 2;
    if (s > MATE_REPORT) out << " score mate " << std::int64_t(distance);
    else if (s < -MATE_REPORT) out << " score mate " << std::int64_t(-distance);
    else out << " score cp " << std::int64_t(s);
}

void moves_of(Line& out, const T_PV& pv) {
    for (unsigned k = 0; k < pv.pv_length; ++k) out << pv.pv_moves[k] << " ";
}

// ---------------------------------------------------------------------------
// The GUI dialect's lines.

bool already_shown(const T_PV& pv, std::uint8_t depth, std::int32_t score) {
    const T_shown_line& shown = report_memory.shown;
    if (!shown.any || shown.depth != depth || shown.score != score || shown.length != pv.pv_length) return false;
    for (unsigned k = 0; k < pv.pv_length; ++k)
        if (shown.moves[k] != pv.pv_moves[k]) return false;
    return true;
}

void remember_shown(const T_PV& pv, std::uint8_t depth, std::int32_t score) {
    T_shown_line& shown = report_memory.shown;
    shown.any = true;
    shown.depth = depth;
    shown.score = score;
    shown.length = pv.pv_length;
    for (unsigned k = 0; k < pv.pv_length; ++k) shown.moves[k] = pv.pv_moves[k];
}

// A line reads "info depth D seldepth L[ score ...] nodes N nps M time T
// [pv ...]".
void gui_depth(Line& out, std::uint8_t depth, unsigned length) {
    out << "info depth " << std::int64_t(depth) << " seldepth " << std::int64_t(length);
}

// The nodes are the running total since "go", the time its milliseconds of
// wall clock, and the speed their quotient.
void gui_counts(Line& out, std::uint64_t nodes) {
    std::int64_t ms = (report_clock() - report_memory.go_read_at) / 1000;
    if (ms < 0) ms = 0;
    const std::uint64_t per = std::uint64_t(ms > 0 ? ms : 1);
    const std::int64_t nps = std::int64_t(nodes / per * 1000 + nodes % per * 1000 / per);
    out << " nodes " << std::int64_t(nodes) << " nps " << nps << " time " << ms;
}

void gui_head(Line& out, std::uint8_t depth, unsigned length, std::int32_t mover, std::uint64_t nodes) {
    gui_depth(out, depth, length);
    score_piece(out, mover, length);
    gui_counts(out, nodes);
}

// The line's moves after " pv", one blank between them and none at the end.
void gui_moves(Line& out, const T_PV& pv) {
    if (pv.pv_length == 0) return;
    out << " pv";
    for (unsigned k = 0; k < pv.pv_length; ++k) out << " " << pv.pv_moves[k];
}

std::int64_t magnitude(std::int32_t v) { return v < 0 ? -std::int64_t(v) : v; }

void gui_info_pv(std::uint8_t white_to_move, const T_PV& pv, std::uint64_t nodes, std::uint8_t depth,
                 std::int32_t score) {
    if (already_shown(pv, depth, score)) return;
    remember_shown(pv, depth, score);
    Line out;
    // The root searches count this iteration's nodes; the iterations before
    // it are in the search's total.
    gui_head(out, depth, pv.pv_length, white_to_move ? score : -score, search_state.search_total_nodes + nodes);
    if (magnitude(score) == magnitude(pv.score_move)) {
        gui_moves(out, pv);
        out << "\n";
    } else {
        out << "\nERROR LINE value = " << std::int64_t(score) << " p_PV_best_point.score_move = "
            << std::int64_t(pv.score_move) << "\n";
    }
    out.send();
}

// The driver has added the depth's nodes to the search's total already.
void gui_iteration_info(const T_Bitboard& board, std::uint8_t depth, std::int32_t score, const T_PV& pv) {
    Line out;
    // A depth cut short by a stop that ends on a line shown before (its own
    // best move's, or the last completed depth's) does not deepen that line.
    const std::uint8_t line_depth = search_state.root_stopped ? report_memory.shown.depth : depth;
    if (already_shown(pv, line_depth, score)) {
        // The line stands as shown: only the depth's final counts, without
        // the score and the line, so that no GUI lists the line twice.
        gui_depth(out, line_depth, pv.pv_length);
        gui_counts(out, search_state.search_total_nodes);
    } else {
        remember_shown(pv, depth, score);
        gui_head(out, depth, pv.pv_length, white_to_move(board) ? score : -score, search_state.search_total_nodes);
        gui_moves(out, pv);
    }
    out << "\n";
    out.send();
}

}  // namespace

void print_uciok() {
    Line out;
    out << (gui_dialect() ? "uciok\n" : "uciok \n");
    out.send();
}

void print_readyok() {
    Line out;
    out << (gui_dialect() ? "readyok\n" : "readyok \n\n");
    out.send();
}

void start_reports(std::int64_t read_at) {
    report_memory.go_read_at = read_at;
    report_memory.shown = T_shown_line{};
}

void move_text(Move m, char* out) {
    const unsigned f = move_from(m), t = move_to(m), k = move_kind(m);
    out[0] = char_from_file(int(f % 8));
    out[1] = char('1' + f / 8);
    out[2] = char_from_file(int(t % 8));
    out[3] = char('1' + t / 8);
    out[4] = '\0';
    if (is_promotion(k)) out[4] = char_from_piece(int(promoted_piece(k)));
    out[5] = '\0';
}

std::string move_text(Move m) {
    char tmp[8];
    move_text(m, tmp);
    return tmp;
}

void print_currmove(const T_move_list& list, std::uint8_t number, std::uint8_t index, std::uint8_t depth) {
    Line out;
    out << "info currmove " << list.moves[index] << " currmovenumber " << std::int64_t(number);
    // The GUI dialect's line carries no depth, and so no time either.
    if (!gui_dialect()) out << " depth " << std::int64_t(depth);
    out << "\n";
    out.send();
}

void print_info_pv(std::uint8_t white_to_move, const T_PV& pv, std::uint64_t nodes, std::uint8_t depth,
                   std::int32_t score) {
    if (gui_dialect()) return gui_info_pv(white_to_move, pv, nodes, depth, score);
    Line out;
    T_report_memory& last = report_memory;
    if (score == last.last_info_score) {
        out << "\n";
        if (depth == last.last_info_depth) {
            out.send();
            return;
        }
    }
    last.last_info_score = score;
    last.last_info_depth = depth;
    const std::int32_t mover = white_to_move ? score : -score;
    out << "info  depth " << std::int64_t(depth) << " seldepth " << std::int64_t(pv.pv_length);
    score_piece(out, mover, pv.pv_length);
    out << " nodes " << std::int64_t(nodes);
    const std::int64_t a = score < 0 ? -std::int64_t(score) : score;
    const std::int64_t b = pv.score_move < 0 ? -std::int64_t(pv.score_move) : pv.score_move;
    if (a == b) {
        out << " pv ";
        moves_of(out, pv);
    } else {
        out << "\nERROR LINE \n value = " << std::int64_t(score) << "\n p_PV_best_point.score_move = "
            << std::int64_t(pv.score_move) << "\n**********************\n  \n";
    }
    out << "\n";
    out.send();
}

void print_iteration_info(const T_Bitboard& board, std::uint64_t nodes, double seconds, std::uint8_t depth,
                          std::int32_t score, const T_PV& pv) {
    if (gui_dialect()) return gui_iteration_info(board, depth, score, pv);
    const std::int32_t mover = white_to_move(board) ? score : -score;
    Line out;
    out << "info  nps " << std::int64_t(double(nodes) / seconds) << " depth " << std::int64_t(depth)
        << " seldepth " << std::int64_t(pv.pv_length);
    score_piece(out, mover, pv.pv_length);
    out << " nodes " << std::int64_t(nodes) << " pv ";
    moves_of(out, pv);
    out << "\n";
    out.send();
}

void print_bestmove(Move m) {
    Line out;
    if (m) out << "bestmove " << m << "\n";
    else out << "bestmove 0000\n";
    out.send();
}
