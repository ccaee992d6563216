// Static evaluation: hand-computed positions for each term and a
// mirror property over the perft positions and their children.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "eval/eval.h"
#include "search/placement.h"
#include "support/board_support.h"
#include "support/paths.h"
#include "uci/position_cmd.h"

namespace {

// evaluate with the material counters overwritten: evaluate reads them as
// they stand, so this picks the game phase of each side directly.
std::int32_t evaluate_with(T_Bitboard b, std::uint16_t white_material, std::uint16_t black_material) {
    b.value_white_material = white_material;
    b.value_black_material = black_material;
    return evaluate(b);
}

// Ranks flipped (s XOR 56), colours, rights, side to move and counters swapped.
// False exactly where the rules themselves are not mirror images:
// (a) a bishop on a square where bishop_square_white[s] differs from
//     bishop_square_black[s ^ 56] (White bishop on h5-h7, Black on h2-h4);
// (b) a middle-game king on the a- or h-file off its first rank, whose
//     shelter arithmetic wraps to the other side of the board.
bool rules_mirrored(const T_Bitboard& b) {
    using namespace eval_tables;
    for (int s = 0; s < 64; ++s) {
        if (bishop_square_white[s] == bishop_square_black[s ^ 56]) continue;
        if (b.white_piece[BISHOP] & square_bit[s]) return false;
        if (b.black_piece[BISHOP] & square_bit[s ^ 56]) return false;
    }
    auto wraps = [](Bitboard king, unsigned first_rank, std::uint16_t enemy_material) {
        if (!king || enemy_material <= middle_game_threshold) return false;
        const unsigned k = bit_scan_forward(king);
        return (k % 8 == 0 || k % 8 == 7) && k / 8 != first_rank;
    };
    return !wraps(b.white_piece[KING], 0, b.value_black_material) &&
           !wraps(b.black_piece[KING], 7, b.value_white_material);
}

}  // namespace

TEST(EvalTest, StartPositionIsZero) {
    const T_Bitboard b = load_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(evaluate(b), 0);
    EXPECT_EQ(evaluate(b) + material_balance(b), 0);
}

