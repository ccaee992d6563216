// The node's move picker, which generates quiet moves only when the loop
// reaches them: the validity test of a single quiet move, and the order
// itself, which must be the order of the full list for every table move and
// pair of killers.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "board/make_move.h"
#include "board/movegen.h"
#include "search/ordering.h"
#include "search/state.h"
#include "search/tt.h"
#include "support/board_support.h"
#include "support/case_name.h"
#include "support/fresh_search.h"
#include "uci/report.h"

namespace {

// Positions with castling on both wings, en passant, promotions, pins and
// checks; the walks below visit every position two plies from each.
const char* const roots[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1",
    "4k3/1P6/8/8/8/8/6p1/4K2R b K - 0 1",
};

void walk(const T_Bitboard& board, int depth, std::vector<T_Bitboard>& out) {
    T_Bitboard b = board;
    visit_tree(b, depth, [&](const T_Bitboard& p) { out.push_back(p); });
}

std::vector<Move> quiet_part(const T_Bitboard& board) {
    const T_move_list list = full_list(board);
    return std::vector<Move>(list.moves + list.capture_count, list.moves + list.move_count);
}

bool is_quiet(const T_Bitboard& board, Move m) {
    return white_to_move(board) ? is_quiet_move<Colour::white>(board, m) : is_quiet_move<Colour::black>(board, m);
}

TEST(QuietMoveTest, AcceptsExactlyTheMovesOfTheQuietGenerator) {
    for (const char* fen : roots) {
        std::vector<T_Bitboard> positions;
        walk(load_position(fen), 2, positions);
        // Candidates: every move word any of these positions lists, quiet or
        // not, and the quiet ones with a captured piece or a bit above the
        // piece's field written in.
        std::set<Move> candidates;
        for (const T_Bitboard& b : positions) {
            const T_move_list list = full_list(b);
            for (unsigned i = 0; i < list.move_count; ++i) {
                candidates.insert(list.moves[i]);
                if (i >= list.capture_count) {
                    candidates.insert(list.moves[i] | PAWN);
                    candidates.insert(list.moves[i] | 1u << 27);
                    candidates.insert(list.moves[i] | 1u << 31);
                }
            }
        }
        for (const T_Bitboard& b : positions) {
            const std::vector<Move> quiet = quiet_part(b);
            for (const Move m : candidates) {
                const bool listed = std::find(quiet.begin(), quiet.end(), m) != quiet.end();
                ASSERT_EQ(is_quiet(b, m), listed) << fen << " after a walk, move " << move_text(m);
            }
        }
    }
}

// The order of the full list: every move generated, then the captures
// sorted, the killers and the table move brought forward.
std::vector<Move> full_order(const T_Bitboard& board, std::uint8_t ply, std::uint64_t key) {
    T_move_list list = full_list(board);
    sort_captures(list);
    order_killers(list, ply, (list.capture_count != 0 && list.sort_values[0] >= 0) ? 1 : 0);
    order_hash_move(list, key);
    return std::vector<Move>(list.moves, list.moves + list.move_count);
}

// The order the node search visits: the moves its picker gives, one after
// another. Also checks that the picker's stages only advance, and that it
// ends its list in the last one.
template <Colour C> std::vector<Move> picked_order(const T_Bitboard& board, std::uint8_t ply, std::uint64_t key,
                                                   std::size_t& front) {
    MovePicker<C> picker(board, hash_move_of(key), ply);
    std::vector<Move> order;
    front = picker.list().move_count;
    PickStage stage = picker.stage();
    for (std::uint8_t i; picker.next(board, i);) {
        EXPECT_EQ(unsigned(i), order.size()) << "the picker gives the list's entries in turn";
        EXPECT_GE(int(picker.stage()), int(stage)) << "a stage came back";
        stage = picker.stage();
        order.push_back(picker.list().moves[i]);
    }
    EXPECT_EQ(int(picker.stage()), int(PickStage::Done));
    EXPECT_EQ(std::size_t(picker.list().move_count), order.size());
    std::uint8_t i = 0;
    EXPECT_FALSE(picker.next(board, i)) << "the list stays ended";
    return order;
}

std::vector<Move> deferred_order(const T_Bitboard& board, std::uint8_t ply, std::uint64_t key, std::size_t& front) {
    return white_to_move(board) ? picked_order<Colour::white>(board, ply, key, front)
                                  : picked_order<Colour::black>(board, ply, key, front);
}

class NodeOrder : public FreshSearch {
protected:
    static void set_table_move(std::uint64_t key, Move m) {
        const T_hash_entry& e = hash_table[key & hash_mask];
        set_move_slot(key & hash_mask, m ? std::uint32_t(key >> 32) : 0, m, e.move_depth, e.move_age);
    }
};

// Moves that may stand in for a killer or the table move: none, the first,
// second and last quiet moves, castling, the first two captures, a
// promotion, and moves of another position (one a quiet move that this
// position does not have).
std::vector<Move> stand_ins(const T_Bitboard& board, const std::vector<Move>& foreign) {
    std::vector<Move> m = {0};
    const T_move_list list = full_list(board);
    const unsigned k = list.capture_count, n = list.move_count;
    for (unsigned i : {k, k + 1, n - 1, 0u, 1u})
        if (i < n) m.push_back(list.moves[i]);
    for (unsigned i = 0; i < n; ++i) {
        const unsigned kind = move_kind(list.moves[i]);
        if (kind == CASTLE_QUEEN || kind == CASTLE_KING || kind == PROMOTE_QUEEN) m.push_back(list.moves[i]);
    }
    m.insert(m.end(), foreign.begin(), foreign.end());
    return m;
}

TEST_F(NodeOrder, SameOrderAsTheFullListForAnyKillersAndTableMove) {
    const std::uint8_t ply = 3;
    std::size_t deferred_nodes = 0, nodes = 0;
    for (const char* fen : roots) {
        std::vector<T_Bitboard> positions;
        walk(load_position(fen), 1, positions);
        const T_move_list other = full_list(positions.back());
        ASSERT_GT(other.move_count, other.capture_count);
        const std::vector<Move> foreign = {other.moves[other.capture_count], other.moves[0]};
        for (const T_Bitboard& b : positions) {
            const std::vector<Move> cands = stand_ins(b, foreign);
            for (const Move k1 : cands)
                for (const Move k2 : cands) {
                    if (k1 == k2 && k1) continue;  // the killers of a ply always differ
                    for (const Move h : cands) {
                        search_state.killer_1[ply] = k1;
                        search_state.killer_2[ply] = k2;
                        set_table_move(b.hash_key, h);
                        std::size_t front = 0;
                        const std::vector<Move> expected = full_order(b, ply, b.hash_key);
                        ASSERT_EQ(deferred_order(b, ply, b.hash_key, front), expected)
                            << fen << " killers " << move_text(k1) << " " << move_text(k2) << " table "
                            << move_text(h);
                        ++nodes;
                        if (front < expected.size()) ++deferred_nodes;
                    }
                }
        }
    }
    // Most cases leave quiet moves for later.
    EXPECT_GT(deferred_nodes, nodes / 2);
}

TEST_F(NodeOrder, SecondKillerBehindTheFirstQuietMoveWhenTheFirstIsAbsent) {
    // No captures: the full list keeps its first quiet move in front of the
    // second killer when the first killer is not in it.
    const T_Bitboard b = load_position("4k3/8/8/8/8/8/3P4/4K3 w - - 0 1");
    const std::vector<Move> quiet = quiet_part(b);
    const std::uint8_t ply = 5;
    search_state.killer_1[ply] = make_move_word(KNIGHT, QUIET, B1, B1 + 17, 0);
    search_state.killer_2[ply] = quiet.back();
    set_table_move(b.hash_key, 0);
    std::size_t front = 0;
    const std::vector<Move> order = deferred_order(b, ply, b.hash_key, front);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], quiet.front());
    EXPECT_EQ(order[1], quiet.back());
    EXPECT_EQ(order, full_order(b, ply, b.hash_key));
}


