#include "uci/report.h"

#include <cstdio>
#include <cstring>

#include "search/score.h"

T_report_memory report_memory;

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

}  // namespace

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
    out << "info currmove " << list.moves[index] << " currmovenumber " << std::int64_t(number) << " depth "
        << std::int64_t(depth) << "\n";
    out.send();
}

void print_info_pv(std::uint8_t white_to_move, const T_PV& pv, std::uint64_t nodes, std::uint8_t depth,
                   std::int32_t score) {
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
    const std::int32_t mover = board.colour_move == 1 ? score : -score;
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
