// The board record: one plain structure holding the whole position twice,
// as 64-bit square sets (bit s = square s, a1 = 0, h1 = 7, a8 = 56, h8 = 63)
// and as two square-indexed arrays of piece types.
//
// Piece types: 0 empty, 1 pawn, 2 knight, 3 bishop, 4 rook, 5 queen, 6 king.
// Colour index: 1 White, 0 Black (the coding of `colour_move`).
#pragma once

#include <cstdint>

using Bitboard = std::uint64_t;

// A routine that the 32-bit build would call out of line at every move
// (paying for the call and its arguments on the stack) is always inlined
// there: without a profile it called them, and with its profile it calls
// the unmake still, no faster. The 64-bit build inlines where its profile
// says, and forcing it there moved the compiler's other choices and cost
// time (the unmake, the table's store).
#if defined(__x86_64__)
#define INLINE_IN_32BIT_BUILD inline
#else
#define INLINE_IN_32BIT_BUILD [[gnu::always_inline]] inline
#endif

// The squares of the a-file and of the h-file.
inline constexpr Bitboard FILE_A = 0x0101010101010101ull;
inline constexpr Bitboard FILE_H = 0x8080808080808080ull;

enum PieceType : std::uint8_t { EMPTY = 0, PAWN = 1, KNIGHT = 2, BISHOP = 3, ROOK = 4, QUEEN = 5, KING = 6 };

enum Square : std::uint8_t {
    A1 = 0, B1, C1, D1, E1, F1, G1, H1,
    A8 = 56, B8, C8, D8, E8, F8, G8, H8
};

struct T_Bitboard {
    Bitboard all_piece;
    Bitboard all_white_piece;
    Bitboard all_black_piece;
    Bitboard white_piece[7];  // entry 0 is always empty
    Bitboard black_piece[7];
    std::uint8_t white_name_from_coord[64];
    std::uint8_t black_name_from_coord[64];
    std::uint8_t colour_move;         // 1 White to move, 0 Black
    std::uint8_t taking_passage_yes;  // en-passant capture possible
    std::uint8_t taking_passage_x;    // file of the square passed over
    std::uint8_t taking_passage_y;    // rank index of that square
    std::uint8_t castling_Q;
    std::uint8_t castling_K;
    std::uint8_t castling_q;
    std::uint8_t castling_k;
    std::uint64_t hash_key;
    std::uint16_t value_white_material;
    std::uint16_t value_black_material;

    bool operator==(const T_Bitboard&) const = default;
};

// Piece values by type; kings count nothing.
inline constexpr std::uint16_t material_value[7] = {0, 100, 400, 400, 600, 1200, 0};

// The side to move: `colour_move` is its colour index, 1 White, 0 Black.
inline bool white_to_move(std::uint8_t colour_move) { return colour_move == 1; }
inline bool white_to_move(const T_Bitboard& board) { return white_to_move(board.colour_move); }

// White's material minus Black's, as a signed number.
inline int material_balance(const T_Bitboard& board) {
    return int(board.value_white_material) - int(board.value_black_material);
}

void compute_material(T_Bitboard& board);
void copy_bitboard(const T_Bitboard& board, T_Bitboard& snapshot);
// Prints one line for every field in which the board differs from the snapshot.
void compare_bitboard(const T_Bitboard& board, const T_Bitboard& snapshot);

int file_from_char(char c);   // 'a'..'h' -> 0..7, else -1
int rank_from_char(char c);   // '1'..'8' -> 0..7, else -1
char char_from_file(int f);   // 0..7 -> 'a'..'h', else 'o'
char char_from_piece(int t);  // 0..6 -> "xpnbrqk", else ' '
