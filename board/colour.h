// Colour as a compile-time parameter. Every White/Black twin of the engine
// is one template on `Colour`; everything that differs between the colours
// lives in `Side<C>` under a name that says what it means.
#pragma once

#include <cstdint>

#include "board/board.h"

// The enumerators run the other way from the colour index: white is 0 here but 1 in `colour_move`
// and the key tables. Take `Side<C>::index` for those, never a cast.
enum class Colour : std::uint8_t { white, black };

template <Colour C> struct Side;

// Both specialisations must offer the same names with the same meaning, since templates such as
// `make_detail::make` are compiled once for each colour.
template <> struct Side<Colour::white> {
    static constexpr Colour us = Colour::white;
    static constexpr Colour them = Colour::black;
    static constexpr std::uint8_t index = 1;         // colour index of the mover
    // Signed, so that one formula serves both colours. A white pawn going 12 to 28 moves 2 * 8 and
    // passes 12 + 8 = 20; an en-passant capture landing on 44 removes the pawn on 44 - 8 = 36.
    static constexpr int push = 8;                    // square delta of a pawn step
    // The rank the pawns start from. `pawn_steps` moves this mask one step forward and keeps the
    // single steps that land on it, so a blocked first step rules out the second.
    static constexpr Bitboard double_step_rank = 0xFF00ull;           // rank 2
    static constexpr Bitboard last_rank = 0xFF00000000000000ull;      // rank 8
    static constexpr Bitboard promotion_rank = 0x00FF000000000000ull; // rank 7
    // The rank our pawn stands on before it captures en passant, not the one it lands on.
    static constexpr Bitboard en_passant_rank = 0x000000FF00000000ull;// rank 5
    // Castling: king start, the rook corners and their destinations.
    static constexpr int king_home = E1;
    static constexpr int rook_queen_corner = A1, rook_queen_to = D1;
    static constexpr int rook_king_corner = H1, rook_king_to = F1;
    // b1 must be empty for the rook's sake, although the king, going from e1 to c1, does not cross
    // it.
    static constexpr Bitboard queen_side_empty = 0xEull;    // b1 c1 d1
    static constexpr Bitboard king_side_empty = 0x60ull;    // f1 g1
    // A rook captured on one of these squares costs the opponent the castling right of that side;
    // see `lose_enemy_rights`.
    static constexpr int enemy_rook_queen_corner = A8, enemy_rook_king_corner = H8;

    // On a mutable board this is a reference, on a const one a copy. Writing through it leaves
    // `all_piece` alone, so the caller must bring that set up to date itself, as the makes do with
    // `flips`.
    static Bitboard& own_all(T_Bitboard& b) { return b.all_white_piece; }
    static Bitboard own_all(const T_Bitboard& b) { return b.all_white_piece; }
    static Bitboard& enemy_all(T_Bitboard& b) { return b.all_black_piece; }
    static Bitboard enemy_all(const T_Bitboard& b) { return b.all_black_piece; }
    static Bitboard* own_pieces(T_Bitboard& b) { return b.white_piece; }
    static const Bitboard* own_pieces(const T_Bitboard& b) { return b.white_piece; }
    static Bitboard* enemy_pieces(T_Bitboard& b) { return b.black_piece; }
    static const Bitboard* enemy_pieces(const T_Bitboard& b) { return b.black_piece; }
    // Each colour has its own array: 0 means no piece of ours on the square, which may still hold
    // an enemy piece.
    static std::uint8_t* own_names(T_Bitboard& b) { return b.white_name_from_coord; }
    static const std::uint8_t* own_names(const T_Bitboard& b) { return b.white_name_from_coord; }
    static std::uint8_t* enemy_names(T_Bitboard& b) { return b.black_name_from_coord; }
    static const std::uint8_t* enemy_names(const T_Bitboard& b) { return b.black_name_from_coord; }
    static std::uint16_t& own_material(T_Bitboard& b) { return b.value_white_material; }
    static std::uint16_t& enemy_material(T_Bitboard& b) { return b.value_black_material; }
    static std::uint8_t& castle_queen(T_Bitboard& b) { return b.castling_Q; }
    static std::uint8_t& castle_king(T_Bitboard& b) { return b.castling_K; }
    static std::uint8_t castle_queen(const T_Bitboard& b) { return b.castling_Q; }
    static std::uint8_t castle_king(const T_Bitboard& b) { return b.castling_K; }
    static std::uint8_t& enemy_castle_queen(T_Bitboard& b) { return b.castling_q; }
    static std::uint8_t& enemy_castle_king(T_Bitboard& b) { return b.castling_k; }

    static constexpr Bitboard forward(Bitboard b) { return b << 8; }
    // The squares from which a pawn of ours captures something in `targets`.
    static constexpr Bitboard pawn_capture_sources(Bitboard targets) {
        // A target on 35 (d5) gives 28 (e4) and 26 (c4). The masks drop sources that wrapped round
        // the board's edge: 39 (h5) shifted by 7 gives 32 (a5), and 32 shifted by 9 gives 23 (h3).
        return ((targets >> 7) & ~FILE_A) | ((targets >> 9) & ~FILE_H);
    }
};

