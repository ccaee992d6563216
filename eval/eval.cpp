#include "eval/eval.h"

namespace {

// Each colour's terms, from that colour's own point of view (positive is
// good for C); the callers add White's and subtract Black's.

template <Colour C> inline std::int32_t king_terms(const T_Bitboard& board, std::uint16_t enemy_material,
                                                   std::uint8_t& king_square) {
    using E = EvalSide<C>;
    const Bitboard* own = Side<C>::own_pieces(board);
    if (!own[KING]) return 0;
    const unsigned k = bit_scan_forward(own[KING]);
    king_square = std::uint8_t(k);
    if (enemy_material <= middle_game_threshold) return E::king_square_end[k];
    std::int32_t t = 0;
    const Bitboard king = square_bit[k];
    if ((own[ROOK] & E::king_corner_rook) && (king & E::king_side_king)) t -= CORNER_ROOK_PENALTY;
    if ((own[ROOK] & E::queen_corner_rook) && (king & E::queen_side_king)) t -= CORNER_ROOK_PENALTY;
    return t + E::king_square_middle[k] - king_shelter<C>(board, k);
}

constexpr Bitboard FILE_A = 0x0101010101010101ull;
constexpr Bitboard FILE_H = 0x8080808080808080ull;

// Files holding more than one pawn of the set, one bit per file (rank 1).
inline unsigned doubled_files(Bitboard pawns) {
    Bitboard behind = pawns >> 8;  // squares below another pawn of the set, smeared down
    behind |= behind >> 8;
    behind |= behind >> 16;
    behind |= behind >> 32;
    Bitboard files = pawns & behind;
    files |= files >> 32;
    files |= files >> 16;
    files |= files >> 8;
    return unsigned(files & 0xFF);
}

// Placement table, the free-file bonuses (FREE_FILE_BONUS for a pawn with no
// enemy pawn ahead on its file, and again for each neighbouring file likewise
// free ahead) and
// the passed-pawn bonus; a pawn with an enemy pawn ahead on its own file
// gets only its table entry.
template <Colour C> inline std::int32_t pawn_terms(const T_Bitboard& board, unsigned king_square,
                                                   std::uint16_t enemy_material) {
    using E = EvalSide<C>;
    const auto& sums = enemy_material <= middle_game_threshold         ? E::pawn_sums_end
                       : (square_bit[king_square] & E::pawns_queen_side_table) ? E::pawn_sums_queen_side
                       : (square_bit[king_square] & E::pawns_king_side_table)  ? E::pawn_sums_king_side
                                                                               : E::pawn_sums_centre;
    const Bitboard own_pawns = Side<C>::own_pieces(board)[PAWN];
    const Bitboard blocked = E::behind_enemy_pawns(Side<C>::enemy_pieces(board)[PAWN]);
    const Bitboard free = own_pawns & ~blocked;
    // A neighbour file is free ahead of s when s+1 (s-1) is not blocked.
    const Bitboard right_free = free & ~FILE_H & ~(blocked >> 1);
    const Bitboard left_free = free & ~FILE_A & ~(blocked << 1);
    std::int32_t t = FREE_FILE_BONUS * (bit_count(free) + bit_count(right_free) + bit_count(left_free));
    t += eval_tables::sum_over_pawns(sums, own_pawns);
    // Passed: free ahead on its own file and on every neighbouring file.
    for (Bitboard b = free & (right_free | FILE_H) & (left_free | FILE_A); b; b &= b - 1)
        t += E::passed_pawn[bit_scan_forward(b)];
    return t;
}

template <Colour C> inline std::int32_t piece_terms(const T_Bitboard& board) {
    using E = EvalSide<C>;
    const Bitboard* own = Side<C>::own_pieces(board);
    const Bitboard own_all = Side<C>::own_all(board);
    std::int32_t t = 0;
    for (Bitboard b = own[ROOK]; b; b &= b - 1) t += rook_file_mobility(board.all_piece, own_all, bit_scan_forward(b));
    for (Bitboard b = own[BISHOP]; b; b &= b - 1) t += E::bishop_square[bit_scan_forward(b)];
    for (Bitboard b = own[KNIGHT]; b; b &= b - 1) t += E::knight_square[bit_scan_forward(b)];
    return t;
}

}  // namespace

void evaluate_king(const T_Bitboard& board, std::uint16_t white_material, std::uint16_t black_material,
                   std::int32_t& score, std::uint8_t& white_king, std::uint8_t& black_king) {
    white_king = black_king = 0;
    score += king_terms<Colour::white>(board, black_material, white_king);
    score -= king_terms<Colour::black>(board, white_material, black_king);
}

void evaluate_pawns(const T_Bitboard& board, std::uint8_t white_king, std::uint8_t black_king,
                    std::uint16_t white_material, std::uint16_t black_material, std::int32_t& score) {
    score += pawn_terms<Colour::white>(board, white_king, black_material);
    score -= pawn_terms<Colour::black>(board, black_king, white_material);
    // One penalty per file holding two or more pawns of a colour.
    score -= DOUBLED_PAWN_PENALTY * std::popcount(doubled_files(board.white_piece[PAWN]));
    score += DOUBLED_PAWN_PENALTY * std::popcount(doubled_files(board.black_piece[PAWN]));
}

void evaluate_pieces(const T_Bitboard& board, std::int32_t& score) {
    score += piece_terms<Colour::white>(board);
    score -= piece_terms<Colour::black>(board);
}

std::int32_t evaluate(const T_Bitboard& board) {
    std::int32_t score = 0;
    std::uint8_t white_king = 0, black_king = 0;
    const std::uint16_t white_material = board.value_white_material;
    const std::uint16_t black_material = board.value_black_material;
    evaluate_king(board, white_material, black_material, score, white_king, black_king);
    evaluate_pawns(board, white_king, black_king, white_material, black_material, score);
    evaluate_pieces(board, score);
    return score;
}
