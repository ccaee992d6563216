/*
 * Recomputes a board's material totals from its piece sets, snapshots a board and lists on stdout
 * where two boards differ, and converts files, ranks and piece types to and from characters. A
 * snapshot taken before some work can be compared with the board afterwards: equal boards print
 * nothing. The comparison returns no result, so its output is the only sign of a mismatch.
 */
#include "board/board.h"

#include <bit>
#include <cstdio>
#include <cstring>

void compute_material(T_Bitboard& board) {
    unsigned white = 0, black = 0;
    // Piece types beyond QUEEN add nothing to either total. Each type adds its value times the
    // number of set bits, so the result depends on the piece sets alone, not on the totals stored
    // before.
    for (int t = PAWN; t <= QUEEN; ++t) {
        white += material_value[t] * unsigned(std::popcount(board.white_piece[t]));
        black += material_value[t] * unsigned(std::popcount(board.black_piece[t]));
    }
    // The sums are narrowed to 16 bits, so a total above 65535 would wrap.
    board.value_white_material = std::uint16_t(white);
    board.value_black_material = std::uint16_t(black);
}

// Assigning the whole object carries over a field added later, whereas compare_bitboard must be
// given a line for it.
void copy_bitboard(const T_Bitboard& board, T_Bitboard& snapshot) { snapshot = board; }

namespace {

void report(const char* text) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
}

// The index is written as one raw byte, not as digits.
void report_indexed(const char* text, unsigned index) {
    std::fputs(text, stdout);
    // Index 48, for example, comes out as the character 0 in ASCII.
    std::fputc(int(index), stdout);
    std::fputc('\n', stdout);
}

}  // namespace

// Every check runs even after a mismatch, so one call reports all the differences it finds.
void compare_bitboard(const T_Bitboard& b, const T_Bitboard& t) {
    if (t.all_piece != b.all_piece) report("white test_all_piece != bitboard->all_piece");
    if (t.all_white_piece != b.all_white_piece) report("white test_all_white_piece != bitboard->all_white_piece");
    if (t.all_black_piece != b.all_black_piece) report("white test_all_black_piece != bitboard->all_black_piece");
    if (t.colour_move != b.colour_move) report("white test_colour_move != bitboard->colour_move");
    if (t.taking_passage_yes != b.taking_passage_yes)
        report("white test_taking_passage_yes != bitboard->taking_passage_yes");
    if (t.taking_passage_x != b.taking_passage_x) report("white test_taking_passage_x != bitboard->taking_passage_x");
    if (t.taking_passage_y != b.taking_passage_y) report("white test_taking_passage_y != bitboard->taking_passage_y");
    if (t.castling_Q != b.castling_Q) report("white test_castling_Q != bitboard->castling_Q");
    if (t.castling_K != b.castling_K) report("white test_castling_K != bitboard->castling_K");
    if (t.castling_q != b.castling_q) report("white test_castling_q != bitboard->castling_q");
    if (t.castling_k != b.castling_k) report("white test_castling_k != bitboard->castling_k");
    if (t.hash_key != b.hash_key) report("white test_hash_key !=  bitboard->hash_key");
    if (t.value_white_material != b.value_white_material)
        report("white test_value_white_material != bitboard->value_white_material");
    if (t.value_black_material != b.value_black_material)
        report("white test_value_black_material != bitboard->value_black_material");
    // Entry 0 is compared too, although compute_material starts at PAWN.
    for (unsigned n = 0; n < 7; ++n) {
        if (t.white_piece[n] != b.white_piece[n])
            report_indexed("white test_white_piece[n] = bitboard->white_piece[n]", n);
        if (t.black_piece[n] != b.black_piece[n])
            report_indexed("white test_black_piece[n] = bitboard->black_piece[n]", n);
    }
    for (unsigned k = 0; k < 64; ++k) {
        if (t.white_name_from_coord[k] != b.white_name_from_coord[k])
            report_indexed("white test_white_name_from_coord[k] = bitboard->white_name_from_coord[k]", k);
        if (t.black_name_from_coord[k] != b.black_name_from_coord[k])
            report_indexed("white test_black_name_from_coord[k] = bitboard->black_name_from_coord[k]", k);
    }
}

// Only lower-case letters count: 'c' gives 2, while 'C' gives -1.
int file_from_char(char c) { return c >= 'a' && c <= 'h' ? c - 'a' : -1; }
int rank_from_char(char c) { return c >= '1' && c <= '8' ? c - '1' : -1; }
// A file outside 0 to 7 gives 'o', which file_from_char turns back into -1.
char char_from_file(int f) { return f >= 0 && f <= 7 ? char('a' + f) : 'o'; }
// The type indexes the string directly, so its letters must stay in the order of the piece
// numbers: 0 gives 'x', 6 gives 'k'.
char char_from_piece(int t) { return t >= 0 && t <= 6 ? "xpnbrqk"[t] : ' '; }
