#include "uci/position_cmd.h"

#include <bit>
#include <cstdio>

#include "board/keys.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "search/repetition.h"

namespace {

// A placement a game can reach: one king a side, no pawn on rank 1 or 8, at
// most 16 pieces and 8 pawns a side, no more promoted pieces than missing pawns.
bool placement_reachable(const T_Bitboard& b) {
    const Bitboard back_ranks = 0xFF000000000000FFull;
    if ((b.white_piece[PAWN] | b.black_piece[PAWN]) & back_ranks) return false;
    for (const Bitboard* p : {b.white_piece, b.black_piece}) {
        if (std::popcount(p[KING]) != 1) return false;
        const int pawns = std::popcount(p[PAWN]);
        int pieces = 0;
        for (int t = PAWN; t <= KING; ++t) pieces += std::popcount(p[t]);
        if (pieces > 16 || pawns > 8) return false;
        auto excess = [](int have, int start) { return have > start ? have - start : 0; };
        const int promoted = excess(std::popcount(p[QUEEN]), 1) + excess(std::popcount(p[ROOK]), 2) +
                             excess(std::popcount(p[BISHOP]), 2) + excess(std::popcount(p[KNIGHT]), 2);
        if (promoted > 8 - pawns) return false;
    }
    return true;
}

// The text of a FEN and a reading position in it; past the end it reads '\0'.
struct FenReader {
    std::string_view text;
    std::size_t i = 0;

