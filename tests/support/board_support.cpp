/*
 * Builds positions for tests and derives comparable data from them: FEN loading, colour mirrors,
 * move lists and castling text. Mirroring a board and mirroring a move use the same square
 * mapping, so moves from one side can be compared with those of its mirrored position.
 */
#include "support/board_support.h"

#include <gtest/gtest.h>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "uci/position_cmd.h"

T_Bitboard load_position(const std::string& fen) {
    T_Bitboard board{};
    // EXPECT_TRUE is not fatal, so after a refused FEN the steps below still run and a board is
    // returned.
    EXPECT_TRUE(read_fen(board, "fen " + fen)) << fen;
    compute_material(board);
    compute_hash_key(board);
    return board;
}

Bitboard flip_ranks(Bitboard b) {
    Bitboard f = 0;
    // Byte r moves to byte 7 - r: rank 0 lands at shift 56, so square 12 becomes 52.
    for (int r = 0; r < 8; ++r) f |= ((b >> (8 * r)) & 0xFF) << (8 * (7 - r));
    return f;
}

T_Bitboard mirrored_board(const T_Bitboard& b) {
    T_Bitboard m{};
    for (int t = 0; t < 7; ++t) {
        m.white_piece[t] = flip_ranks(b.black_piece[t]);
        m.black_piece[t] = flip_ranks(b.white_piece[t]);
    }
    m.all_white_piece = flip_ranks(b.all_black_piece);
    m.all_black_piece = flip_ranks(b.all_white_piece);
    m.all_piece = flip_ranks(b.all_piece);
    for (int s = 0; s < 64; ++s) {
        m.white_name_from_coord[s ^ 56] = b.black_name_from_coord[s];
        m.black_name_from_coord[s ^ 56] = b.white_name_from_coord[s];
    }
    m.colour_move = std::uint8_t(1 - b.colour_move);
    m.taking_passage_yes = b.taking_passage_yes;
    m.taking_passage_x = b.taking_passage_x;
    // The file stays and only the rank turns over, for example 5 becomes 2.
    m.taking_passage_y = std::uint8_t(7 - b.taking_passage_y);
    m.castling_Q = b.castling_q;
    m.castling_K = b.castling_k;
    m.castling_q = b.castling_Q;
    m.castling_k = b.castling_K;
    m.value_white_material = b.value_black_material;
    m.value_black_material = b.value_white_material;
    return m;
}

Move mirrored_move(Move m) {
    return make_move_word(move_piece(m), move_kind(m), move_from(m) ^ 56, move_to(m) ^ 56, move_captured(m));
}

T_move_list full_list(const T_Bitboard& board) {
    T_move_list list;
    generate_all_moves(board, list);
    return list;
}

std::vector<Move> legal_moves(const T_Bitboard& position) {
    // The walk plays moves on its board, so it gets a copy of the const position.
    T_Bitboard board = position;
    std::vector<Move> legal;
    for_each_legal_move(board, [&](const T_move_list& list, std::uint8_t i) { legal.push_back(list.moves[i]); });
    return legal;
}

std::string castling_bytes(const T_Bitboard& b) {
    return std::string(b.castling_Q ? "Q" : "-") + (b.castling_K ? "K" : "-") + (b.castling_q ? "q" : "-") +
           (b.castling_k ? "k" : "-");
}