TEST(EvalTest, AfterE4) {
    // e4 worth 16 in the centre table, the e1 king loses 20 of shelter.
    const T_Bitboard b = load_position("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(evaluate(b), -4);
}

TEST(EvalTest, LonePawnEndgames) {
    const T_Bitboard e2 = load_position("8/8/8/8/8/8/4P3/4K2k w - - 0 1");
    EXPECT_EQ(evaluate(e2), 15);
    EXPECT_EQ(evaluate(e2) + material_balance(e2), 115);
    // 20 table + 15 free files + 30 passed.
    EXPECT_EQ(evaluate(load_position("4k3/8/8/3P4/8/8/8/4K3 w - - 0 1")), 65);
    // An a-file pawn: 10 table + 5 + 5 (a- and b-files) + 10 passed.
    EXPECT_EQ(evaluate(load_position("4k3/8/8/8/8/P7/8/4K3 w - - 0 1")), 30);
    // With a Black pawn on b5 the a3 pawn is not passed (10 + 5); the b5 pawn
    // has its a-file front blocked: -(15 + 5 + 5), not passed either.
    EXPECT_EQ(evaluate(load_position("4k3/8/8/1p6/8/P7/8/4K3 w - - 0 1")), -10);
}

TEST(EvalTest, MiddleGameThresholdIsOpponentMaterial) {
    // White Kg1, Pc4: end game 15 + 15 + 20; middle game: king 30 - 60
    // shelter, pawn 2 (king-side table) + 15 + 20.
    const T_Bitboard w = load_position("4k3/8/8/8/2P5/8/8/6K1 w - - 0 1");
    EXPECT_EQ(evaluate_with(w, 100, 1800), 50);
    EXPECT_EQ(evaluate_with(w, 100, 1900), 7);
    EXPECT_EQ(evaluate_with(w, 5000, 1800) - evaluate_with(w, 0, 1800), 60);  // only Black's shelter moves
    // The mirror image for Black, switched by White's material.
    const T_Bitboard b = load_position("6k1/8/8/2p5/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(evaluate_with(b, 1800, 100), -50);
    EXPECT_EQ(evaluate_with(b, 1900, 100), -7);
    // Kings alone: d4 end table 3; middle game -20 and 60 of shelter.
    const T_Bitboard k = load_position("4k3/8/8/8/3K4/8/8/8 w - - 0 1");
    EXPECT_EQ(evaluate_with(k, 0, 1800), 3);
    EXPECT_EQ(evaluate_with(k, 0, 1900), -80);
    // Real material: a queen and a rook (1800) is still end game.
    EXPECT_EQ(evaluate(load_position("qr2k3/8/8/8/3K4/8/8/8 w - - 0 1")), 3 - 7);  // d4 end table, b8 rook file 7
}

// The shelter the evaluation charges colour C's king in the middle game:
// its middle-game table value less its king terms (no rook stands in a
// corner in these positions, so no corner-rook penalty is in them).
template <Colour C> int shelter_of(const std::string& fen) {
    std::uint8_t k = 0;
    const int terms = king_terms<C>(load_position(fen), middle_game_threshold + 100, k);
    return EvalSide<C>::king_square_middle[k] - terms;
}

struct ShelterCase {
    bool white;  // whose king's shelter
    const char* fen;
    int shelter;
    const char* why;
};

TEST(EvalTest, KingShelterEdges) {
    const ShelterCase cases[] = {
        {true, "4k3/8/8/8/8/8/PPP5/K7 w - - 0 1", 0, "a1 skips k+7 (h1)"},
        {true, "4k3/8/8/8/8/8/PPP5/1K6 w - - 0 1", 0, "b1: a2 b2 c2"},
        {true, "4k3/8/8/8/8/8/PPP5/2K5 w - - 0 1", 20, "c1 misses d2"},
        {true, "4k3/8/8/8/8/8/PPP5/4K3 w - - 0 1", 60, "e1 misses d2 e2 f2"},
        {true, "4k3/8/8/8/8/8/6P1/7K w - - 0 1", 20, "h1 never reads k+9 (a3): only h2 missing"},
        // Off the first rank the arithmetic wraps; not a mirror image:
        // White's a2 king reads h2 (same rank), Black's a7 king reads h5
        // (two ranks down).
        {true, "4k3/8/8/8/8/PP6/K6P/8 w - - 0 1", 0, "a2 reads h2"},
        {true, "4k3/8/8/8/P7/6PP/7K/8 w - - 0 1", 0, "h2 reads a4"},
        {false, "7k/pp4pp/8/7p/8/8/8/4K3 w - - 0 1", 0, "h8 skips k-7"},
        {false, "k7/pp4pp/8/7p/8/8/8/4K3 w - - 0 1", 0, "a8 skips k-9"},
        {false, "8/kp4pp/8/7p/8/8/8/4K3 w - - 0 1", 40, "a7: b6, a6 empty; h5 a pawn"},
        {false, "8/k6p/pp6/8/8/8/8/4K3 w - - 0 1", 20, "a7: h5 empty"},
        // A king on its far rank: squares off the board count 20 each.
        {true, "4K3/8/8/8/8/8/8/k7 w - - 0 1", 60, "e8"},
        {true, "K7/8/8/8/8/8/8/7k w - - 0 1", 60, "a8"},
        {true, "7K/8/8/8/8/8/8/k7 w - - 0 1", 60, "h8"},
        {false, "7K/8/8/8/8/8/8/4k3 w - - 0 1", 60, "e1"},
        {false, "7K/8/8/8/8/8/8/k7 w - - 0 1", 60, "a1"},
        {false, "K7/8/8/8/8/8/8/7k w - - 0 1", 60, "h1"},
    };
    for (const ShelterCase& c : cases)
        EXPECT_EQ(c.white ? shelter_of<Colour::white>(c.fen) : shelter_of<Colour::black>(c.fen), c.shelter)
            << c.why << ": " << c.fen;
    // Through evaluate: White king e8 in the middle game, -20 table - 60.
    EXPECT_EQ(evaluate_with(load_position("4K3/8/8/8/8/8/8/k7 w - - 0 1"), 0, 1900), -80);
}

TEST(EvalTest, DoubledPawnsOnePenaltyPerFile) {
    // Each a-pawn alone: a2 10, a3 30, a4 45; one penalty of 5 per file.
    EXPECT_EQ(evaluate(load_position("4k3/8/8/8/8/P7/P7/4K3 w - - 0 1")), 10 + 30 - 5);
    EXPECT_EQ(evaluate(load_position("4k3/8/8/8/P7/P7/P7/4K3 w - - 0 1")), 10 + 30 + 45 - 5);
    EXPECT_EQ(evaluate(load_position("4k3/p7/p7/p7/8/8/8/4K3 w - - 0 1")), -(10 + 30 + 45 - 5));
    // Pawns with an enemy pawn ahead get no bonus but still count as doubled:
    // e2 0, e3 10, Black e6 -10, doubled -5.
    EXPECT_EQ(evaluate(load_position("4k3/8/4p3/8/8/4P3/4P3/4K3 w - - 0 1")), -5);
}

TEST(EvalTest, RookFileMobility) {
    const auto bits = [](std::initializer_list<int> squares) {
        Bitboard b = 0;
        for (int s : squares) b |= square_bit[s];
        return b;
    };
    EXPECT_EQ(rook_file_mobility(bits({16, 24, 32}), bits({16, 24, 32}), 24), 0);  // own a3, a5 around a4
    EXPECT_EQ(rook_file_mobility(bits({24}), bits({24}), 24), 7);
    EXPECT_EQ(rook_file_mobility(bits({27, 26, 28}), bits({27, 26, 28}), 27), 7);  // the rank is not counted
    EXPECT_EQ(rook_file_mobility(bits({0, 32}), bits({0}), 0), 4);                // up to the enemy on a5
    EXPECT_EQ(rook_file_mobility(bits({0, 32}), bits({0, 32}), 0), 3);            // own a5: a2..a4
    EXPECT_EQ(rook_file_mobility(bits({63, 7}), bits({63}), 63), 7);              // enemy h1 included
    // More rooks than a position may hold, filling ranks 3 and 6, so that
    // the squares of rank 4 are reached from above and from below: on each
    // file 2 up and 2 down from each rook, less a1 (White's king), with h8
    // (Black's king) counted.
    const T_Bitboard kings = load_position("7k/8/8/8/8/8/8/K7 w - - 0 1");
    T_Bitboard full = kings;
    const Bitboard ranks_3_and_6 = 0xFFull << 16 | 0xFFull << 40;
    full.white_piece[ROOK] = ranks_3_and_6;
    full.all_white_piece |= ranks_3_and_6;
    full.all_piece |= ranks_3_and_6;
    EXPECT_EQ(evaluate_with(full, 0, 0) - evaluate_with(kings, 0, 0), 8 * 8 - 1);
    EXPECT_EQ(evaluate(load_position("4k3/8/8/8/8/8/8/R3K3 w - - 0 1")), 7);
    EXPECT_EQ(evaluate(load_position("r3k3/8/8/8/8/8/8/4K3 w - - 0 1")), -7);
    // Two rooks on a file each count their own reach: a1: a2 a3; a4: a5..a8
    // and a3 a2; the squares between them count once for each.
    EXPECT_EQ(evaluate(load_position("4k3/8/8/8/R7/8/8/R3K3 w - - 0 1")), 2 + 4 + 2);
    // An enemy knight between them (0 on a5) is reached from both sides:
    // a2..a5, then a8 and a6 a5.
    EXPECT_EQ(evaluate(load_position("4k3/R7/8/n7/8/8/8/R3K3 w - - 0 1")), 4 + 1 + 2);
    // Three on a file (a1: a2; a3: a4, a2; a5: a6..a8, a4), and a Black pair
    // on another (b7: b8, b6 b5; b4: b5 b6, b3..b1).
    EXPECT_EQ(evaluate(load_position("4k3/1r6/8/R7/1r6/R7/8/R3K3 w - - 0 1")),
              (1 + 1 + 1 + 3 + 1) - (1 + 2 + 2 + 3));
}

TEST(EvalTest, MinorPieceTables) {
    // Kings on e1/e8 score 0 in the end game, so only the piece counts.
    EXPECT_EQ(evaluate(load_position("4k3/8/8/3N4/8/8/8/4K3 w - - 0 1")), 14);
    EXPECT_EQ(evaluate(load_position("4k3/8/8/8/3n4/8/8/4K3 w - - 0 1")), -14);
    EXPECT_EQ(evaluate(load_position("4k3/8/8/8/N7/8/8/4K3 w - - 0 1")), 0);
    EXPECT_EQ(evaluate(load_position("4k3/8/8/N7/8/8/8/4K3 w - - 0 1")), 11);
    EXPECT_EQ(evaluate(load_position("4k3/8/8/8/8/8/1B6/4K3 w - - 0 1")), 13);
    EXPECT_EQ(evaluate(load_position("4k3/1b6/8/8/8/8/8/4K3 w - - 0 1")), -13);
    // The bishop tables are not mirrors: a White bishop on h5 earns 10,
    // a Black one on h4 (or h5) nothing.
    EXPECT_EQ(evaluate(load_position("4k3/8/8/7B/8/8/8/4K3 w - - 0 1")), 10);
    EXPECT_EQ(evaluate(load_position("4k3/8/8/8/7b/8/8/4K3 w - - 0 1")), 0);
    EXPECT_EQ(evaluate(load_position("4k3/8/8/7b/8/8/8/4K3 w - - 0 1")), 0);
    // Queens have no term.
    EXPECT_EQ(evaluate(load_position("4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1")), 0);
}

TEST(EvalTest, RookInTheCorner) {
    // Middle game for White (Black's counter 4000): Kg1 30, shelter 0,
    // pawns f2 15 g2 15 h2 10; the h1 rook (file blocked by h2) costs 50.
    const T_Bitboard h1 = load_position("4k3/8/8/8/8/8/5PPP/6KR w - - 0 1");
    const T_Bitboard f1 = load_position("4k3/8/8/8/8/8/5PPP/5RK1 w - - 0 1");
    EXPECT_EQ(evaluate_with(h1, h1.value_white_material, 4000), 20);
    EXPECT_EQ(evaluate_with(f1, f1.value_white_material, 4000), 70);
    // Kf1 with a rook on g1 (file blocked by g2): 0 table, 20 shelter (e2), 15 + 15 + 10.
    const T_Bitboard g1 = load_position("4k3/8/8/8/8/8/5PPP/5KR1 w - - 0 1");
    EXPECT_EQ(evaluate_with(g1, g1.value_white_material, 4000), 0 - 50 - 20 + 40);
    // Queen side: Kb1 with a rook on a1; pawns a2 10 b2 15 c2 15.
    const T_Bitboard a1 = load_position("4k3/8/8/8/8/8/PPP5/RK6 w - - 0 1");
    EXPECT_EQ(evaluate_with(a1, a1.value_white_material, 4000), 30 - 50 + 40);
    // Black's twin, switched by White's counter.
    const T_Bitboard a8 = load_position("rk6/ppp5/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(evaluate_with(a8, 4000, a8.value_black_material), -(30 - 50 + 40));
    // End game: no penalty, king end table g1 = 0.
    EXPECT_EQ(evaluate(h1), 40);
}

// Calls visit(position, fen) on every position of perft.epd and on every
// position up to two legal moves from it.
template <typename Visit> void walk_perft_positions(const Visit& visit) {
    std::ifstream in(test_data("perft.epd"));
    ASSERT_TRUE(in) << test_data("perft.epd");
    std::string line;
    while (std::getline(in, line)) {
        const std::string fen = line.substr(0, line.find(';'));
        if (fen.find_first_not_of(' ') == std::string::npos) continue;
        T_Bitboard b = load_position(fen);
        visit_tree(b, 2, [&](const T_Bitboard& p) { visit(p, fen); });
    }
}

// evaluate(P) == -evaluate(mirrored_board(P)) over the perft positions, their
// children and grandchildren (the children alone are fewer than 1000).
TEST(EvalProperty, MirrorNegatesScore) {
    int compared = 0, skipped = 0, failures = 0;
    walk_perft_positions([&](const T_Bitboard& p, const std::string& fen) {
        const T_Bitboard before = p;
        const std::int32_t score = evaluate(p);
        if (!(p == before)) ADD_FAILURE() << "evaluate changed the board, from " << fen;
        if (!rules_mirrored(p)) {
            ++skipped;
            return;
        }
        ++compared;
        const std::int32_t mirrored = evaluate(mirrored_board(p));
        if (score != -mirrored && ++failures <= 10)
            ADD_FAILURE() << "evaluate " << score << ", mirror " << mirrored << ", from " << fen;
    });
    EXPECT_EQ(failures, 0);
    EXPECT_GT(compared, 10000) << "skipped " << skipped;
    RecordProperty("compared", compared);
    RecordProperty("skipped", skipped);
}

// The searches keep the knight and bishop placement move by move, from the
// change that the make returns: for every pseudo-legal move (illegal ones
// too: the quiescence search makes those) of the perft positions, their
// children and grandchildren, the value before the move plus that change
// equals the sum computed from scratch on the board after it. The positions
// hold promotions to every piece, captures of minor pieces, castling and en
// passant.
template <Colour C> void expect_placement_changes(T_Bitboard& board, const std::string& fen, int& failures) {
    const std::int32_t before = minor_placement(board);
    T_move_list list;
    generate_captures<C>(board, list);
    generate_quiet<C>(board, list);
    T_undo undo;
    for (std::uint8_t i = 0; i < list.move_count; ++i) {
        const std::int32_t tracked = before + make_move<C, MinorValues>(i, undo, list.moves, board);
        const std::int32_t counted = minor_placement(board);
        if (tracked != counted && ++failures <= 10)
            ADD_FAILURE() << "move " << std::hex << list.moves[i] << std::dec << ": tracked " << tracked
                          << ", counted " << counted << ", from " << fen;
        unmake_move<C>(i, undo, list.moves, board);
    }
}

TEST(EvalProperty, PlacementChangesAddUp) {
    int failures = 0;
    walk_perft_positions([&](const T_Bitboard& p, const std::string& fen) {
        T_Bitboard b = p;
        if (white_to_move(b)) expect_placement_changes<Colour::white>(b, fen, failures);
        else expect_placement_changes<Colour::black>(b, fen, failures);
    });
    EXPECT_EQ(failures, 0);
}

namespace {

// The evaluation worked out square by square, straight from the rules: no
// sets, no sums over ranks, no pawn table. The oracle for `evaluate`.
struct PlainRules {
    const T_Bitboard& b;

    bool has(const Bitboard* pieces, int type, int s) const {
        return s >= 0 && s < 64 && (pieces[type] >> s) & 1;
    }
    // No pawn of `enemy` on the file of s strictly ahead of it (step +8 or -8).
    bool free_ahead(const Bitboard* enemy, int s, int step) const {
        for (int q = s + step; q >= 0 && q < 64; q += step)
            if (has(enemy, PAWN, q)) return false;
        return true;
    }
    int lowest(Bitboard set) const {
        for (int s = 0; s < 64; ++s)
            if ((set >> s) & 1) return s;
        return 0;
    }
    int shelter(const Bitboard* own, int k, int forward, int skip_left, int skip_right) const {
        int lost = 0;
        if (k != skip_left && !has(own, PAWN, k + forward - 1)) lost += 20;
        if (!has(own, PAWN, k + forward)) lost += 20;
        if (k != skip_right && !has(own, PAWN, k + forward + 1)) lost += 20;
        return lost;
    }
    int rook_file(Bitboard own_all, int s) const {
        int n = 0;
        for (int step : {8, -8})
            for (int q = s + step; q >= 0 && q < 64; q += step) {
                if (!((own_all >> q) & 1)) ++n;
                if ((b.all_piece >> q) & 1) break;
            }
        return n;
    }

    std::int32_t score() const {
        using namespace eval_tables;
        const Bitboard* w = b.white_piece;
        const Bitboard* bl = b.black_piece;
        const bool white_middle = b.value_black_material > 1800, black_middle = b.value_white_material > 1800;
        std::int32_t t = 0;
        int wk = 0, bk = 0;
        if (w[KING]) {
            const int k = wk = lowest(w[KING]);
            if (!white_middle) {
                t += king_square_white_end[k];
            } else {
                if ((has(w, ROOK, G1) || has(w, ROOK, H1)) && (k == F1 || k == G1)) t -= 50;
                if ((has(w, ROOK, A1) || has(w, ROOK, 1)) && k >= 1 && k <= 3) t -= 50;
                t += king_square_white_middle[k] - shelter(w, k, 8, A1, H1);
            }
        }
        if (bl[KING]) {
            const int k = bk = lowest(bl[KING]);
            if (!black_middle) {
                t -= king_square_black_end[k];
            } else {
                if ((has(bl, ROOK, G8) || has(bl, ROOK, H8)) && (k == 61 || k == G8)) t += 50;
                if ((has(bl, ROOK, A8) || has(bl, ROOK, 57)) && k >= 57 && k <= 59) t += 50;
                t += shelter(bl, k, -8, A8, H8) - king_square_black_middle[k];
            }
        }
        int white_files[8] = {}, black_files[8] = {};
        for (int s = 0; s < 64; ++s) {
            const int f = s % 8;
            if (has(w, PAWN, s)) {
                const auto& table = !white_middle           ? pawn_square_white_end
                                    : wk <= 2               ? pawn_square_white_queen_side
                                    : wk == 6 || wk == 7    ? pawn_square_white_king_side
                                                            : pawn_square_white_centre;
                t += table[s];
                if (free_ahead(bl, s, 8)) {
                    t += 5;
                    int count = f == 0 || f == 7;
                    if (f != 7 && free_ahead(bl, s + 1, 8)) t += 5, ++count;
                    if (f != 0 && free_ahead(bl, s - 1, 8)) t += 5, ++count;
                    if (count == 2) t += passed_pawn_white[s];
                }
                ++white_files[f];
            }
            if (has(bl, PAWN, s)) {
                const auto& table = !black_middle                  ? pawn_square_black_end
                                    : bk >= 56 && bk <= 58         ? pawn_square_black_queen_side
                                    : bk == 62 || bk == 63         ? pawn_square_black_king_side
                                                                   : pawn_square_black_centre;
                t -= table[s];
                if (free_ahead(w, s, -8)) {
                    t -= 5;
                    int count = f == 0 || f == 7;
                    if (f != 7 && free_ahead(w, s + 1, -8)) t -= 5, ++count;
                    if (f != 0 && free_ahead(w, s - 1, -8)) t -= 5, ++count;
                    if (count == 2) t -= passed_pawn_black[s];
                }
                ++black_files[f];
            }
        }
        for (int f = 0; f < 8; ++f) t += (black_files[f] > 1 ? 5 : 0) - (white_files[f] > 1 ? 5 : 0);
        for (int s = 0; s < 64; ++s) {
            if (has(w, ROOK, s)) t += rook_file(b.all_white_piece, s);
            if (has(w, BISHOP, s)) t += bishop_square_white[s];
            if (has(w, KNIGHT, s)) t += knight_square_white[s];
            if (has(bl, ROOK, s)) t -= rook_file(b.all_black_piece, s);
            if (has(bl, BISHOP, s)) t -= bishop_square_black[s];
            if (has(bl, KNIGHT, s)) t -= knight_square_black[s];
        }
        return t;
    }
};

}  // namespace

// evaluate equals the plain square-by-square rules over the perft positions,
// their children and grandchildren, under each colour's real phase and under
// every forced pair of phases (opponent material at and just above the
// threshold). The positions share pawn structures, so most calls answer from
// the pawn table and the rest fill it: both ways are compared.
TEST(EvalProperty, EqualsThePlainRules) {
    const std::uint16_t phases[] = {1800, 1900};
    int compared = 0, failures = 0;
    walk_perft_positions([&](const T_Bitboard& p, const std::string& fen) {
        auto check = [&](const T_Bitboard& q) {
            ++compared;
            const std::int32_t fast = evaluate(q), plain = PlainRules{q}.score();
            if (fast != plain && ++failures <= 10)
                ADD_FAILURE() << "evaluate " << fast << ", plain rules " << plain << ", from " << fen
                              << " (material " << q.value_white_material << "/" << q.value_black_material << ")";
        };
        check(p);
        for (std::uint16_t white : phases)
            for (std::uint16_t black : phases) {
                T_Bitboard q = p;
                q.value_white_material = white;
                q.value_black_material = black;
                check(q);
            }
    });
    EXPECT_EQ(failures, 0);
    EXPECT_GT(compared, 50000);
}
