// Move generation: the exact order and words of the generated lists, the
// sort of the capture part, and the attack tests. The searches visit moves
// in list order, so the order is pinned down here, not only the set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/move.h"
#include "board/movegen.h"
#include "support/board_support.h"
#include "support/case_name.h"
#include "uci/position_cmd.h"
#include "uci/report.h"

namespace {

// The moves of entries [begin, end) as text, separated by blanks.
std::string names(const T_move_list& list, unsigned begin, unsigned end) {
    // An empty range gives an empty string, which is how a case with no captures is expected as
    // "". The text keeps list order and puts one blank between moves, so a comparison against a
    // literal checks membership, order and count at once.
    std::string text;
    for (unsigned i = begin; i < end; ++i) {
        if (!text.empty()) text += ' ';
        text += move_text(list.moves[i]);
    }
    return text;
}

// Copies the range into a vector so that EXPECT_EQ compares element by element and prints both
// sides on a mismatch. The range is half open, as in names(), so index i here belongs to the same
// move as entry i there.
std::vector<std::int32_t> sort_values(const T_move_list& list, unsigned begin, unsigned end) {
    return std::vector<std::int32_t>(list.sort_values + begin, list.sort_values + end);
}

// ---------------------------------------------------------------------------
// List order.

enum class Part { captures, quiet };

// One position together with the exact text of one part of its list. The strings are literals with
// static lifetime, so gtest can copy the cases freely while holding only the pointers.
struct OrderCase {
    const char* name;
    const char* fen;
    // Selects which side of capture_count is compared. The capture part is wider than its name: it
    // also holds en passant and every promotion, including the plain step to the last rank, as the
    // promotion cases show.
    Part part;
    // Compared as a whole string, so the moves need exactly one blank between them and none at
    // either end.
    const char* moves;
};

// gtest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// struct. Without it a failing case would be shown as raw bytes instead of by its name.
void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class GeneratorOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(GeneratorOrder, ListsMovesInThisOrder) {
    const OrderCase& c = GetParam();
    // One list holds both parts: captures occupy [0, capture_count) and quiet moves follow in
    // [capture_count, move_count). The same split is relied on throughout these tests.
    const T_move_list list = full_list(load_position(c.fen));
    if (c.part == Part::captures) EXPECT_EQ(names(list, 0, list.capture_count), c.moves) << c.fen;
    else EXPECT_EQ(names(list, list.capture_count, list.move_count), c.moves) << c.fen;
}

// The two parts run through the piece kinds in opposite directions: quiet moves start with the
// king and end with the pawns, captures start with the pawns and end with the king. Ascending
// squares within a ray mean that west and south rays begin at the far end. From d4 on an open
// board, west is a4 b4 c4, while east is e4 f4 g4 h4. The diagonals follow in the order
// north-east, north-west, south-west, south-east.
INSTANTIATE_TEST_SUITE_P(
    Positions, GeneratorOrder,
    testing::Values(
        // Knights before pawns; White's pawn steps single before double.
        OrderCase{"start_white", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", Part::quiet,
                  "b1a3 b1c3 g1f3 g1h3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 "
                  "h2h3 h2h4"},
        // Ascending squares put Black's double step first.
        OrderCase{"start_black", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", Part::quiet,
                  "b8a6 b8c6 g8f6 g8h6 a7a5 a7a6 b7b5 b7b6 c7c5 c7c6 d7d5 d7d6 e7e5 e7e6 f7f5 f7f6 g7g5 g7g6 "
                  "h7h5 h7h6"},
        OrderCase{"start_white_captures", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                  Part::captures, ""},
        // Piece kinds king, queen, rook, bishop, knight; queen rays north,
        // west, south, east, then the diagonals; each ray by ascending square.
        OrderCase{"quiet_piece_kinds", "4k3/8/8/8/8/8/8/NBRQK3 w - - 0 1", Part::quiet,
                  "e1f1 e1d2 e1e2 e1f2 d1d2 d1d3 d1d4 d1d5 d1d6 d1d7 d1d8 d1e2 d1f3 d1g4 d1h5 d1c2 d1b3 d1a4 "
                  "c1c2 c1c3 c1c4 c1c5 c1c6 c1c7 c1c8 b1c2 b1d3 b1e4 b1f5 b1g6 b1h7 b1a2 a1c2 a1b3"},
        OrderCase{"queen_rays_stop_before_pieces", "4k3/8/3P1p2/8/3Q4/8/8/4K3 w - - 0 1", Part::quiet,
                  "e1d1 e1f1 e1d2 e1e2 e1f2 d4d5 d4a4 d4b4 d4c4 d4d1 d4d2 d4d3 d4e4 d4f4 d4g4 d4h4 d4e5 d4c5 "
                  "d4b6 d4a7 d4a1 d4b2 d4c3 d4g1 d4f2 d4e3 d6d7"},
        OrderCase{"rook_rays", "4k3/8/8/8/3R4/8/8/4K3 w - - 0 1", Part::quiet,
                  "e1d1 e1f1 e1d2 e1e2 e1f2 d4d5 d4d6 d4d7 d4d8 d4a4 d4b4 d4c4 d4d1 d4d2 d4d3 d4e4 d4f4 d4g4 "
                  "d4h4"},
        // Castling right after the king's steps, queen side first.
        OrderCase{"castling_after_king_steps", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", Part::quiet,
                  "e1d1 e1f1 e1d2 e1e2 e1f2 e1c1 e1g1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 a1b1 a1c1 a1d1 h1h2 "
                  "h1h3 h1h4 h1h5 h1h6 h1h7 h1h8 h1f1 h1g1"},
        OrderCase{"castling_black", "r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", Part::quiet,
                  "e8d7 e8e7 e8f7 e8d8 e8f8 e8c8 e8g8 a8a1 a8a2 a8a3 a8a4 a8a5 a8a6 a8a7 a8b8 a8c8 a8d8 h8f8 "
                  "h8g8 h8h1 h8h2 h8h3 h8h4 h8h5 h8h6 h8h7"},
        // Pawns first, then knights, bishops, rooks, queens, king.
        OrderCase{"capture_piece_kinds", "k7/8/8/8/4K3/1n1p3R/P7/2NQ1B2 w - - 0 1", Part::captures,
                  "a2b3 c1b3 c1d3 f1d3 h3d3 d1d3 d1b3 e4d3"},
        OrderCase{"queen_capture_rays", "4k3/3r4/1b3n2/8/1p1Q2b1/2n1b3/3p4/K7 w - - 0 1", Part::captures,
                  "d4d7 d4b4 d4d2 d4g4 d4f6 d4b6 d4c3 d4e3"},
        OrderCase{"rook_capture_rays", "4k3/3r4/1b3n2/8/1p1R2b1/2n1b3/3p4/K7 w - - 0 1", Part::captures,
                  "d4d7 d4b4 d4d2 d4g4"},
        OrderCase{"bishop_capture_rays", "4k3/3r4/1b3n2/8/1p1B2b1/2n1b3/3p4/K7 w - - 0 1", Part::captures,
                  "d4f6 d4b6 d4c3 d4e3"},
        // Only the nearest piece of a ray can be taken.
        OrderCase{"blocked_queen", "3rk3/8/8/3p4/8/8/8/3QK3 w - - 0 1", Part::captures, "d1d5"},
        OrderCase{"bishop_behind_own_pawn", "4k3/8/8/8/8/4p3/3P4/2B1K3 w - - 0 1", Part::captures, "d2e3"},
        // Promotions queen, rook, bishop, knight; the step before the captures.
        OrderCase{"white_promotions", "r1n1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", Part::captures,
                  "b7b8q b7b8r b7b8b b7b8n b7a8q b7a8r b7a8b b7a8n b7c8q b7c8r b7c8b b7c8n"},
        OrderCase{"white_promotion_step_blocked", "rbn1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", Part::captures,
                  "b7a8q b7a8r b7a8b b7a8n b7c8q b7c8r b7c8b b7c8n"},
        OrderCase{"white_promotion_step_blocked_by_own", "rBn1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", Part::captures,
                  "b7a8q b7a8r b7a8b b7a8n b7c8q b7c8r b7c8b b7c8n"},
        OrderCase{"black_promotions", "4k3/8/8/8/8/8/1p6/R1N1K3 b - - 0 1", Part::captures,
                  "b2b1q b2b1r b2b1b b2b1n b2a1q b2a1r b2a1b b2a1n b2c1q b2c1r b2c1b b2c1n"},
        // A pawn on the seventh rank makes no quiet move; a pawn step stops
        // at the first occupied square.
        OrderCase{"no_quiet_promotion", "k7/4P3/8/8/8/8/8/7K w - - 0 1", Part::quiet, "h1g1 h1g2 h1h2"},
        OrderCase{"double_step_blocked", "4k3/8/8/8/4p3/8/4P3/K7 w - - 0 1", Part::quiet,
                  "a1b1 a1a2 a1b2 e2e3"},
        OrderCase{"single_step_blocked", "4k3/8/8/8/8/4p3/4P3/K7 w - - 0 1", Part::quiet, "a1b1 a1a2 a1b2"},
        OrderCase{"black_double_step_blocked", "k7/4p3/8/4P3/8/8/8/4K3 b - - 0 1", Part::quiet,
                  "a8a7 a8b7 a8b8 e7e6"},
        // A pawn behind its own pawn stays; the one in front steps, in the
        // order of the pawns' squares.
        OrderCase{"doubled_pawns", "4k3/8/8/8/8/1P2P3/P3P3/K7 w - - 0 1", Part::quiet,
                  "a1b1 a1b2 a2a3 a2a4 b3b4 e3e4"},
        OrderCase{"black_doubled_pawns", "k7/p3p3/1p2p3/8/8/8/8/4K3 b - - 0 1", Part::quiet,
                  "a8b7 a8b8 b6b5 e6e5 a7a5 a7a6"},
        // En passant after the pawn's own captures.
        OrderCase{"white_en_passant_both_sides", "4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1", Part::captures,
                  "c5d6 e5d6"},
        OrderCase{"black_en_passant_both_sides", "4k3/8/8/8/pPp5/8/8/4K3 b - b3 0 1", Part::captures,
                  "a4b3 c4b3"},
        OrderCase{"en_passant_after_captures", "4k3/8/5n2/3pP3/8/8/8/4K3 w - d6 0 1", Part::captures,
                  "e5f6 e5d6"}),
    CaseName());

// All promotions stand in the capture part, and their sort value is simply the move kind. The
// victim therefore does not affect it: taking the rook on a8 with a queen promotion scores 25, the
// same as taking the knight on c8.
TEST(GeneratorWords, PromotionsCarryKindCaptureAndSortValue) {
    const T_move_list list = full_list(load_position("r1n1k3/1P6/8/8/8/8/8/4K3 w - - 0 1"));
    // ASSERT rather than EXPECT, because the loop below reads twelve fixed entries and would look
    // at meaningless ones if the list were shorter.
    ASSERT_EQ(list.capture_count, 12);
    // The kind is 10 plus the promoted piece for a plain step and 20 plus it for a capture, with
    // queen 5, rook 4, bishop 3 and knight 2. The three groups of four are b7b8, b7a8 and b7c8, so
    // 15 is a step to a queen and 22 a capture promoting to a knight.
    const unsigned kinds[12] = {15, 14, 13, 12, 25, 24, 23, 22, 25, 24, 23, 22};
    const unsigned captured[12] = {0, 0, 0, 0, ROOK, ROOK, ROOK, ROOK, KNIGHT, KNIGHT, KNIGHT, KNIGHT};
    for (unsigned i = 0; i < 12; ++i) {
        EXPECT_EQ(move_kind(list.moves[i]), kinds[i]) << i;
        EXPECT_EQ(move_captured(list.moves[i]), captured[i]) << i;
        EXPECT_EQ(move_piece(list.moves[i]), PAWN) << i;
        // The sort values are signed and the kinds unsigned, so the cast keeps the comparison
        // between equal types.
        EXPECT_EQ(list.sort_values[i], std::int32_t(kinds[i])) << i;
    }
}

// The victim is recorded as a pawn although the target square is empty. The sort value is fixed at
// 5 and does not follow the usual capture formula, which would give 10 * 1 - 1 = 9 for pawn takes
// pawn.
TEST(GeneratorWords, EnPassantIsKindFiveTakingAPawn) {
    const T_move_list white = full_list(load_position("4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1"));
    const T_move_list black = full_list(load_position("4k3/8/8/8/pPp5/8/8/4K3 b - b3 0 1"));
    for (const T_move_list* list : {&white, &black}) {
        ASSERT_EQ(list->capture_count, 2);
        for (unsigned i = 0; i < 2; ++i) {
            EXPECT_EQ(move_kind(list->moves[i]), EN_PASSANT);
            EXPECT_EQ(move_captured(list->moves[i]), PAWN);
            EXPECT_EQ(move_piece(list->moves[i]), PAWN);
            EXPECT_EQ(list->sort_values[i], 5);
        }
    }
}

TEST(GeneratorWords, NoEnPassantWithoutTheFlag) {
    T_Bitboard board = load_position("4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1");
    // Only the flag is cleared; the rest of the position stays as loaded from a FEN that names d6.
    // Both white pawns could otherwise take there, so a count of zero shows that the flag alone
    // switches en passant off.
    board.taking_passage_yes = 0;
    EXPECT_EQ(full_list(board).capture_count, 0);
}

// Compares complete move words with literal values, so a change in how a word is packed fails here
// even if the packing and unpacking helpers still agree with each other.
TEST(GeneratorWords, KnownWords) {
    const T_move_list start = full_list(load_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
    // The start position has no captures, so index 2 counts from the first quiet move: b1a3, b1c3,
    // g1f3.
    EXPECT_EQ(start.moves[2], 0x2546040u);  // g1f3
    const T_move_list capture = full_list(load_position("4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1"));
    ASSERT_GE(capture.capture_count, 1);
    EXPECT_EQ(capture.moves[0], 0x18DC082u);  // e4xd5, a knight
    // Knight is 2 and pawn is 1, so the value is 10 * 2 - 1 = 19.
    EXPECT_EQ(capture.sort_values[0], 19);
}

// The piece numbers run from pawn 1 through knight, bishop, rook and queen to king 6. In list
// order, a2b3 is pawn takes knight, 20 - 1 = 19; h3d3 is rook takes pawn, 10 - 4 = 6; e4d3 is king
// takes pawn, 10 - 6 = 4. A dearer victim outweighs any attacker, and among equal victims the
// cheaper attacker scores higher.
TEST(GeneratorWords, CaptureSortValueIsTenTimesVictimMinusAttacker) {
    const T_move_list list = full_list(load_position("k7/8/8/8/4K3/1n1p3R/P7/2NQ1B2 w - - 0 1"));
    ASSERT_EQ(list.capture_count, 8);
    EXPECT_EQ(sort_values(list, 0, 8), (std::vector<std::int32_t>{19, 18, 8, 7, 6, 5, 15, 4}));
    for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(move_kind(list.moves[i]), CAPTURE);
}

TEST(GeneratorWords, QuietMovesAreKindOneOfTheMovingPiece) {
    // White has both castling rights, but its own pieces still stand between king and rooks. No
    // castling move can appear, which matters because castling has its own kinds and would not
    // match QUIET below.
    const T_Bitboard board = load_position("4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1");
    const T_move_list list = full_list(board);
    for (unsigned i = list.capture_count; i < list.move_count; ++i) {
        const Move m = list.moves[i];
        // Rebuilds the word from the piece standing on the origin square, with no captured piece,
        // and compares it whole. A wrong piece, kind or capture field is caught even where the
        // move text would look right.
        EXPECT_EQ(m, make_move_word(board.white_name_from_coord[move_from(m)], QUIET, move_from(m), move_to(m), 0))
            << move_text(m);
    }
}

TEST(GeneratorWords, QuietGeneratorAppendsBehindTheCaptures) {
    const T_Bitboard board = load_position("k7/8/8/8/4K3/1n1p3R/P7/2NQ1B2 w - - 0 1");
    T_move_list list;
    // The captures have to be generated first: they set the counts, and generate_quiet then
    // continues at move_count in the same list. At this point both counts are 8, since no quiet
    // move has been added yet.
    generate_captures<Colour::white>(board, list);
    ASSERT_EQ(list.capture_count, 8);
    ASSERT_EQ(list.move_count, 8);
    const std::string captures = names(list, 0, 8);
    generate_quiet<Colour::white>(board, list);
    // The quiet generator must leave capture_count alone, because it marks the border between the
    // parts. Only move_count grows, and the first new entry lands at index 8.
    EXPECT_EQ(list.capture_count, 8);
    EXPECT_GT(list.move_count, 8);
    EXPECT_EQ(names(list, 0, 8), captures);
    EXPECT_EQ(move_kind(list.moves[8]), QUIET);
}

// A list can be reused for another position without being cleared. The first two calls leave eight
// captures and a quiet part behind; the third must bring both counts down to 1, so that none of
// the older entries still belongs to the list.
TEST(GeneratorWords, CaptureGeneratorOverwritesFromTheStart) {
    T_move_list list;
    generate_captures<Colour::white>(load_position("k7/8/8/8/4K3/1n1p3R/P7/2NQ1B2 w - - 0 1"), list);
    generate_quiet<Colour::white>(load_position("k7/8/8/8/4K3/1n1p3R/P7/2NQ1B2 w - - 0 1"), list);
    generate_captures<Colour::white>(load_position("4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1"), list);
    EXPECT_EQ(list.capture_count, 1);
    EXPECT_EQ(list.move_count, 1);
    EXPECT_EQ(list.moves[0], 0x18DC082u);
}

// The quiescence search narrows the targets by clearing pieces from the
// enemy colour set for the call; cleared pieces must still block.
TEST(GeneratorWords, NarrowedTargetsStillBlockAndKeepEnPassant) {
    // The black rook on d8 looks down the d file at the pawn on d5, with the knight on d1 behind
    // it. The black pawn on e4 can take the f4 pawn in passing on f3.
    T_Bitboard board = load_position("3rk3/8/8/3P4/4pP2/8/8/3NK3 b - f3 0 1");
    T_move_list list;
    generate_captures<Colour::black>(board, list);
    EXPECT_EQ(names(list, 0, list.capture_count), "e4f3 d8d5");
    // Takes the white pawns out of the target set only; white_piece[PAWN] still holds them. The
    // capture d8d5 disappears, yet d8d1 must not take its place, because the d5 pawn still closes
    // the file. En passant stays, although the pawn it takes is no longer in the target set.
    board.all_white_piece &= ~board.white_piece[PAWN];
    generate_captures<Colour::black>(board, list);
    EXPECT_EQ(names(list, 0, list.capture_count), "e4f3");
}

// ---------------------------------------------------------------------------
// Castling conditions.

struct CastlingCase {
    const char* name;
    const char* fen;
    // The expected castling moves of the side to move only. In no_rights White is to move while
    // the FEN grants rights to Black alone, so both are false.
    bool queen_side, king_side;
};

void PrintTo(const CastlingCase& c, std::ostream* out) { *out << c.name; }

class Castling : public testing::TestWithParam<CastlingCase> {};

TEST_P(Castling, IsGeneratedOnlyWithSafeSquares) {
    const CastlingCase& c = GetParam();
    const T_Bitboard board = load_position(c.fen);
    const T_move_list list = full_list(board);
    // The king's home square, with a1 as 0 and h8 as 63: e1 is 4 and e8 is 60. Castling goes two
    // squares to either side, so for White the targets are 2 (c1) and 6 (g1).
    const unsigned home = white_to_move(board) ? 4 : 60;
    // Counters rather than flags, so a castling move listed twice fails as well as a missing one.
    int queen = 0, king = 0;
    // Castling moves belong to the quiet part, so the search starts at capture_count. One placed
    // among the captures would not be counted.
    for (unsigned i = list.capture_count; i < list.move_count; ++i) {
        const Move m = list.moves[i];
        if (move_kind(m) == CASTLE_QUEEN) {
            ++queen;
            // The word is compared whole: it names the king as the moving piece and has no
            // captured piece. The rook's own move is not part of it.
            EXPECT_EQ(m, make_move_word(KING, CASTLE_QUEEN, home, home - 2, 0));
            EXPECT_EQ(list.sort_values[i], 3);
        }
        if (move_kind(m) == CASTLE_KING) {
            ++king;
            EXPECT_EQ(m, make_move_word(KING, CASTLE_KING, home, home + 2, 0));
            EXPECT_EQ(list.sort_values[i], 4);
        }
    }
    EXPECT_EQ(queen, c.queen_side ? 1 : 0) << c.fen;
    EXPECT_EQ(king, c.king_side ? 1 : 0) << c.fen;
}

// The squares between king and rook must be empty, but only the king's start, crossing and target
// squares must be free from attack. So a rook hitting b1 leaves queen side castling possible,
// while any piece standing on b1 prevents it. The bishop on c6 reaches h1 and attacks just the
// rook, which does not matter; from c4 it reaches f1, which the king crosses. A check rules out
// both sides.
INSTANTIATE_TEST_SUITE_P(
    Positions, Castling,
    testing::Values(CastlingCase{"both_free", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
                    CastlingCase{"no_rights", "r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", false, false},
                    CastlingCase{"bishop_c4_hits_f1", "4k3/8/8/8/2b5/8/8/4K2R w K - 0 1", false, false},
                    CastlingCase{"bishop_c6_misses", "4k3/8/2b5/8/8/8/8/4K2R w K - 0 1", false, true},
                    CastlingCase{"knight_h3_hits_g1", "4k3/8/8/8/8/7n/8/4K2R w K - 0 1", false, false},
                    CastlingCase{"rook_b8_hits_only_b1", "1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", true, false},
                    CastlingCase{"rook_c8_hits_c1", "2r1k3/8/8/8/8/8/8/R3K3 w Q - 0 1", false, false},
                    CastlingCase{"rook_d8_hits_d1", "3rk3/8/8/8/8/8/8/R3K3 w Q - 0 1", false, false},
                    CastlingCase{"own_piece_on_b1", "4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", false, false},
                    CastlingCase{"enemy_piece_on_b1", "4k3/8/8/8/8/8/8/Rn2K3 w Q - 0 1", false, false},
                    CastlingCase{"enemy_piece_on_g1", "4k3/8/8/8/8/8/8/4K1bR w K - 0 1", false, false},
                    CastlingCase{"king_in_check", "4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, false},
                    CastlingCase{"knight_d3_hits_c1_e1", "4k3/8/8/8/8/3n4/8/R3K2R w KQ - 0 1", false, false},
                    CastlingCase{"pawn_e2_hits_d1_f1", "4k3/8/8/8/8/8/4p3/R3K2R w KQ - 0 1", false, false},
                    CastlingCase{"black_both_free", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", true, true},
                    CastlingCase{"black_bishop_c5_hits_f8", "r3k2r/8/8/2B5/8/8/8/4K3 b kq - 0 1", true, false},
                    CastlingCase{"black_rook_b1_hits_only_b8", "r3k3/8/8/8/8/8/8/1R2K3 b q - 0 1", true, false},
                    CastlingCase{"black_pawn_d7_hits_c8_e8", "r3k2r/3P4/8/8/8/8/8/4K3 b kq - 0 1", false, false},
                    CastlingCase{"black_pawn_g7_hits_f8", "r3k2r/6P1/8/8/8/8/8/4K3 b kq - 0 1", true, false},
                    CastlingCase{"black_knight_b8_blocks", "rN2k1nr/8/8/8/8/8/8/4K3 b kq - 0 1", false, false}),
    CaseName());

// ---------------------------------------------------------------------------
// Sorting the capture part.

TEST(SortCaptures, EqualValuesEndInExchangeOrder) {
    T_move_list list;
    // Plain numbers stand in for move words here, since only their final places are checked.
    const Move a = 101, b = 102, c = 103;
    list.moves[0] = a, list.sort_values[0] = 5;
    list.moves[1] = b, list.sort_values[1] = 5;
    list.moves[2] = c, list.sort_values[2] = 7;
    list.capture_count = 3;
    list.move_count = 3;
    sort_captures(list);
    EXPECT_EQ(list.moves[0], c);
    EXPECT_EQ(list.moves[1], b);
    EXPECT_EQ(list.moves[2], a);
    EXPECT_EQ(sort_values(list, 0, 3), (std::vector<std::int32_t>{7, 5, 5}));
}

// The expected order comes from letting each position in turn exchange at once with every later
// entry that is strictly larger. For position 1, d4b4 with 5 passes over the equal d4d2 and
// changes places with d4g4 at 25; the later 25s are equal and cause no further exchange. Picking
// the maximum first and swapping once can order ties differently.
TEST(SortCaptures, OrdersAGeneratedListWithTies) {
    T_move_list list;
    generate_captures<Colour::white>(load_position("4k3/3r4/1b3n2/8/1p1Q2b1/2n1b3/3p4/K7 w - - 0 1"), list);
    ASSERT_EQ(sort_values(list, 0, list.capture_count), (std::vector<std::int32_t>{35, 5, 5, 25, 15, 25, 15, 25}));
    sort_captures(list);
    EXPECT_EQ(names(list, 0, list.capture_count), "d4d7 d4g4 d4b6 d4e3 d4c3 d4f6 d4d2 d4b4");
    EXPECT_EQ(sort_values(list, 0, list.capture_count), (std::vector<std::int32_t>{35, 25, 25, 25, 15, 15, 5, 5}));
}

TEST(SortCaptures, LeavesTheQuietPartAlone) {
    T_move_list list = full_list(load_position("k7/8/8/8/4K3/1n1p3R/P7/2NQ1B2 w - - 0 1"));
    // Copied before the sort, because sort_captures works on the list in place. Whole words are
    // kept rather than text, so a changed kind or captured piece would show too.
    const std::vector<Move> quiet(list.moves + list.capture_count, list.moves + list.move_count);
    sort_captures(list);
    // The values 19 18 8 7 6 5 15 4 contain no ties. Only d1b3 with 15 is out of place: it moves
    // up to third, and the four moves it passes keep their relative order.
    EXPECT_EQ(names(list, 0, list.capture_count), "a2b3 c1b3 d1b3 c1d3 f1d3 h3d3 d1d3 e4d3");
    EXPECT_EQ(std::vector<Move>(list.moves + list.capture_count, list.moves + list.move_count), quiet);
}

TEST(SortCaptures, EmptyCapturePartChangesNothing) {
    T_move_list list = full_list(load_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
    // A precondition of the case: with a capture present, the call below would no longer exercise
    // the empty range.
    ASSERT_EQ(list.capture_count, 0);
    const std::string before = names(list, 0, list.move_count);
    sort_captures(list);
    EXPECT_EQ(names(list, 0, list.move_count), before);
}

// ---------------------------------------------------------------------------
// Attack tests. Only whether the answer is zero matters.

struct AttackCase {
    const char* name;
    const char* fen;
    // The colour is that of the king under attack, not of the attacker. Both answers are checked
    // for each position, whichever side is to move.
    bool white_attacked, black_attacked;
};

void PrintTo(const AttackCase& c, std::ostream* out) { *out << c.name; }

class KingAttacked : public testing::TestWithParam<AttackCase> {};

TEST_P(KingAttacked, TellsWhetherEachKingIsAttacked) {
    const AttackCase& c = GetParam();
    const T_Bitboard board = load_position(c.fen);
    // The template argument names the king's own side. The result is reduced to zero or non-zero
    // before comparing, so its exact value may change without breaking the cases.
    EXPECT_EQ(king_attacked<Colour::white>(board) != 0, c.white_attacked) << c.fen;
    EXPECT_EQ(king_attacked<Colour::black>(board) != 0, c.black_attacked) << c.fen;
}

// The wrap cases use squares whose numbers differ by a real step although the board edge lies
// between them. A white pawn on h3 is 23, and 23 + 9 = 32 is a5; a bishop on a3 is 16, and 16 - 9
// = 7 is h1; a knight on h3 is 23, and 23 - 6 = 17 is b3. None of these may count as an attack.
// Kings next to each other do count, each attacking the other, though such a position cannot arise
// in play.
INSTANTIATE_TEST_SUITE_P(
    Positions, KingAttacked,
    testing::Values(AttackCase{"rook_on_open_file", "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", false, true},
                    AttackCase{"rook_blocked_by_pawn", "4k3/4p3/8/8/8/8/8/4R1K1 w - - 0 1", false, false},
                    AttackCase{"queen_and_bishop", "q6b/8/8/8/8/8/8/K6k w - - 0 1", true, false},
                    AttackCase{"bishop_on_a_file", "4k3/8/8/8/8/8/8/4B1K1 w - - 0 1", false, false},
                    AttackCase{"rook_on_a_diagonal", "4k3/8/8/8/R7/8/8/6K1 w - - 0 1", false, false},
                    AttackCase{"queen_on_a_diagonal", "4k3/8/8/8/Q7/8/8/6K1 w - - 0 1", false, true},
                    AttackCase{"rook_does_not_wrap_west", "4k3/8/8/8/K7/7r/8/8 w - - 0 1", false, false},
                    AttackCase{"bishop_does_not_wrap", "4k3/8/8/8/8/b7/8/7K w - - 0 1", false, false},
                    AttackCase{"white_pawn_b4_takes_a5", "8/8/8/k7/1P6/8/8/4K3 w - - 0 1", false, true},
                    AttackCase{"white_pawn_h3_no_wrap_to_a5", "8/8/8/k7/8/7P/8/4K3 w - - 0 1", false, false},
                    AttackCase{"white_pawn_a5_no_wrap_to_h5", "8/8/8/P6k/8/8/8/4K3 w - - 0 1", false, false},
                    AttackCase{"white_pawn_in_front", "8/8/8/4k3/4P3/8/8/4K3 w - - 0 1", false, false},
                    AttackCase{"black_pawn_g3_takes_h2", "4k3/8/8/8/8/6p1/7K/8 w - - 0 1", true, false},
                    AttackCase{"black_pawn_a4_no_wrap_to_h2", "4k3/8/8/8/p7/8/7K/8 w - - 0 1", false, false},
                    AttackCase{"black_pawn_h2_no_wrap_to_a2", "4k3/8/8/8/8/8/K6p/8 w - - 0 1", false, false},
                    AttackCase{"black_pawn_b3_takes_a2", "4k3/8/8/8/8/1p6/K7/8 w - - 0 1", true, false},
                    AttackCase{"black_pawn_behind_king", "4k3/8/8/8/8/4K3/3p4/8 w - - 0 1", false, false},
                    AttackCase{"knight_d3", "4k3/8/8/8/8/3n4/8/4K3 w - - 0 1", true, false},
                    AttackCase{"knight_f6_next_to_king", "8/8/5N2/4k3/8/8/8/4K3 w - - 0 1", false, false},
                    AttackCase{"knight_f6_on_e8", "4k3/8/5N2/8/8/8/8/4K3 w - - 0 1", false, true},
                    AttackCase{"knight_does_not_wrap", "4k3/8/8/8/8/1K5n/8/8 w - - 0 1", false, false},
                    AttackCase{"kings_side_by_side", "8/8/8/3k4/4K3/8/8/8 w - - 0 1", true, true},
                    AttackCase{"start_position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                               false, false}),
    CaseName());

// Here the template argument is the attacking side, the reverse of king_attacked. The pawn on d7
// attacks c8 and e8 diagonally but not d8 straight ahead. The knight on d3 reaches c1 and e1 but
// not d1, so an answer for one square says nothing about its neighbour.
TEST(BackRankAttacks, PawnAndKnightReachTheCastlingSquares) {
    const T_Bitboard white_pawn = load_position("4k3/3P4/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_TRUE(square_attacked_by<Colour::white>(60, white_pawn));  // e8
    EXPECT_TRUE(square_attacked_by<Colour::white>(58, white_pawn));  // c8
    EXPECT_FALSE(square_attacked_by<Colour::white>(59, white_pawn)); // d8
    const T_Bitboard black_knight = load_position("4k3/8/8/8/8/3n4/8/4K3 w - - 0 1");
    EXPECT_TRUE(square_attacked_by<Colour::black>(4, black_knight));  // e1
    EXPECT_TRUE(square_attacked_by<Colour::black>(2, black_knight));  // c1
    EXPECT_FALSE(square_attacked_by<Colour::black>(3, black_knight)); // d1
}

// The values sit around the border between bits 31 and 32, where a scan done in two 32-bit halves
// could pick the wrong half or forget to add 32. 0x80000001 has its highest bit at 31, 0x100000001
// at 32. In the last value the upper half is set as well, but the forward scan must still answer 4
// from the lower one. Zero is not among the inputs, so no result is fixed for it.
TEST(BitScans, FindLowestAndHighestBitInBothHalves) {
    EXPECT_EQ(bit_scan_forward(0x8000000000000000ull), 63u);
    EXPECT_EQ(bit_scan_reverse(1), 0u);
    EXPECT_EQ(bit_scan_forward(0x100000000ull), 32u);
    EXPECT_EQ(bit_scan_reverse(0x80000001ull), 31u);
    EXPECT_EQ(bit_scan_reverse(0x100000001ull), 32u);
    EXPECT_EQ(bit_scan_forward(0xF000000000000010ull), 4u);
}

}  // namespace
