// Killers and their place in a move list, the current line, and the
// principal variation handed from node to node.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "board/move.h"
#include "search/ordering.h"
#include "search/pv.h"
#include "search/state.h"
#include "support/case_name.h"
#include "support/fresh_search.h"

namespace {

// Named test moves: the from-square tells them apart.
enum Id : unsigned { C0 = 1, C1, Q0, Q1, Q2, K1, K2, A, B };

// The id doubles as the from-square, so a move can be traced back to its name. C1, for example, is
// a knight capture from square 2 to square 22, and Q0 a quiet move from 3 to 23.
constexpr Move word(Id id) { return make_move_word(KNIGHT, id <= C1 ? CAPTURE : QUIET, id, id + 20, 0); }

// Indexed by the from-square, so the table must keep the order of Id, with a filler at 0 because
// the ids begin at 1. A from-square beyond the table also gives "?".
const char* name_of(Move m) {
    static const char* const names[] = {"?", "C0", "C1", "Q0", "Q1", "Q2", "K1", "K2", "A", "B"};
    const unsigned from = move_from(m);
    return from < std::size(names) ? names[from] : "?";
}

T_move_list list_of(const std::vector<Id>& ids) {
    T_move_list list{};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        list.moves[i] = word(ids[i]);
        // The value is derived from the move itself (Q0, id 3, gets 3000), which lets names() tell
        // later whether move and value are still paired.
        list.sort_values[i] = std::int32_t(1000 * ids[i]);
    }
    list.move_count = std::uint8_t(ids.size());
    return list;
}

// The list's moves by name, checking that each kept its sort value.
std::string names(const T_move_list& list) {
    std::string text;
    for (unsigned i = 0; i < list.move_count; ++i) {
        const Move m = list.moves[i];
        if (!text.empty()) text += ' ';
        text += name_of(m);
        // A reordering that shifts the moves but not their values leaves this mark in the text, so
        // a plain string comparison covers both arrays.
        if (list.sort_values[i] != std::int32_t(1000 * move_from(m))) text += "(wrong value)";
    }
    return text;
}

class SearchMemories : public FreshSearch {};

// ---------------------------------------------------------------------------

struct KillerUpdateCase {
    const char* name;
    std::vector<Id> cutoffs;  // moves that caused cut-offs at ply 7, in order
    // Expected slots afterwards, the newest killer first; 0 stands for an empty slot.
    Move killer_1, killer_2;
};

// The case by name in test listings.
void PrintTo(const KillerUpdateCase& c, std::ostream* os) { *os << c.name; }

// In FirstReturns, A fills slot 1, B pushes it to slot 2, and A's return swaps the two. In
// NewestRepeated the second B must change nothing: shifting again would put B in both slots and
// lose A.
const KillerUpdateCase killer_update_cases[] = {
    {"One", {A}, word(A), 0},
    {"SameTwice", {A, A}, word(A), 0},
    {"TwoMoves", {A, B}, word(B), word(A)},
    {"FirstReturns", {A, B, A}, word(A), word(B)},
    {"NewestRepeated", {A, B, B}, word(B), word(A)},
    {"ThirdPushesOutOldest", {A, B, K1}, word(K1), word(B)},
};

// The fixture already brings in the gtest base class, so the parameter comes through
// WithParamInterface; TestWithParam would add a second Test base.
class KillerUpdate : public SearchMemories, public testing::WithParamInterface<KillerUpdateCase> {};

TEST_P(KillerUpdate, NewestFirstNeverTwice) {
    const KillerUpdateCase& c = GetParam();
    const T_move_list list = list_of({A, B, K1});
    // update_killers takes an index into the list, not a move. Any id other than A or B maps to
    // index 2, so a case using a further id needs both the list and this mapping extended.
    for (const Id id : c.cutoffs) update_killers(std::uint8_t(id == A ? 0 : id == B ? 1 : 2), list, 7);
    EXPECT_EQ(search_state.killer_1[7], c.killer_1);
    EXPECT_EQ(search_state.killer_2[7], c.killer_2);
    // Other plies keep their own killers.
    EXPECT_EQ(search_state.killer_1[6], 0u);
    EXPECT_EQ(search_state.killer_1[8], 0u);
    EXPECT_EQ(search_state.killer_2[8], 0u);
}