// Here own means the black fields and enemy the white ones. A change to either specialisation
// usually needs its mirror image in the other.
template <> struct Side<Colour::black> {
    static constexpr Colour us = Colour::black;
    static constexpr Colour them = Colour::white;
    static constexpr std::uint8_t index = 0;
    // Adding 1 still means one file towards h: `push - 1` and `push + 1` are -9 and -7 here, 7 and
    // 9 for White. That is why `count_legal_moves` can use the same file masks for both colours.
    static constexpr int push = -8;
    static constexpr Bitboard double_step_rank = 0x00FF000000000000ull; // rank 7
    static constexpr Bitboard last_rank = 0xFFull;                       // rank 1
    static constexpr Bitboard promotion_rank = 0xFF00ull;                // rank 2
    static constexpr Bitboard en_passant_rank = 0x00000000FF000000ull;  // rank 4
    // E8 is 60, so a castling king lands on 58 (c8) or 62 (g8), the two squares
    // `build_check_filter` adds to the king's strikes.
    static constexpr int king_home = E8;
    static constexpr int rook_queen_corner = A8, rook_queen_to = D8;
    static constexpr int rook_king_corner = H8, rook_king_to = F8;
    static constexpr Bitboard queen_side_empty = 0x0E00000000000000ull;
    static constexpr Bitboard king_side_empty = 0x6000000000000000ull;
    static constexpr int enemy_rook_queen_corner = A1, enemy_rook_king_corner = H1;

    static Bitboard& own_all(T_Bitboard& b) { return b.all_black_piece; }
    static Bitboard own_all(const T_Bitboard& b) { return b.all_black_piece; }
    static Bitboard& enemy_all(T_Bitboard& b) { return b.all_white_piece; }
    static Bitboard enemy_all(const T_Bitboard& b) { return b.all_white_piece; }
    static Bitboard* own_pieces(T_Bitboard& b) { return b.black_piece; }
    static const Bitboard* own_pieces(const T_Bitboard& b) { return b.black_piece; }
    static Bitboard* enemy_pieces(T_Bitboard& b) { return b.white_piece; }
    static const Bitboard* enemy_pieces(const T_Bitboard& b) { return b.white_piece; }
    static std::uint8_t* own_names(T_Bitboard& b) { return b.black_name_from_coord; }
    static const std::uint8_t* own_names(const T_Bitboard& b) { return b.black_name_from_coord; }
    static std::uint8_t* enemy_names(T_Bitboard& b) { return b.white_name_from_coord; }
    static const std::uint8_t* enemy_names(const T_Bitboard& b) { return b.white_name_from_coord; }
    static std::uint16_t& own_material(T_Bitboard& b) { return b.value_black_material; }
    static std::uint16_t& enemy_material(T_Bitboard& b) { return b.value_white_material; }
    // The lower-case bytes are Black's rights and the upper-case ones White's, so own and enemy
    // swap letters between the specialisations.
    static std::uint8_t& castle_queen(T_Bitboard& b) { return b.castling_q; }
    static std::uint8_t& castle_king(T_Bitboard& b) { return b.castling_k; }
    static std::uint8_t castle_queen(const T_Bitboard& b) { return b.castling_q; }
    static std::uint8_t castle_king(const T_Bitboard& b) { return b.castling_k; }
    static std::uint8_t& enemy_castle_queen(T_Bitboard& b) { return b.castling_Q; }
    static std::uint8_t& enemy_castle_king(T_Bitboard& b) { return b.castling_K; }

    static constexpr Bitboard forward(Bitboard b) { return b >> 8; }
    static constexpr Bitboard pawn_capture_sources(Bitboard targets) {
        // The shifts go up the board because Black captures downwards: 27 (d4) gives 34 (c5) and
        // 36 (e5). The masks swap with the direction: 24 (a4) shifted by 7 wraps to 31 (h4), and
        // 31 shifted by 9 to 40 (a6).
        return ((targets << 7) & ~FILE_H) | ((targets << 9) & ~FILE_A);
    }
};
