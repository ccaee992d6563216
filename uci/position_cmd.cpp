#include "uci/position_cmd.h"

#include <bit>
#include <cstdarg>
#include <cstdio>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "search/repetition.h"

namespace {

// Why a FEN is refused, as the warning and perft say it.
[[gnu::format(printf, 2, 3)]] bool refuse(FenProblem* problem, const char* format, ...) {
    if (problem) {
        std::va_list args;
        va_start(args, format);
        std::vsnprintf(problem->text, sizeof problem->text, format, args);
        va_end(args);
    }
    return false;
}

// A word of the FEN as the message shows it: at most 20 characters, and
// anything but a printable character as \xNN.
struct Shown {
    char text[100];
    explicit Shown(std::string_view word) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < word.size() && n + 5 < sizeof text; ++i) {
            const unsigned char c = static_cast<unsigned char>(word[i]);
            if (i == 20) {
                n += std::size_t(std::snprintf(text + n, sizeof text - n, "..."));
                break;
            }
            if (c >= 0x21 && c <= 0x7e) text[n++] = char(c);
            else n += std::size_t(std::snprintf(text + n, sizeof text - n, "\\x%02X", c));
        }
        text[n] = '\0';
    }
};

const char* colour_name(bool white) { return white ? "White" : "Black"; }

// The words of a FEN, separated by blanks; past the last one, an empty word.
struct FenWords {
    std::string_view text;
    std::size_t i = 0;

