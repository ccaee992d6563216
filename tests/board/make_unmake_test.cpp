// Make, unmake and the Zobrist keys: round trips along whole move trees,
// the bytes and material of the special moves, and the key material.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "support/board_support.h"
#include "support/case_name.h"
#include "support/paths.h"
#include "uci/position_cmd.h"
#include "uci/report.h"

namespace {

std::string square_name(unsigned s) { return {char('a' + s % 8), char('1' + s / 8)}; }

// Index of the move written as text ("e7e8q" for promotions) in the list.
std::uint8_t find_move(const T_move_list& list, const std::string& text) {
    for (unsigned i = 0; i < list.move_count; ++i)
        if (move_text(list.moves[i]) == text) return std::uint8_t(i);
    ADD_FAILURE() << "no move " << text;
    return 0;
}

// Makes the move of the side to move through the White/Black twins.
void make(T_Bitboard& board, const T_move_list& list, std::uint8_t index, T_undo& undo) {
    if (white_to_move(board)) make_move<Colour::white>(index, undo, list.moves, board);
    else make_move<Colour::black>(index, undo, list.moves, board);
}

// `mover` is the colour index of the side that made the move.
void unmake(T_Bitboard& board, const T_move_list& list, std::uint8_t index, const T_undo& undo, int mover) {
    if (mover == 1) unmake_move<Colour::white>(index, undo, list.moves, board);
    else unmake_move<Colour::black>(index, undo, list.moves, board);
}

// The consistency rules of the record: colour sets are the unions of their
// piece sets, sets and square arrays agree, material matches the pieces.
std::string record_fault(const T_Bitboard& b) {
    if (b.white_piece[0] || b.black_piece[0]) return "entry 0 of a piece set is not empty";
    Bitboard white = 0, black = 0;
    for (int t = PAWN; t <= KING; ++t) {
        if (white & b.white_piece[t]) return "White piece sets overlap";
        if (black & b.black_piece[t]) return "Black piece sets overlap";
        white |= b.white_piece[t];
        black |= b.black_piece[t];
    }
    if (white != b.all_white_piece) return "all_white_piece is not the union of White's sets";
    if (black != b.all_black_piece) return "all_black_piece is not the union of Black's sets";
    if (white & black) return "a square holds both colours";
    if (b.all_piece != (white | black)) return "all_piece is not the union of the colours";
    for (int s = 0; s < 64; ++s) {
        const unsigned w = b.white_name_from_coord[s], k = b.black_name_from_coord[s];
        if (w > KING || k > KING) return "square array entry out of range on " + square_name(unsigned(s));
        if ((w != 0) != bool(white >> s & 1) || (w && !(b.white_piece[w] >> s & 1)))
            return "White square array disagrees with the sets on " + square_name(unsigned(s));
        if ((k != 0) != bool(black >> s & 1) || (k && !(b.black_piece[k] >> s & 1)))
            return "Black square array disagrees with the sets on " + square_name(unsigned(s));
    }
    // A castling right only with its king and rook at home, so that no
    // castling move is ever generated without its rook.
    const struct {
        std::uint8_t right;
        const std::uint8_t* names;
        int king, rook;
        const char* letter;
    } rights[] = {{b.castling_K, b.white_name_from_coord, E1, H1, "K"},
                  {b.castling_Q, b.white_name_from_coord, E1, A1, "Q"},
                  {b.castling_k, b.black_name_from_coord, E8, H8, "k"},
                  {b.castling_q, b.black_name_from_coord, E8, A8, "q"}};
    for (const auto& r : rights)
        if (r.right && (r.names[r.king] != KING || r.names[r.rook] != ROOK))
            return std::string("castling right ") + r.letter + " without its king and rook at home";
    T_Bitboard counted = b;
    compute_material(counted);
    if (counted.value_white_material != b.value_white_material ||
        counted.value_black_material != b.value_black_material)
        return "material counters do not match the pieces";
    return "";
}

// Values for every colour, piece type and square, all different enough that
// a term taken from the wrong square, piece or colour shows in the sum.
struct TestValues {
    static constexpr bool kept = true;
    static std::int32_t of(unsigned colour, unsigned piece, unsigned square) {
        return std::int32_t(((colour * 8 + piece) * 64 + square) * 37 % 251) - 125;
    }
};

std::int32_t test_value_sum(const T_Bitboard& b) {
    std::int32_t sum = 0;
    for (unsigned s = 0; s < 64; ++s) {
        if (b.white_name_from_coord[s]) sum += TestValues::of(1, b.white_name_from_coord[s], s);
        if (b.black_name_from_coord[s]) sum += TestValues::of(0, b.black_name_from_coord[s], s);
    }
    return sum;
}

// ---------------------------------------------------------------------------
// Every pseudo-legal move of every position of a tree: the make leaves a
// consistent record and the key untouched, the keyed make leaves the same
// record with the key computed from scratch, both return the change of a
// sum of square values, and the unmake restores the record exactly.

struct TreeResult {
    std::string fault;
    std::uint64_t leaves = 0;
};

template <Colour C> void walk(T_Bitboard& board, int depth, std::string& path, TreeResult& out) {
    const T_Bitboard before = board;
    const std::size_t path_size = path.size();
    std::uint64_t key_after = 0;
    auto fail = [&](const std::string& what) {
        out.fault = what + " after" + path;
        return false;
    };
    auto made = [&](const T_move_list& list, std::uint8_t i, const T_undo& undo, bool legal) {
        path.resize(path_size);
        path += " " + move_text(list.moves[i]);
        const T_undo saved{before.colour_move,       before.taking_passage_yes, before.taking_passage_x,
                           before.taking_passage_y,  before.castling_Q,         before.castling_K,
                           before.castling_q,        before.castling_k};
        if (std::memcmp(&undo, &saved, sizeof undo) != 0) return fail("undo record does not hold the old bytes");
        if (board.hash_key != before.hash_key) return fail("make changed hash_key");
        if (board.colour_move != Side<Side<C>::them>::index) return fail("make did not pass the move");
        if (const std::string f = record_fault(board); !f.empty()) return fail(f);

        // The keyed make, from the same board: the same record, and the key
        // of the position after the move.
        T_Bitboard keyed = before;
        T_undo keyed_undo;
        const std::int32_t change = make_move_keyed<C, TestValues>(i, keyed_undo, list.moves, keyed);
        if (std::memcmp(&keyed_undo, &undo, sizeof undo) != 0) return fail("the keyed make saved other bytes");
        // Both makes, handed a table of square values, return the change of
        // their sum over the board.
        if (change != test_value_sum(keyed) - test_value_sum(before))
            return fail("the change of the square values is not that of their sum");
        T_Bitboard plain = before;
        T_undo plain_undo;
        if (make_move<C, TestValues>(i, plain_undo, list.moves, plain) != change)
            return fail("the makes disagree on the change of the square values");
        // The quiescence search's make, from the same board: the same
        // record, but that a plain capture leaves the castling rights alone;
        // the same change; and its unmake restores the record exactly.
        T_Bitboard quick = before;
        T_undo quick_undo;
        if (make_capture_move<C, TestValues>(i, quick_undo, list.moves, quick) != change)
            return fail("the quiescence make disagrees on the change of the square values");
        if (std::memcmp(&quick_undo, &undo, sizeof undo) != 0) return fail("the quiescence make saved other bytes");
        T_Bitboard expected = board;
        if (move_kind(list.moves[i]) == CAPTURE) {
            expected.castling_Q = before.castling_Q;
            expected.castling_K = before.castling_K;
            expected.castling_q = before.castling_q;
            expected.castling_k = before.castling_k;
        }
        if (!(quick == expected)) return fail("the quiescence make changed the record otherwise");
        unmake_capture_move<C>(i, quick_undo, list.moves, quick);
        if (!(quick == before)) return fail("the quiescence unmake did not restore the record");
        T_Bitboard fresh = board;
        compute_hash_key(fresh);
        if (keyed.hash_key != fresh.hash_key) return fail("incremental key differs from the full key");
        board.hash_key = keyed.hash_key;
        if (!(keyed == board)) return fail("the keyed make changed the record otherwise");

        if (legal) {
            if (depth > 1) walk<Side<C>::them>(board, depth - 1, path, out);
            else ++out.leaves;
        }
        key_after = board.hash_key;
        return out.fault.empty();
    };
    auto taken_back = [&](const T_move_list&, std::uint8_t) {
        if (board.hash_key != key_after) return fail("unmake changed hash_key");
        board.hash_key = before.hash_key;
        if (!(board == before)) return fail("unmake did not restore the record");
        return true;
    };
    if (for_each_move<C>(board, made, taken_back)) path.resize(path_size);
}

struct TreeCase {
    const char* name;
    const char* fen;
    int depth;
    std::uint64_t leaves;  // legal move paths of that depth
};

// Positions from the perft collection that are rich in castling, en passant
// and promotions, with their known counts.
const TreeCase tree_cases[] = {
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
    {"rank_pin_en_passant", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238},
    {"promotion_captures_white", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
    {"promotion_captures_black", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 3, 9467},
    {"promotion_d7c8", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    {"en_passant_exposes_king", "4k3/8/8/KPp4r/8/8/6P1/8 w - c6 0 1", 4, 10873},
    {"en_passant_out_of_check", "8/8/4b3/3k4/1pP5/8/8/2N1K3 b - c3 0 1", 4, 10879},
    {"en_passant_double_check", "3r3k/8/8/8/3pP3/8/3K4/8 b - e3 0 1", 4, 8796},
    {"opening_white_en_passant", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 3, 21637},
    {"opening_black_en_passant", "rnbqkbnr/ppp1pppp/8/8/3pP3/2N2N2/PPPP1PPP/R1BQKB1R b KQkq e3 0 3", 3, 27227},
    {"castling_squares_attacked", "r3k2r/p6p/8/8/8/8/P3p2P/R3K2R w KQkq - 0 1", 4, 66244},
    {"castling_king_attacks", "3r4/8/8/8/8/8/6k1/R3K2R w KQ - 0 1", 4, 91272},
    {"black_castling_bishop", "r3k2r/8/N7/8/8/B7/8/4K3 b kq - 0 1", 4, 82477},
    {"black_castling_pawn_g7", "r3k2r/6P1/8/8/8/8/8/Q3K3 b kq - 0 1", 3, 10922},
    {"castling_blocked", "r3k2r/8/8/8/8/8/8/RN2K1bR w KQkq - 0 1", 3, 14532},
    {"promotions_on_rook_corners", "r3k2r/1P4P1/8/8/8/8/8/4K3 w kq - 0 1", 4, 81786},
    {"promotions_on_rook_corners_black", "4k3/8/8/8/8/8/1p4p1/R3K2R b KQ - 0 1", 4, 81786},
    {"promotion_capture_out_of_check", "5b2/6P1/7k/8/8/K7/8/8 w - - 0 1", 4, 5730},
    {"promotion_blocks_check", "8/8/8/8/8/4K3/2p5/R6k b - - 0 1", 4, 10063},
    {"double_check", "4k3/8/8/8/8/Q4n2/8/2B1K2r w - - 0 1", 4, 21118},
    {"nine_queens", "1k6/4q3/6Q1/q4q2/7q/Q7/1K2Q1q1/Q7 b - - 0 1", 3, 299403},
    // Rooks taken on their corners by rooks, bishops, knights and promotions.
    {"corner_rooks_taken", "r3k2r/1P6/8/3b4/3B4/1n4n1/1p6/R3K2R w KQkq - 0 1", 3, 60839},
};

class MakeUnmakeTree : public testing::TestWithParam<TreeCase> {
protected:
};

TEST_P(MakeUnmakeTree, KeysAndRecordsHoldAtEveryNode) {
    const TreeCase& c = GetParam();
    T_Bitboard board = load_position(c.fen);
    ASSERT_EQ(record_fault(board), "");
    const T_Bitboard root = board;
    // Under the sanitizers one ply less, the checks at every node stay.
    const int depth = sanitized_build() && c.depth > 3 ? c.depth - 1 : c.depth;
    TreeResult result;
    std::string path;
    if (white_to_move(board)) walk<Colour::white>(board, depth, path, result);
    else walk<Colour::black>(board, depth, path, result);
    ASSERT_EQ(result.fault, "") << c.fen;
    if (depth == c.depth) {
        EXPECT_EQ(result.leaves, c.leaves) << c.fen;
    }
    EXPECT_TRUE(board == root);
}

INSTANTIATE_TEST_SUITE_P(Positions, MakeUnmakeTree, testing::ValuesIn(tree_cases), CaseName());

// ---------------------------------------------------------------------------
// Examples of single moves.

class MakeUnmake : public testing::Test {
protected:
};

TEST_F(MakeUnmake, DoubleStepSetsEnPassantAndUnmakeRestoresOldBytes) {
    T_Bitboard board = load_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    board.taking_passage_x = 6;  // stale bytes, meaningless while taking_passage_yes is 0
    board.taking_passage_y = 3;
    const T_Bitboard before = board;
    const T_move_list list = full_list(board);
    const std::uint8_t e2e4 = find_move(list, "e2e4");
    T_undo undo;
    make(board, list, e2e4, undo);
    EXPECT_EQ(board.colour_move, 0);
    EXPECT_EQ(board.taking_passage_yes, 1);
    EXPECT_EQ(board.taking_passage_x, 4);
    EXPECT_EQ(board.taking_passage_y, 2);
    const T_undo expected{1, 0, 6, 3, 1, 1, 1, 1};
    EXPECT_EQ(std::memcmp(&undo, &expected, sizeof undo), 0);
    unmake(board, list, e2e4, undo, 1);
    EXPECT_EQ(board.taking_passage_x, 6);
    EXPECT_EQ(board.taking_passage_y, 3);
    EXPECT_TRUE(board == before);
}

TEST_F(MakeUnmake, NextMoveClearsEnPassantButKeepsItsSquareBytes) {
    T_Bitboard board = load_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    T_undo undo;
    const T_move_list first = full_list(board);
    make(board, first, find_move(first, "e2e4"), undo);
    const T_move_list second = full_list(board);
    make(board, second, find_move(second, "g8f6"), undo);
    EXPECT_EQ(board.taking_passage_yes, 0);
    EXPECT_EQ(board.taking_passage_x, 4);
    EXPECT_EQ(board.taking_passage_y, 2);
    EXPECT_EQ(board.colour_move, 1);
}

TEST_F(MakeUnmake, BlackDoubleStepMarksRankSix) {
    T_Bitboard board = load_position("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    const T_move_list list = full_list(board);
    T_undo undo;
    make(board, list, find_move(list, "d7d5"), undo);
    EXPECT_EQ(board.taking_passage_yes, 1);
    EXPECT_EQ(board.taking_passage_x, 3);
    EXPECT_EQ(board.taking_passage_y, 5);
}

struct RightsCase {
    const char* fen;
    const char* move;
    const char* rights_after;  // castling bytes Q K q k, "-" where cleared
};

class CastlingRights : public testing::TestWithParam<RightsCase> {
protected:
};

// Makes the move, hands the board after it (and the board before) to the
// check, then takes the move back and expects the record as it was.
template <typename Check> void make_check_unmake(const char* fen, const char* move, Check check) {
    T_Bitboard board = load_position(fen);
    const T_Bitboard before = board;
    const int mover = board.colour_move;
    const T_move_list list = full_list(board);
    const std::uint8_t index = find_move(list, move);
    T_undo undo;
    make(board, list, index, undo);
    check(board, before);
    unmake(board, list, index, undo, mover);
    EXPECT_TRUE(board == before) << fen << " " << move;
}

TEST_P(CastlingRights, MoveClearsExactlyTheseRights) {
    const RightsCase& c = GetParam();
    make_check_unmake(c.fen, c.move, [&](const T_Bitboard& board, const T_Bitboard&) {
        EXPECT_EQ(castling_bytes(board), c.rights_after) << c.fen << " " << c.move;
    });
}

INSTANTIATE_TEST_SUITE_P(
    Moves, CastlingRights,
    testing::Values(
        // White king and rooks.
        RightsCase{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", "--qk"},
        RightsCase{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "--qk"},
        RightsCase{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "--qk"},
        RightsCase{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a5", "-Kqk"},
        RightsCase{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h5", "Q-qk"},
        RightsCase{"r3k2r/8/8/8/8/8/8/R2RK2R w KQkq - 0 1", "d1d5", "QKqk"},
        // A rook capture from a corner onto the enemy corner clears both.
        RightsCase{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", "-K-k"},
        RightsCase{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h8", "Q-q-"},
        // Black king and rooks.
        RightsCase{"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8d8", "QK--"},
        RightsCase{"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", "QK--"},
        RightsCase{"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "QK--"},
        RightsCase{"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8a4", "QK-k"},
        RightsCase{"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8h4", "QKq-"},
        // Captures of a rook on its corner.
        RightsCase{"r3k2r/8/8/8/8/8/6b1/R3K2R b KQkq - 0 1", "g2h1", "Q-qk"},
        RightsCase{"r3k2r/8/8/8/8/8/1b6/R3K2R b KQkq - 0 1", "b2a1", "-Kqk"},
        RightsCase{"r3k2r/1B6/8/8/8/8/8/R3K2R w KQkq - 0 1", "b7a8", "QK-k"},
        RightsCase{"r3k2r/6P1/8/8/8/8/8/4K3 w kq - 0 1", "g7h8q", "--q-"},
        RightsCase{"r3k2r/1P6/8/8/8/8/8/4K3 w kq - 0 1", "b7a8n", "---k"},
        RightsCase{"4k3/8/8/8/8/8/1p4p1/R3K2R b KQ - 0 1", "g2h1r", "Q---"},
        RightsCase{"4k3/8/8/8/8/8/1p4p1/R3K2R b KQ - 0 1", "b2a1b", "-K--"},
        // A capture elsewhere or a quiet promotion clears nothing.
        RightsCase{"r3k2r/6P1/8/8/8/8/8/4K3 w kq - 0 1", "g7g8q", "--qk"},
        RightsCase{"r3k2r/8/8/3r4/8/8/8/R2QK2R w KQkq - 0 1", "d1d5", "QKqk"}));

TEST_F(MakeUnmake, CapturingAKnightOnARookCornerKeepsTheRight) {
    // The right stays set although the corner holds a knight: only the
    // capture of a rook clears it.
    T_Bitboard board = load_position("r3k2r/8/8/8/8/8/6b1/R3K2N b Qkq - 0 1");
    board.castling_K = 1;
    const T_move_list list = full_list(board);
    T_undo undo;
    make(board, list, find_move(list, "g2h1"), undo);
    EXPECT_EQ(castling_bytes(board), "QKqk");
}

TEST_F(MakeUnmake, CastlingMovesTheRook) {
    struct Case {
        const char* fen;
        const char* move;
        unsigned king_to, rook_from, rook_to;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", 6, 7, 5},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", 2, 0, 3},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", 62, 63, 61},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", 58, 56, 59},
    };
    for (const Case& c : cases) {
        T_Bitboard board = load_position(c.fen);
        const T_Bitboard before = board;
        const int mover = board.colour_move;
        const T_move_list list = full_list(board);
        const std::uint8_t index = find_move(list, c.move);
        T_undo undo;
        make(board, list, index, undo);
        const std::uint8_t* names = mover ? board.white_name_from_coord : board.black_name_from_coord;
        const Bitboard* pieces = mover ? board.white_piece : board.black_piece;
        EXPECT_EQ(names[c.king_to], KING) << c.move;
        EXPECT_EQ(names[c.rook_to], ROOK) << c.move;
        EXPECT_EQ(names[c.rook_from], 0) << c.move;
        EXPECT_EQ(pieces[ROOK] & square_bit[c.rook_from], 0u) << c.move;
        EXPECT_EQ(record_fault(board), "") << c.move;
        unmake(board, list, index, undo, mover);
        EXPECT_TRUE(board == before) << c.move;
    }
}

struct MaterialCase {
    const char* fen;
    const char* move;
    int white_change, black_change;
};

class MoveMaterial : public testing::TestWithParam<MaterialCase> {
protected:
};

TEST_P(MoveMaterial, CountersFollowTheMoveAndComeBack) {
    const MaterialCase& c = GetParam();
    make_check_unmake(c.fen, c.move, [&](const T_Bitboard& board, const T_Bitboard& before) {
        EXPECT_EQ(int(board.value_white_material) - int(before.value_white_material), c.white_change) << c.move;
        EXPECT_EQ(int(board.value_black_material) - int(before.value_black_material), c.black_change) << c.move;
        EXPECT_EQ(record_fault(board), "") << c.move;
    });
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MoveMaterial,
    testing::Values(MaterialCase{"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0, -100},
                    MaterialCase{"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "d4e3", -100, 0},
                    MaterialCase{"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", 300, 0},
                    MaterialCase{"k7/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8b", 300, 0},
                    MaterialCase{"k7/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8r", 500, 0},
                    MaterialCase{"k7/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8q", 1100, 0},
                    MaterialCase{"4k3/8/8/8/8/8/3p4/K7 b - - 0 1", "d2d1q", 0, 1100},
                    MaterialCase{"r3k2r/6P1/8/8/8/8/8/4K3 w kq - 0 1", "g7h8q", 1100, -600},
                    MaterialCase{"r3k2r/1P6/8/8/8/8/8/4K3 w kq - 0 1", "b7a8n", 300, -600},
                    MaterialCase{"4k3/8/8/8/8/8/1p6/R3K3 b Q - 0 1", "b2a1r", -600, 500},
                    MaterialCase{"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0, -1200},
                    MaterialCase{"4k3/8/8/3q4/4P3/8/8/4K3 b - - 0 1", "d5e4", -100, 0},
                    // Only after an illegal move: the king is taken like any piece.
                    MaterialCase{"4k3/8/8/8/8/8/8/4RK2 w - - 0 1", "e1e8", 0, 0}));

TEST_F(MakeUnmake, EnPassantRemovesThePawnBehindTheTarget) {
    T_Bitboard board = load_position("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    const T_Bitboard before = board;
    const T_move_list list = full_list(board);
    const std::uint8_t index = find_move(list, "e5d6");
    EXPECT_EQ(move_kind(list.moves[index]), EN_PASSANT);
    EXPECT_EQ(move_captured(list.moves[index]), PAWN);
    T_undo undo;
    make(board, list, index, undo);
    EXPECT_EQ(board.black_name_from_coord[35], 0);  // d5
    EXPECT_EQ(board.black_piece[PAWN], 0u);
    EXPECT_EQ(board.white_name_from_coord[43], PAWN);  // d6
    unmake(board, list, index, undo, 1);
    EXPECT_EQ(board.black_name_from_coord[35], PAWN);
    EXPECT_TRUE(board == before);
}

TEST_F(MakeUnmake, KingCaptureIsMadeAndTakenBack) {
    T_Bitboard board = load_position("4k3/8/8/8/8/8/8/4RK2 w - - 0 1");
    const T_Bitboard before = board;
    const T_move_list list = full_list(board);
    const std::uint8_t index = find_move(list, "e1e8");
    EXPECT_EQ(move_captured(list.moves[index]), KING);
    EXPECT_EQ(list.sort_values[index], 10 * KING - ROOK);
    T_undo undo;
    make(board, list, index, undo);
    EXPECT_EQ(board.black_piece[KING], 0u);
    EXPECT_FALSE(king_attacked<Colour::black>(board));  // a side without a king is never attacked
    unmake(board, list, index, undo, 1);
    EXPECT_TRUE(board == before);
}

// ---------------------------------------------------------------------------
// The key of a position.

class HashKey : public testing::Test {
protected:
};

TEST_F(HashKey, IsTheXorOfPieceKeysAndStateConstants) {
    T_Bitboard board = load_position("r3k3/8/8/8/4Pp2/8/8/4K2R b Kq e3 0 1");
    ASSERT_EQ(board.taking_passage_yes, 1);
    const std::uint64_t pieces = hash_key_piece[0][ROOK][56] ^ hash_key_piece[0][KING][60] ^
                                 hash_key_piece[0][PAWN][29] ^ hash_key_piece[1][PAWN][28] ^
                                 hash_key_piece[1][KING][4] ^ hash_key_piece[1][ROOK][7];
    // The en-passant file and rank bytes go in as plain numbers.
    const std::uint64_t en_passant = hash_key_taking_passage_yes ^ (hash_key_taking_passage_x ^ 4) ^
                                     (hash_key_taking_passage_y ^ 2);
    EXPECT_EQ(board.hash_key, pieces ^ hash_key_castling_K ^ hash_key_castling_q ^ en_passant);

    board.colour_move = 1;
    board.taking_passage_yes = 0;
    board.castling_K = board.castling_q = 0;
    board.castling_Q = board.castling_k = 1;
    compute_hash_key(board);
    EXPECT_EQ(board.hash_key, pieces ^ hash_key_colour_move ^ hash_key_castling_Q ^ hash_key_castling_k);

    board.colour_move = 0;
    board.castling_Q = board.castling_k = 0;
    compute_hash_key(board);
    EXPECT_EQ(board.hash_key, pieces);
}

TEST_F(HashKey, EveryPieceKindAndSquareHasItsOwnKey) {
    // Distinct keys, so that no two single-piece placements collide.
    std::vector<std::uint64_t> keys;
    for (int c = 0; c < 2; ++c)
        for (int t = PAWN; t <= KING; ++t)
            for (int s = 0; s < 64; ++s) keys.push_back(hash_key_piece[c][t][s]);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
    EXPECT_NE(keys.front(), 0u);
}

// ---------------------------------------------------------------------------
// The key material comes from the C library's unseeded rand(). These tests
// compare against glibc's rand(), so they hold on glibc only.

TEST(LibcRandom, MatchesTheCLibraryForTheDefaultSeed) {
    std::srand(1);  // the state rand() has when it is never seeded
    LibcRandom generator;
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(generator.next(), std::rand()) << "value " << i + 1;
}

TEST(LibcRandom, MatchesTheCLibraryForOtherSeeds) {
    for (const unsigned seed : {0u, 2u, 42u, 123456789u, 4294967295u}) {
        std::srand(seed);
        LibcRandom generator;
        generator.seed(seed);
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(generator.next(), std::rand()) << "seed " << seed << " value " << i + 1;
    }
}

// Saves the shared generator and the key table, and puts them back, so that
// the keys the other tests see do not depend on the order of the tests.
class KeyDrawing : public testing::Test {
protected:
    void SetUp() override {
        saved_random_ = key_random();
        std::memcpy(saved_keys_, hash_key_piece, sizeof saved_keys_);
    }
    void TearDown() override {
        key_random() = saved_random_;
        std::memcpy(hash_key_piece, saved_keys_, sizeof saved_keys_);
    }

    static std::uint64_t combine(const std::int32_t (&r)[5]) {
        return std::uint64_t(r[0]) ^ (std::uint64_t(r[1]) << 15) ^ (std::uint64_t(r[2]) << 31) ^
               (std::uint64_t(r[3]) << 47) ^ (std::uint64_t(r[4]) << 59);
    }

private:
    LibcRandom saved_random_;
    std::uint64_t saved_keys_[2][7][64];
};

TEST_F(KeyDrawing, FirstKeyComesFromTheFirstFiveValues) {
    key_random() = LibcRandom();
    init_hash_keys();
    std::srand(1);
    std::int32_t r[5];
    for (std::int32_t& v : r) v = std::rand();
    EXPECT_EQ(hash_key_piece[0][PAWN][0], combine(r));

    // A second drawing continues the sequence: values 3841 to 3845.
    init_hash_keys();
    std::srand(1);
    for (int i = 0; i < 3840; ++i) std::rand();
    for (std::int32_t& v : r) v = std::rand();
    EXPECT_EQ(hash_key_piece[0][PAWN][0], combine(r));
}

TEST_F(KeyDrawing, TableIsFilledBlackFirstPieceBySquare) {
    const LibcRandom start = key_random();
    init_hash_keys();
    LibcRandom replay = start;
    for (int c = 0; c < 2; ++c) {
        for (int t = 0; t < 7; ++t) {
            for (int s = 0; s < 64; ++s) {
                if (t == EMPTY) {
                    EXPECT_EQ(hash_key_piece[c][t][s], 0u);
                    continue;
                }
                std::int32_t r[5];
                for (std::int32_t& v : r) v = replay.next();
                ASSERT_EQ(hash_key_piece[c][t][s], combine(r)) << "colour " << c << " piece " << t << " square " << s;
            }
        }
    }
}

}  // namespace