// Which moves stand in the list before the loop asks for any, and which
// step the picker waits for: the quiet moves are generated only when the
// loop reaches them, and behind a leading capture the killers wait too.
// Moves are named by their place in the full list.
enum class Pick { none, first_capture, first_quiet, second_quiet, last_quiet, foreign };

struct PickerStageCase {
    const char* name;
    const char* fen;
    Pick table, killer_1, killer_2;
    PickStage stage;  // before the first move
    int quiet_front;  // quiet moves in the list before the first move; -1: all of them
};

void PrintTo(const PickerStageCase& c, std::ostream* os) { *os << c.name; }

const char* const start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const en_passant_fen = "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1";

const PickerStageCase picker_stage_cases[] = {
    {"QuietFirstKillerAloneInFront", start_fen, Pick::none, Pick::first_quiet, Pick::second_quiet,
     PickStage::SecondKiller, 1},
    {"NoKillersNothingInFront", start_fen, Pick::none, Pick::none, Pick::none, PickStage::QuietMoves, 0},
    {"SecondKillerAloneNeedsTheWholeList", start_fen, Pick::none, Pick::foreign, Pick::second_quiet,
     PickStage::Done, -1},
    {"LeadingCaptureKeepsTheKillersWaiting", en_passant_fen, Pick::none, Pick::first_quiet, Pick::second_quiet,
     PickStage::FirstKiller, 0},
    {"TableMovePlacesTheKillersAtOnce", en_passant_fen, Pick::last_quiet, Pick::first_quiet, Pick::second_quiet,
     PickStage::QuietMoves, 3},
    {"CaptureAsTableMove", en_passant_fen, Pick::first_capture, Pick::first_quiet, Pick::none,
     PickStage::QuietMoves, 1},
};

