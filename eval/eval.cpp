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
    if ((own[ROOK] & E::king_corner_rook) && (king & E::king_side_king)) t -= 50;
    if ((own[ROOK] & E::queen_corner_rook) && (king & E::queen_side_king)) t -= 50;
    return t + E::king_square_middle[k] - king_shelter<C>(board, k);
}

template <Colour C> inline std::int32_t pawn_terms(const T_Bitboard& board, unsigned king_square,
                                                   std::uint16_t enemy_material, std::uint8_t (&file_count)[8]) {
    using E = EvalSide<C>;
    const auto& front = C == Colour::white ? ray_north : ray_south;
    const auto& table = enemy_material <= middle_game_threshold         ? E::pawn_square_end
                        : (square_bit[king_square] & E::pawns_queen_side_table) ? E::pawn_square_queen_side
                        : (square_bit[king_square] & E::pawns_king_side_table)  ? E::pawn_square_king_side
                                                                                : E::pawn_square_centre;
    const Bitboard enemy_pawns = Side<C>::enemy_pieces(board)[PAWN];
    std::int32_t t = 0;
    for (Bitboard pawns = Side<C>::own_pieces(board)[PAWN]; pawns; pawns &= pawns - 1) {
        const unsigned s = bit_scan_forward(pawns);
        const unsigned f = s & 7;
        t += table[s];
        ++file_count[f];  // every pawn counts for the doubled-pawn term
        if (front[s] & enemy_pawns) continue;
        t += 5;
        unsigned count = (f == 0 || f == 7) ? 1 : 0;
        if (f != 7 && !(front[s + 1] & enemy_pawns)) {
            t += 5;
            ++count;
        }
        if (f != 0 && !(front[s - 1] & enemy_pawns)) {
            t += 5;
            ++count;
        }
        if (count == 2) t += E::passed_pawn[s];
    }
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
    std::uint8_t white_files[8] = {}, black_files[8] = {};
    score += pawn_terms<Colour::white>(board, white_king, black_material, white_files);
    score -= pawn_terms<Colour::black>(board, black_king, white_material, black_files);
    for (int f = 0; f < 8; ++f) {
        if (white_files[f] > 1) score -= 5;
        if (black_files[f] > 1) score += 5;
    }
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