    char at(std::size_t k) const { return k < text.size() ? text[k] : '\0'; }
    bool more() const { return i < text.size(); }
    void skip_blanks() {
        while (more() && text[i] == ' ') ++i;
    }
};

// Piece placement, rank 8 first. False when a piece lands off the board, on
// a square taken by the other colour, or the placement cannot be a position.
bool read_placement(T_Bitboard& b, FenReader& in) {
    for (Bitboard& s : b.white_piece) s = 0;
    for (Bitboard& s : b.black_piece) s = 0;
    b.all_piece = b.all_white_piece = b.all_black_piece = 0;
    for (int s = 0; s < 64; ++s) b.white_name_from_coord[s] = b.black_name_from_coord[s] = 0;

    int r = 0, j = 0;
    for (; in.more() && in.text[in.i] != ' '; ++in.i) {
        const char c = in.text[in.i];
        if (c == '/') {
            ++r;
            j = 0;
            continue;
        }
        int type = 0;
        bool white = false;
        switch (c) {
        case 'P': type = PAWN; white = true; break;
        case 'N': type = KNIGHT; white = true; break;
        case 'B': type = BISHOP; white = true; break;
        case 'R': type = ROOK; white = true; break;
        case 'Q': type = QUEEN; white = true; break;
        case 'K': type = KING; white = true; break;
        case 'p': type = PAWN; break;
        case 'n': type = KNIGHT; break;
        case 'b': type = BISHOP; break;
        case 'r': type = ROOK; break;
        case 'q': type = QUEEN; break;
        case 'k': type = KING; break;
        default: break;
        }
        if (type) {
            if (r > 7 || j > 7) return false;  // off the board
            const int s = 56 - 8 * r + j;
            const Bitboard bit = Bitboard(1) << s;
            if (white) {
                b.all_white_piece |= bit;
                b.white_piece[type] |= bit;
                b.white_name_from_coord[s] = std::uint8_t(type);
            } else {
                b.all_black_piece |= bit;
                b.black_piece[type] |= bit;
                b.black_name_from_coord[s] = std::uint8_t(type);
            }
            ++j;
        } else if (c >= '1' && c <= '8') {
            j += c - '0';
        } else {
            ++j;
        }
        if (j > 64) j = 64;  // long runs of digits cannot overflow
    }
    // A square holding pieces of both colours cannot be a position either.
    if (b.all_white_piece & b.all_black_piece) return false;
    b.all_piece = b.all_white_piece | b.all_black_piece;
    return placement_reachable(b);
}

// Side to move: "w" or "b"; any other letter keeps the side the board had.
// Returns where the field starts.
std::size_t read_side_to_move(T_Bitboard& b, FenReader& in) {
    in.skip_blanks();
    const std::size_t side_at = in.i;
    if (in.at(in.i) == 'w') b.colour_move = 1;
    else if (in.at(in.i) == 'b') b.colour_move = 0;
    return side_at;
}

// Castling, read from two characters past the side-to-move letter. A right
// is kept only with the king and that rook on their start squares.
void read_castling(T_Bitboard& b, FenReader& in, std::size_t side_at) {
    b.castling_K = b.castling_Q = b.castling_k = b.castling_q = 0;
    in.i = side_at < in.text.size() ? side_at + 2 : in.text.size();
    for (; in.more() && in.text[in.i] != ' '; ++in.i) {
        switch (in.text[in.i]) {
        case 'K': b.castling_K = 1; break;
        case 'Q': b.castling_Q = 1; break;
        case 'k': b.castling_k = 1; break;
        case 'q': b.castling_q = 1; break;
        default: break;
        }
    }
    if (b.white_name_from_coord[E1] != KING) b.castling_K = b.castling_Q = 0;
    if (b.white_name_from_coord[H1] != ROOK) b.castling_K = 0;
    if (b.white_name_from_coord[A1] != ROOK) b.castling_Q = 0;
    if (b.black_name_from_coord[E8] != KING) b.castling_k = b.castling_q = 0;
    if (b.black_name_from_coord[H8] != ROOK) b.castling_k = 0;
    if (b.black_name_from_coord[A8] != ROOK) b.castling_q = 0;
}

// En passant. The target is kept only when the pawn that made the double
// step stands just beyond it, seen from the side to move.
void read_en_passant(T_Bitboard& b, FenReader& in) {
    in.skip_blanks();
    b.taking_passage_yes = 0;
    b.taking_passage_x = 0;
    if (!in.more() || in.text[in.i] == '-') {
        b.taking_passage_y = 0;
        return;
    }
    const int x = file_from_char(in.text[in.i]);
    const int y = rank_from_char(in.at(in.i + 1));
    b.taking_passage_yes = 1;
    b.taking_passage_x = std::uint8_t(x);
    b.taking_passage_y = std::uint8_t(y);
    bool valid = false;
    if (x >= 0 && y >= 0) {
        const int e = 8 * y + x;
        if (b.colour_move == 1 && y == 5) valid = b.black_name_from_coord[e - 8] == PAWN;
        if (b.colour_move == 0 && y == 2) valid = b.white_name_from_coord[e + 8] == PAWN;
    }
    if (!valid) b.taking_passage_yes = b.taking_passage_x = b.taking_passage_y = 0;
}

}  // namespace

bool read_fen(T_Bitboard& out, std::string_view text) {
    T_Bitboard b = out;
    FenReader in{text};
    // Skip the leading word ("fen") and the blanks after it.
    if (in.at(0) != ' ')
        while (in.more() && text[in.i] != ' ') ++in.i;
    in.skip_blanks();

    if (!read_placement(b, in)) return false;
    const std::size_t side_at = read_side_to_move(b, in);
    read_castling(b, in, side_at);
    read_en_passant(b, in);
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
    if (!found) {
        std::fputs("WARNING ! moves error\n", stdout);
        return;
    }
    T_undo undo;
    if (board.colour_move == 1) make_move_white(index, undo, list.moves, board);
    else make_move_black(index, undo, list.moves, board);
}

void set_position(T_Bitboard& board, std::string_view line) {
    const std::size_t fen_at = line.find("fen ");
    const std::size_t moves_at = line.find("moves ");
    const std::string_view fen = fen_at == std::string_view::npos ? std::string_view(start_fen) : line.substr(fen_at);
    if (!read_fen(board, fen)) {
        std::fputs("WARNING ! fen error\n", stdout);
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
