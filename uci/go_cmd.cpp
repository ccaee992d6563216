#include "uci/go_cmd.h"

#include <cstdlib>
#include <cstring>

#include "board/movegen.h"
#include "search/interrupt.h"
#include "search/repetition.h"
#include "search/search.h"
#include "search/tt.h"
#include "uci/report.h"

namespace {

// The table's age runs 1, 2, ..., 251, then starts again at 1.
constexpr std::uint8_t LAST_AGE_BEFORE_WRAP = 250;

// Leading digits with an optional sign; anything else gives 0. Saturates
// at +-`bound`, the same number in both builds, however many digits follow:
// a digit that would carry the value past the bound leaves it at the bound.
std::int64_t to_integer(const char* s, std::int64_t bound) {
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    std::int64_t v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        const int digit = *s - '0';
        v = v > (bound - digit) / 10 ? bound : v * 10 + digit;
    }
    return negative ? -v : v;
}

// The range of a 32-bit int.
std::int32_t to_int32(const char* s) {
    const std::int64_t v = to_integer(s, 2147483648LL);
    return std::int32_t(v > 2147483647LL ? 2147483647LL : v);
}

// Node limits from 2^62 on are beyond any search: they are no limit.
constexpr std::int64_t MOST_NODES = std::int64_t(1) << 62;

bool is_word(const char* token, const char* word) { return std::strcmp(token, word) == 0; }

// The words of the go table; a "searchmoves" list ends at the next of them.
bool is_go_keyword(const char* t) {
    for (const char* w : {"depth", "wtime", "btime", "winc", "binc", "movestogo", "movetime", "infinite", "nodes",
                          "searchmoves", "ponder", "mate"})
        if (is_word(t, w)) return true;
    return false;
}

// The index of a move text: from square * 64 + to square, and the bit of its
// promotion letter; false when the text is no move.
bool move_text_index(const char* t, unsigned& index, std::uint8_t& bit) {
    if (t[0] < 'a' || t[0] > 'h' || t[1] < '1' || t[1] > '8' || t[2] < 'a' || t[2] > 'h' || t[3] < '1' || t[3] > '8')
        return false;
    const unsigned from = unsigned(t[0] - 'a') + 8 * unsigned(t[1] - '1');
    const unsigned to = unsigned(t[2] - 'a') + 8 * unsigned(t[3] - '1');
    index = from * 64 + to;
    if (t[4] == '\0') {
        bit = 1;
        return true;
    }
    if (t[5] != '\0') return false;
    const char* letter = std::strchr("qrbn", t[4]);
    if (!letter) return false;
    bit = std::uint8_t(2u << (letter - "qrbn"));
    return true;
}

// The legal moves of the root that "searchmoves" lists.
void listed_root_moves(T_Bitboard& board, const MoveTexts& texts, T_root_moves& out) {
    out.count = 0;
    if (texts.empty()) return;
    T_move_list list;
    generate_all_moves(board, list);
    char text[8];
    for (std::uint8_t i = 0; i < list.move_count; ++i) {
        move_text(list.moves[i], text);
        if (texts.contains(text)) out.moves[out.count++] = list.moves[i];
    }
}

}  // namespace

void MoveTexts::add(const char* text) {
    unsigned index;
    std::uint8_t bit;
    if (!move_text_index(text, index, bit)) return;
    if (!(letters_[index] & bit)) ++count_;
    letters_[index] |= bit;
}

bool MoveTexts::contains(const char* text) const {
    unsigned index;
    std::uint8_t bit;
    return move_text_index(text, index, bit) && (letters_[index] & bit);
}

GoLine parse_go(const char* line) {
    GoLine p;
    char buffer[LINE_LIMIT];
    std::strncpy(buffer, line, sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
    char* save = nullptr;
    char* token = strtok_r(buffer, " ", &save);  // the command word itself
    if (!token) return p;
    token = strtok_r(nullptr, " ", &save);
    while (token) {
        const bool integer = is_word(token, "depth") || is_word(token, "movestogo") || is_word(token, "nodes");
        const bool time = is_word(token, "wtime") || is_word(token, "btime") || is_word(token, "winc") ||
                          is_word(token, "binc") || is_word(token, "movetime");
        if (is_word(token, "infinite")) {
            p.infinite = true;
        } else if (is_word(token, "searchmoves")) {
            // Its moves run up to the next word of the table.
            while ((token = strtok_r(nullptr, " ", &save)) != nullptr && !is_go_keyword(token))
                p.searchmoves.add(token);
            continue;
        } else if (integer || time) {
            const char* value = strtok_r(nullptr, " ", &save);
            if (!value) break;  // a keyword at the end of the line keeps its default
            if (is_word(token, "nodes")) {
                const std::int64_t n = to_integer(value, MOST_NODES);
                p.nodes = n > 0 && n < MOST_NODES ? std::uint64_t(n) : 0;
            } else {
                const std::int32_t v = to_int32(value);
                auto set_clock = [v](double& time, bool& given) {
                    time = v / 1000.0;
                    given = true;
                };
                if (is_word(token, "depth")) p.depth = std::int8_t(std::uint8_t(v & 0xFF));
                else if (is_word(token, "movestogo")) p.movestogo = std::int8_t(std::uint8_t(v & 0xFF));
                else if (is_word(token, "wtime")) set_clock(p.wtime, p.wtime_given);
                else if (is_word(token, "btime")) set_clock(p.btime, p.btime_given);
                else if (is_word(token, "winc")) p.winc = v / 1000.0;
                else if (is_word(token, "binc")) p.binc = v / 1000.0;
                else p.movetime = v / 1000.0;
            }
        }
        token = strtok_r(nullptr, " ", &save);
    }
    return p;
}

void go_command(T_Bitboard& board, const char* line) {
    const std::int64_t read_at = wall_clock();
    const GoLine p = parse_go(line);
    if (hash_age > LAST_AGE_BEFORE_WRAP) hash_age = 0;
    ++hash_age;
    const TimeAllocation a = allocate_time(board.colour_move, game_history_count, p);
    T_root_moves listed;
    listed_root_moves(board, p.searchmoves, listed);
    start_reports(read_at);
    UciReports reports;
    iterative_deepening(board, a, read_at, reports, listed.count ? &listed : nullptr);
}