    std::string_view next() {
        while (i < text.size() && text[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        return text.substr(start, i - start);
    }
};

// The word "moves" ends the FEN (set_position replays what follows it).
bool ends_fen(std::string_view word) { return word.empty() || word == "moves"; }

bool whole_number(std::string_view word) {
    for (char c : word)
        if (c < '0' || c > '9') return false;
    return !word.empty();
}

// Piece placement, rank 8 first: exactly eight ranks of exactly eight
// squares, each a piece letter or a digit from 1 to 8 that counts empty
// squares.
bool read_placement(T_Bitboard& b, std::string_view placement, FenProblem* problem) {
    for (Bitboard& s : b.white_piece) s = 0;
    for (Bitboard& s : b.black_piece) s = 0;
    b.all_piece = b.all_white_piece = b.all_black_piece = 0;
    for (int s = 0; s < 64; ++s) b.white_name_from_coord[s] = b.black_name_from_coord[s] = 0;
    if (placement.empty()) return refuse(problem, "no piece placement");

    int r = 0, j = 0;  // row (0 is rank 8) and file of the next square
    for (std::size_t k = 0; k <= placement.size(); ++k) {
        const char c = k < placement.size() ? placement[k] : '/';
        if (c == '/') {
            if (j != 8) return refuse(problem, "rank %d has %d squares", 8 - r, j);
            if (k < placement.size() && ++r == 8) return refuse(problem, "more than 8 ranks");
            j = 0;
            continue;
        }
        if (c >= '1' && c <= '8') {
            j += c - '0';
        } else {
            const std::size_t at = std::string_view("PNBRQKpnbrqk").find(c);
            if (at == std::string_view::npos)
                return refuse(problem, "rank %d: '%s' is no piece letter or square count", 8 - r,
                              Shown(std::string_view(&c, 1)).text);
            if (j < 8) {
                const int type = int(at % 6) + PAWN;
                const bool white = at < 6;
                const int s = 56 - 8 * r + j;
                const Bitboard bit = Bitboard(1) << s;
                (white ? b.all_white_piece : b.all_black_piece) |= bit;
                (white ? b.white_piece : b.black_piece)[type] |= bit;
                (white ? b.white_name_from_coord : b.black_name_from_coord)[s] = std::uint8_t(type);
            }
            ++j;
        }
        if (j > 8) return refuse(problem, "rank %d has more than 8 squares", 8 - r);
    }
    if (r != 7) return refuse(problem, "%d ranks instead of 8", r + 1);
    b.all_piece = b.all_white_piece | b.all_black_piece;
    return true;
}

// The placement a game can reach: one king a side, no pawn on rank 1 or 8,
// at most 16 pieces and 8 pawns a side, no more promoted pieces than
// missing pawns.
bool placement_reachable(const T_Bitboard& b, FenProblem* problem) {
    if ((b.white_piece[PAWN] | b.black_piece[PAWN]) & 0xFFull) return refuse(problem, "a pawn on rank 1");
    if ((b.white_piece[PAWN] | b.black_piece[PAWN]) & 0xFF00000000000000ull) return refuse(problem, "a pawn on rank 8");
    for (const bool white : {true, false}) {
        const Bitboard* p = white ? b.white_piece : b.black_piece;
        const char* side = colour_name(white);
        const int kings = std::popcount(p[KING]);
        if (kings == 0) return refuse(problem, "%s has no king", side);
        if (kings > 1) return refuse(problem, "%s has %d kings", side, kings);
        const int pawns = std::popcount(p[PAWN]);
        int pieces = 0;
        for (int t = PAWN; t <= KING; ++t) pieces += std::popcount(p[t]);
        if (pawns > 8) return refuse(problem, "%s has %d pawns", side, pawns);
        if (pieces > 16) return refuse(problem, "%s has %d pieces", side, pieces);
        auto excess = [](int have, int start) { return have > start ? have - start : 0; };
        const int promoted = excess(std::popcount(p[QUEEN]), 1) + excess(std::popcount(p[ROOK]), 2) +
                             excess(std::popcount(p[BISHOP]), 2) + excess(std::popcount(p[KNIGHT]), 2);
        if (promoted > 8 - pawns)
            return refuse(problem, "%s has more promoted pieces (%d) than missing pawns (%d)", side, promoted,
                          8 - pawns);
    }
    return true;
}

// Castling: "-" or letters of "KQkq", each at most once. A right is kept
// only with the king and that rook on their start squares.
bool read_castling(T_Bitboard& b, std::string_view field, FenProblem* problem) {
    b.castling_K = b.castling_Q = b.castling_k = b.castling_q = 0;
    if (field == "-") return true;
    for (char c : field) {
        std::uint8_t* right = nullptr;
        switch (c) {
        case 'K': right = &b.castling_K; break;
        case 'Q': right = &b.castling_Q; break;
        case 'k': right = &b.castling_k; break;
        case 'q': right = &b.castling_q; break;
        default: break;
        }
        if (!right || *right)
            return refuse(problem, "castling field '%s' is not - or letters of KQkq", Shown(field).text);
        *right = 1;
    }
    if (b.white_name_from_coord[E1] != KING) b.castling_K = b.castling_Q = 0;
    if (b.white_name_from_coord[H1] != ROOK) b.castling_K = 0;
    if (b.white_name_from_coord[A1] != ROOK) b.castling_Q = 0;
    if (b.black_name_from_coord[E8] != KING) b.castling_k = b.castling_q = 0;
    if (b.black_name_from_coord[H8] != ROOK) b.castling_k = 0;
    if (b.black_name_from_coord[A8] != ROOK) b.castling_q = 0;
    return true;
}

// En passant: "-" or a square. The square is kept only where a pawn of the
// side not to move can just have made its double step over it: on rank 6
// with White to move (rank 3 with Black), empty, that pawn just beyond it
// and the square it came from empty. Otherwise it is read as "-", since the
// rest of the FEN still tells the position. A square kept may allow no
// capture at all.
bool read_en_passant(T_Bitboard& b, std::string_view field, FenProblem* problem) {
    b.taking_passage_yes = b.taking_passage_x = b.taking_passage_y = 0;
    if (field == "-") return true;
    if (field.size() != 2 || file_from_char(field[0]) < 0 || rank_from_char(field[1]) < 0)
        return refuse(problem, "en passant field '%s' is not - or a square", Shown(field).text);
    const int x = file_from_char(field[0]), y = rank_from_char(field[1]);
    const int e = 8 * y + x;
    const bool white = white_to_move(b);
    if (y != (white ? 5 : 2)) return true;
    const int pawn = white ? e - 8 : e + 8, from = white ? e + 8 : e - 8;
    const Bitboard empty = ~b.all_piece;
    const std::uint8_t* enemy = white ? b.black_name_from_coord : b.white_name_from_coord;
    if (!(empty & square_bit[e]) || !(empty & square_bit[from]) || enemy[pawn] != PAWN) return true;
    b.taking_passage_yes = 1;
    b.taking_passage_x = std::uint8_t(x);
    b.taking_passage_y = std::uint8_t(y);
    return true;
}

// Only a position the side to move can play on: the kings apart, and the
// side not to move not in check.
bool position_playable(const T_Bitboard& b, FenProblem* problem) {
    const unsigned white_king = bit_scan_forward(b.white_piece[KING]);
    if (king_attacks[white_king] & b.black_piece[KING]) return refuse(problem, "the kings touch");
    const bool white = white_to_move(b);
    const bool waiting_in_check = white ? king_attacked<Colour::black>(b) != 0 : king_attacked<Colour::white>(b) != 0;
    if (waiting_in_check)
        return refuse(problem, "%s is in check with %s to move", colour_name(!white), colour_name(white));
    return true;
}

// Makes the generated move unless it captures a king or leaves the mover's
// own king in check; then the board stays as it was.
template <Colour C> bool make_if_legal(T_Bitboard& board, const T_move_list& list, std::uint8_t index) {
    if (Side<C>::enemy_names(board)[move_to(list.moves[index])] == KING) return false;
    T_undo undo;
    make_move<C>(index, undo, list.moves, board);
    if (!king_attacked<C>(board)) return true;
    unmake_move<C>(index, undo, list.moves, board);
    return false;
}

}  // namespace

bool read_fen(T_Bitboard& out, std::string_view text, FenProblem* problem) {
    T_Bitboard b = out;
    FenWords words{text};
    words.next();  // the leading word ("fen")

    if (!read_placement(b, words.next(), problem) || !placement_reachable(b, problem)) return false;

    const std::string_view side = words.next();
    if (ends_fen(side)) return refuse(problem, "no side to move");
    if (side != "w" && side != "b") return refuse(problem, "side to move '%s' is not w or b", Shown(side).text);
    b.colour_move = side == "w" ? 1 : 0;

    // Castling and en passant may be left out (none), the two counters too.
    std::string_view word = words.next();
    b.castling_K = b.castling_Q = b.castling_k = b.castling_q = 0;
    b.taking_passage_yes = b.taking_passage_x = b.taking_passage_y = 0;
    if (!ends_fen(word)) {
        if (!read_castling(b, word, problem)) return false;
        word = words.next();
    }
    if (!ends_fen(word)) {
        if (!read_en_passant(b, word, problem)) return false;
        word = words.next();
    }
    const char* const counters[] = {"half-move clock", "move number"};
    for (const char* counter : counters) {
        if (ends_fen(word)) break;
        if (!whole_number(word)) return refuse(problem, "%s '%s' is not a whole number", counter, Shown(word).text);
        word = words.next();
    }
    if (!ends_fen(word)) return refuse(problem, "'%s' after the move number", Shown(word).text);
    out = b;
    return true;
}

bool read_playable_fen(T_Bitboard& out, std::string_view text, FenProblem* problem) {
    T_Bitboard b = out;
    if (!read_fen(b, text, problem) || !position_playable(b, problem)) return false;
    out = b;
    return true;
}

void play_move_string(T_Bitboard& board, std::string_view text) {
    bool found = false;
    T_move_list list;
    std::uint8_t index = 0;
    if (text.size() >= 4) {
        const int ff = file_from_char(text[0]), fr = rank_from_char(text[1]);
        const int tf = file_from_char(text[2]), tr = rank_from_char(text[3]);
        if (ff >= 0 && fr >= 0 && tf >= 0 && tr >= 0) {
            const unsigned from = unsigned(ff + 8 * fr), to = unsigned(tf + 8 * tr);
            generate_all_moves(board, list);
            for (unsigned i = 0; i < list.move_count; ++i) {
                if (move_from(list.moves[i]) != from || move_to(list.moves[i]) != to) continue;
                const bool promotion = is_promotion(move_kind(list.moves[i]));
                const char letter = text.size() > 4 ? text[4] : '\0';
                int offset = -1;
                if (letter == '\0' || letter == 'q') offset = 0;
                else if (promotion && letter == 'r') offset = 1;
                else if (promotion && letter == 'b') offset = 2;
                else if (promotion && letter == 'n') offset = 3;
                if (offset >= 0) {
                    index = std::uint8_t(i + unsigned(offset));
                    found = true;
                }
                break;
            }
        }
    }
    if (!found || !(white_to_move(board) ? make_if_legal<Colour::white>(board, list, index)
                                           : make_if_legal<Colour::black>(board, list, index)))
        std::fputs("WARNING ! moves error\n", stdout);
}

void set_position(T_Bitboard& board, std::string_view line) {
    const std::size_t fen_at = line.find("fen ");
    const std::size_t moves_at = line.find("moves ");
    const std::string_view fen = fen_at == std::string_view::npos ? std::string_view(start_fen) : line.substr(fen_at);
    FenProblem problem;
    if (!read_playable_fen(board, fen, &problem)) {
        std::printf("WARNING ! fen error: %s\n", problem.text);
        return;
    }
    clear_game_history();
    compute_hash_key(board);
    std::uint8_t counter = 0;
    record_game_key(board.hash_key, 0);
    if (moves_at == std::string_view::npos) return;
    std::size_t p = moves_at + 6;
    const std::size_t n = line.size();
    while (p < n) {
        std::size_t len = 4;
        if (p + 4 < n && line[p + 4] != ' ') len = 5;
        if (p + len > n) len = n - p;  // a short last token: not a move
        std::string_view token = line.substr(p, len);
        p += len;
        if (token.size() < 4) token = std::string_view();
        play_move_string(board, token);
        compute_hash_key(board);
        ++counter;
        record_game_key(board.hash_key, counter);
        while (p < n && line[p] == ' ') ++p;
    }
}