INSTANTIATE_TEST_SUITE_P(Sequences, KillerUpdate, testing::ValuesIn(killer_update_cases), CaseName());

TEST_F(SearchMemories, ClearKillersEmptiesEveryPly) {
    const T_move_list list = list_of({A, B});
    // Two different moves per ply fill both slots, so the zeros checked below can only come from
    // clear_killers.
    for (std::uint8_t p = 0; p <= 100; ++p) {
        update_killers(0, list, p);
        update_killers(1, list, p);
    }
    clear_killers();
    for (int p = 0; p <= 100; ++p) {
        EXPECT_EQ(search_state.killer_1[p], 0u) << p;
        EXPECT_EQ(search_state.killer_2[p], 0u) << p;
    }
}

// ---------------------------------------------------------------------------

struct KillerOrderCase {
    const char* name;
    std::vector<Id> list;
    bool killer_1_set, killer_2_set;  // K1 and K2 are the killers of the ply
    // Index where the first killer belongs; the second belongs at start + 1, whether or not the
    // first was found.
    std::uint8_t start;
    const char* result;
};

void PrintTo(const KillerOrderCase& c, std::ostream* os) { *os << c.name; }

// A killer only moves towards the front; one already at or before its target stays. In
// StartZeroBothBehind, K1 goes from index 4 to 0, giving K1 Q0 Q1 K2 Q2, then K2 goes from 3 to 1,
// and the moves passed over keep their order.
const KillerOrderCase killer_order_cases[] = {
    {"BothAfterBestCapture", {C0, C1, Q0, K1, Q1, K2}, true, true, 1, "C0 K1 K2 C1 Q0 Q1"},
    {"FirstAbsentSecondStillToStartPlusOne", {C0, C1, Q0, Q1, K2}, true, true, 1, "C0 C1 K2 Q0 Q1"},
    {"StartZeroFirstAlreadyThere", {K1, Q0, Q1, K2}, true, true, 0, "K1 K2 Q0 Q1"},
    {"StartZeroBothBehind", {Q0, Q1, K2, Q2, K1}, true, true, 0, "K1 K2 Q0 Q1 Q2"},
    {"FirstBeforeStartStays", {K1, C0, Q0, K2}, true, true, 1, "K1 C0 K2 Q0"},
    {"SecondBeforeTargetStays", {K2, C0, Q0, K1}, true, true, 1, "K2 K1 C0 Q0"},
    {"SecondAtStartWithoutFirstStays", {K2, Q0, Q1}, true, true, 0, "K2 Q0 Q1"},
    {"SecondAlreadyInPlace", {C0, K1, K2, Q0}, true, true, 1, "C0 K1 K2 Q0"},
    {"OnlySecondKiller", {Q0, Q1, Q2, K2}, false, true, 0, "Q0 K2 Q1 Q2"},
    {"NoKillers", {C0, C1, Q0, K1, Q1, K2}, false, false, 1, "C0 C1 Q0 K1 Q1 K2"},
};

class KillerOrder : public SearchMemories, public testing::WithParamInterface<KillerOrderCase> {};

TEST_P(KillerOrder, KillersMoveToStartWithTheirValues) {
    const KillerOrderCase& c = GetParam();
    search_state.killer_1[4] = c.killer_1_set ? word(K1) : 0;
    search_state.killer_2[4] = c.killer_2_set ? word(K2) : 0;
    T_move_list list = list_of(c.list);
    // A fixed marker, not a count of the captures in the case; it only shows that ordering leaves
    // the field alone.
    list.capture_count = 2;
    order_killers(list, 4, c.start);
    EXPECT_EQ(names(list), c.result);
    EXPECT_EQ(int(list.move_count), int(c.list.size()));
    EXPECT_EQ(int(list.capture_count), 2);
}

INSTANTIATE_TEST_SUITE_P(Lists, KillerOrder, testing::ValuesIn(killer_order_cases), CaseName());