class PickerStage : public NodeOrder, public testing::WithParamInterface<PickerStageCase> {};

TEST_P(PickerStage, WaitsForTheLoopWhereItCan) {
    const PickerStageCase& c = GetParam();
    const T_Bitboard b = load_position(c.fen);
    const T_move_list full = full_list(b);
    const unsigned k = full.capture_count, n = full.move_count;
    ASSERT_GE(n, k + 2);
    const auto move_of = [&](Pick p) -> Move {
        switch (p) {
        case Pick::none: return 0;
        case Pick::first_capture: return full.moves[0];
        case Pick::first_quiet: return full.moves[k];
        case Pick::second_quiet: return full.moves[k + 1];
        case Pick::last_quiet: return full.moves[n - 1];
        case Pick::foreign: return make_move_word(QUEEN, QUIET, D1, D1 + 24, 0);
        }
        return 0;
    };
    const std::uint8_t ply = 2;
    search_state.killer_1[ply] = move_of(c.killer_1);
    search_state.killer_2[ply] = move_of(c.killer_2);
    set_table_move(b.hash_key, move_of(c.table));

    MovePicker<Colour::white> picker(b, hash_move_of(b.hash_key), ply);
    EXPECT_EQ(int(picker.stage()), int(c.stage));
    EXPECT_EQ(int(picker.list().capture_count), int(k));
    EXPECT_EQ(int(picker.list().move_count), c.quiet_front < 0 ? int(n) : int(k) + c.quiet_front);
    std::uint8_t i = 0;
    ASSERT_TRUE(picker.next(b, i));
    EXPECT_EQ(int(i), 0);
    if (c.stage == PickStage::FirstKiller) {
        // The first killer comes in when the loop goes past the capture.
        EXPECT_EQ(int(picker.stage()), int(PickStage::FirstKiller));
        EXPECT_EQ(int(picker.list().move_count), int(k));
        ASSERT_TRUE(picker.next(b, i));
        EXPECT_EQ(int(picker.stage()), int(PickStage::SecondKiller));
        EXPECT_EQ(int(picker.list().move_count), int(k) + 1);
        EXPECT_EQ(picker.list().moves[1], search_state.killer_1[ply]);
    }
    std::size_t front = 0;
    EXPECT_EQ(deferred_order(b, ply, b.hash_key, front), full_order(b, ply, b.hash_key));
}

INSTANTIATE_TEST_SUITE_P(Cases, PickerStage, testing::ValuesIn(picker_stage_cases), CaseName());

}  // namespace
