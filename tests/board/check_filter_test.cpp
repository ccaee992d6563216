// The check filter against the full king tests: for every pseudo-legal move
// of every position in a small tree below each case, whatever the filter
// answers without the board must be what the full test says after the move.
#include <gtest/gtest.h>

#include <string>

#include "board/attacks.h"
#include "board/checks.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "support/board_support.h"
#include "support/case_name.h"

namespace {

struct FilterCase {
    const char* name;
    const char* fen;
    int depth;            // plies of legal moves below the position whose positions are checked too
    const char* kings = "";  // kings put on ("+Kd1") or taken off ("-ka8") after loading
};

// The FEN reader takes only one king a side: boards with more or none are
// made by hand from a loaded one.
T_Bitboard case_board(const FilterCase& c) {
    T_Bitboard board = load_position(c.fen);
    for (const char* e = c.kings; e[0] && e[1] && e[2] && e[3]; e += e[4] ? 5 : 4) {
        const unsigned sq = unsigned(8 * rank_from_char(e[3]) + file_from_char(e[2]));
        const bool white = e[1] == 'K';
        if (e[0] == '+') {
            if (white) make_detail::put_piece<Colour::white>(board, KING, sq);
            else make_detail::put_piece<Colour::black>(board, KING, sq);
        } else {
            if (white) make_detail::remove_piece<Colour::white>(board, KING, sq);
            else make_detail::remove_piece<Colour::black>(board, KING, sq);
        }
    }
    board.all_piece = board.all_white_piece | board.all_black_piece;
    return board;
}

void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.name; }

struct Tally {
    std::string fault;
    long moves = 0, spared_exposure = 0, spared_check = 0;
};

std::string describe(const T_Bitboard& board, Move m) {
    return "move " + std::to_string(move_from(m)) + "-" + std::to_string(move_to(m)) + " kind " +
           std::to_string(move_kind(m)) + " in a position with colour " + std::to_string(board.colour_move) +
           " to move";
}

template <Colour C> void check_position(T_Bitboard& board, Tally& tally) {
    constexpr Colour O = Side<C>::them;
    const bool mover_attacked = king_attacked<C>(board) != 0;
    CheckFilter<C> filter;
    build_check_filter<C>(board, mover_attacked, king_attacked<O>(board) != 0, filter);
    T_move_list list{};
    generate_captures<C>(board, list);
    generate_quiet<C>(board, list);
    for (std::uint8_t i = 0; i < list.move_count && tally.fault.empty(); ++i) {
        const Move m = list.moves[i];
        const bool doomed = mover_attacked && filter.cannot_evade(m);
        const bool may_expose = filter.may_expose(m);
        T_undo undo;
        make_move<C>(i, undo, list.moves, board);
        const bool exposed = king_attacked<C>(board) != 0, checks = king_attacked<O>(board) != 0;
        const bool may_check = filter.may_check(m, board);
        unmake_move<C>(i, undo, list.moves, board);
        ++tally.moves;
        if (doomed && !exposed) tally.fault = "taken for a move that leaves the king attacked: " + describe(board, m);
        if (!may_expose && exposed) tally.fault = "taken for legal: " + describe(board, m);
        if (!may_check && checks) tally.fault = "taken for no check: " + describe(board, m);
        tally.spared_exposure += !may_expose || doomed;
        tally.spared_check += !may_check;
    }
}

void check_tree(T_Bitboard& board, int depth, Tally& tally) {
    if (white_to_move(board)) check_position<Colour::white>(board, tally);
    else check_position<Colour::black>(board, tally);
    if (depth > 0 && tally.fault.empty())
        for_each_legal_move(board, [&](const T_move_list&, std::uint8_t) { check_tree(board, depth - 1, tally); });
}