// A killer that stands past the end of the list is not brought in.
TEST_F(SearchMemories, KillersPastMoveCountStayOut) {
    search_state.killer_1[2] = word(K1);
    search_state.killer_2[2] = word(K2);
    T_move_list list = list_of({Q0, Q1, K1, K2});
    // K1 and K2 remain in the array at indexes 2 and 3, where a scan that ignored the count would
    // find them.
    list.move_count = 2;
    order_killers(list, 2, 0);
    EXPECT_EQ(names(list), "Q0 Q1");
    // names() stops at move_count, so the slots behind it are checked directly.
    EXPECT_EQ(list.moves[2], word(K1));
    EXPECT_EQ(list.moves[3], word(K2));
}

// The killers of another ply do not apply.
TEST_F(SearchMemories, KillersOfOtherPlyIgnored) {
    search_state.killer_1[3] = word(K1);
    search_state.killer_2[3] = word(K2);
    T_move_list list = list_of({Q0, K2, Q1, K1});
    order_killers(list, 4, 0);
    EXPECT_EQ(names(list), "Q0 K2 Q1 K1");
}

// ---------------------------------------------------------------------------

TEST_F(SearchMemories, RecordLineAtRootIsEmptyWithScore) {
    // Leftovers of an earlier line, so that an empty result proves the length and score were
    // overwritten.
    search_state.p_PV_best_point.pv_moves[0] = word(A);
    search_state.p_PV_best_point.pv_length = 3;
    search_state.p_PV_best_point.score_move = 17;
    record_line(-1000000, 0);
    EXPECT_EQ(int(search_state.p_PV_best_point.pv_length), 0);
    EXPECT_EQ(search_state.p_PV_best_point.score_move, -1000000);
}

TEST_F(SearchMemories, RecordLineCopiesCurrentLineUpToPly) {
    const T_move_list list = list_of({A, B, K1, K2});
    // The arguments are list index, ply and list: K1 is entered at ply 0, A at ply 1 and K2 at ply
    // 2. Recording at ply 3 takes just these three and leaves out B.
    enter_current_line(2, 0, list);
    enter_current_line(0, 1, list);
    enter_current_line(3, 2, list);
    enter_current_line(1, 3, list);  // the move being searched at the node itself
    record_line(250, 3);
    ASSERT_EQ(int(search_state.p_PV_best_point.pv_length), 3);
    EXPECT_EQ(search_state.p_PV_best_point.pv_moves[0], word(K1));
    EXPECT_EQ(search_state.p_PV_best_point.pv_moves[1], word(A));
    EXPECT_EQ(search_state.p_PV_best_point.pv_moves[2], word(K2));
    EXPECT_EQ(search_state.p_PV_best_point.score_move, 250);
}

TEST_F(SearchMemories, TakeThenPublishLeavesLineUnchanged) {
    T_PV published{};
    for (int k = 0; k < 5; ++k) published.pv_moves[k] = word(Id(C0 + k));
    published.pv_length = 5;
    published.score_move = -42;
    search_state.p_PV_best_point = published;

    // take_pv copies the shared record into the caller's own, and publish_pv copies it back.
    T_PV local{};
    take_pv(local);
    EXPECT_EQ(int(local.pv_length), 5);
    EXPECT_EQ(local.score_move, -42);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(local.pv_moves[k], published.pv_moves[k]) << k;

    // A child overwrites the published record; the parent's copy survives
    // and goes back.
    record_line(9, 1);
    publish_pv(local);
    EXPECT_EQ(int(search_state.p_PV_best_point.pv_length), 5);
    EXPECT_EQ(search_state.p_PV_best_point.score_move, -42);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(search_state.p_PV_best_point.pv_moves[k], published.pv_moves[k]) << k;
}

TEST_F(SearchMemories, FullLengthLineRoundTrip) {
    T_PV longest{};
    // The ids cycle through all nine named moves, C0 to B, so no entry is zero and a copy that
    // stopped short would show against the zeroed local record.
    for (int k = 0; k < MAX_PV; ++k) longest.pv_moves[k] = word(Id(C0 + k % 9));
    longest.pv_length = MAX_PV;
    longest.score_move = 3;
    publish_pv(longest);
    T_PV local{};
    take_pv(local);
    EXPECT_EQ(int(local.pv_length), MAX_PV);
    EXPECT_TRUE(std::equal(local.pv_moves, local.pv_moves + MAX_PV, longest.pv_moves));
}

}  // namespace