const FilterCase filter_cases[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3},
    {"middlegame", "r1bq1rk1/pp1nbppp/2p1pn2/3p2B1/2PP4/2NBPN2/PP3PPP/R2QK2R w KQ - 0 8", 2},
    {"pins_and_checks", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2},
    // The side not to move is in check: every move of the mover takes the test.
    {"opponent_in_check", "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", 2},
    {"opponent_in_check_by_pawn", "8/8/8/8/8/3k4/4P3/4K3 w - - 0 1", 2},
    // Several kings: only the lowest counts, and a king move or the capture
    // of a king can change which one that is.
    {"two_kings_of_the_mover", "7k/8/8/8/8/b7/1K6/8 w - - 0 1", 2, "+Kd1"},
    {"two_kings_of_the_opponent", "1k6/8/8/8/8/8/8/R3K2R w KQ - 0 1", 2, "+kh8"},
    {"capture_of_the_lowest_king", "7k/8/8/8/8/8/1R6/4K3 w - - 0 1", 1, "+kb1"},
    {"next_king_attacked_after_a_capture", "1k6/8/8/8/8/8/1Q6/4K3 w - - 0 1", 1, "+kb1"},
    {"lowest_king_passes_to_another", "7k/8/8/8/8/8/1R6/4K3 b - - 0 1", 2, "+kb1 +kc3"},
    // No king on one side, or on either.
    {"no_opponent_king", "k7/8/8/3q4/8/8/2P5/4K2R w K - 0 1", 2, "-ka8"},
    {"no_own_king", "4k3/8/8/3q4/8/8/2P5/K6R w - - 0 1", 2, "-Ka1"},
    {"no_kings", "k7/3p4/8/8/8/8/2P3Q1/K7 w - - 0 1", 2, "-Ka1 -ka8"},
    // Promotions that check along the file they leave, or by a discovery.
    {"promotion_checks_down_the_file", "8/4P3/8/8/8/8/8/4k2K w - - 0 1", 2},
    {"promotion_discovers", "7k/6P1/8/8/8/8/8/B3K3 w - - 0 1", 2},
    {"capture_promotions", "r3k2r/1P4P1/8/8/8/8/8/4K3 w kq - 0 1", 2},
    // En passant: two squares open, along a rank or a diagonal.
    {"en_passant_pinned_on_the_rank", "8/8/8/K2pP2r/8/8/8/7k w - d6 0 1", 1},
    {"en_passant_discovers", "8/8/8/1k1pP2R/8/8/8/4K3 w - d6 0 1", 1},
    {"en_passant_opens_a_diagonal", "8/1k6/8/3pP3/8/5B2/8/4K3 w - d6 0 1", 1},
    {"en_passant_out_of_check", "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", 1},
    // Castling whose rook checks, and double checks.
    {"castling_checks", "5k2/8/8/8/8/8/8/R3K2R w KQ - 0 1", 2},
    {"double_check", "4k3/8/8/8/8/Q4n2/8/2B1K2r w - - 0 1", 2},
    {"nine_queens", "1k6/4q3/6Q1/q4q2/7q/Q7/1K2Q1q1/Q7 b - - 0 1", 1},
};

class CheckFilterAgrees : public testing::TestWithParam<FilterCase> {};

TEST_P(CheckFilterAgrees, WithTheFullTestsOnEveryMove) {
    const FilterCase& c = GetParam();
    T_Bitboard board = case_board(c);
    const T_Bitboard root = board;
    Tally tally;
    check_tree(board, c.depth, tally);
    EXPECT_EQ(tally.fault, "") << c.fen;
    EXPECT_GT(tally.moves, 0) << c.fen;
    EXPECT_TRUE(board == root);
}

INSTANTIATE_TEST_SUITE_P(Positions, CheckFilterAgrees, testing::ValuesIn(filter_cases), CaseName());

// In a quiet opening the filter answers nearly every move itself: a filter
// that sent every move to the full test would be right and useless.
TEST(CheckFilter, AnswersMostMovesOfTheOpeningItself) {
    T_Bitboard board = load_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    Tally tally;
    check_tree(board, 3, tally);
    ASSERT_EQ(tally.fault, "");
    EXPECT_GT(tally.spared_exposure, tally.moves * 9 / 10);
    EXPECT_GT(tally.spared_check, tally.moves * 9 / 10);
}

}  // namespace
