// The transposition table: sizing, the "Hash" option, probes of both
// colours, the depth rule, the two replacement rules with their ages, the
// hash move ordering, and the memory the engine really takes.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "board/move.h"
#include "search/tt.h"
#include "support/case_name.h"
#include "support/child_process.h"
#include "support/fresh_search.h"
#include "support/paths.h"

namespace {

// Two keys with the same index and different locks, and one elsewhere.
constexpr std::uint64_t KEY = 0x1234567800000ABCull;
constexpr std::uint64_t OTHER = 0x8765432100000ABCull;
constexpr std::uint64_t ELSEWHERE = 0x1234567800001ABCull;
// Same index, and a lock that differs from KEY's only in its high four bits
// (so it has KEY's digest).
constexpr std::uint64_t NEAR_KEY = 0x2234567800000ABCull;
// Same index: a lock of 0, which marks a slot as empty, and a lock that is
// not 0 but whose low eight bits (its digest) are.
constexpr std::uint64_t ZERO_LOCK = 0x0000000000000ABCull;
constexpr std::uint64_t LOW_BITS_ZERO = 0x1234560000000ABCull;

constexpr Move move_n(unsigned n) { return make_move_word(KNIGHT, QUIET, n, n + 1, 0); }

class Table : public FreshSearch {
protected:
    void SetUp() override {
        FreshSearch::SetUp();
        hash_age = 1;
    }

    // Stores `move` (entry 1 of a two-move list) with the given remaining
    // depth, from ply 2.
    static void store(std::uint64_t key, Move move, std::int32_t score, ScoreFlag flag, int remaining) {
        T_move_list list{};
        list.moves[0] = move_n(60);
        list.moves[1] = move;
        list.move_count = 2;
        hash_store(1, key, list, score, flag, 2, std::uint8_t(2 + remaining));
    }
    static const T_hash_entry& entry(std::uint64_t key) { return hash_table[key & hash_mask]; }
};

TEST(HashEntry, PacksIntoTwentyFourBytes) {
    static_assert(sizeof(T_hash_entry) == 24);
    EXPECT_EQ(sizeof(T_hash_entry), 24u);
}

// Every entry of a table keeps what was stored in it, its digests with it:
// a store into one entry never reaches another's.
TEST_F(Table, EveryEntryKeepsItsOwnSlots) {
    for (const unsigned mb : {1u, 2u}) {
        create_hash_table(std::uint16_t(mb));
        const std::uint64_t n = hash_mask + 1;
        const auto key_of = [](std::uint64_t i) { return (i * 0x9E3779B1ull + 1) << 32 | i; };
        const auto score_of = [](std::uint64_t i) { return std::int32_t(i % 2000) - 1000; };
        for (std::uint64_t i = 0; i < n; ++i)
            store(key_of(i), move_n(unsigned(i % 60)), score_of(i), FLAG_INSIDE, int(i % 7));
        for (std::uint64_t i = 0; i < n; ++i) {
            const std::uint64_t key = key_of(i);
            const std::int32_t s = score_of(i);
            ASSERT_EQ(hash_move_of(key), move_n(unsigned(i % 60))) << mb << " MB, entry " << i;
            ASSERT_EQ(hash_probe<Colour::white>(key, 0, std::uint8_t(i % 7), s + 1, s + 2), s)
                << mb << " MB, entry " << i;
            ASSERT_EQ(int(entry(key).move_depth), int(i % 7)) << mb << " MB, entry " << i;
        }
    }
}

// ---------------------------------------------------------------------------

struct SizeCase {
    unsigned megabytes;
    int log2_entries;
};

// The case by name in test listings.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.megabytes << " MB"; }

const SizeCase size_cases[] = {
    {1, 15}, {2, 16}, {3, 17}, {4, 17}, {6, 18}, {16, 19}, {64, 21}, {128, 22}, {1024, 25},
    {0, 15},      // at least one megabyte
    {5000, 25},   // at most 1024
    {65535, 25},
    {12, 19},     // 12 MB hold 524288 entries of 24 bytes exactly
    {11, 18},
};

class TableSize : public testing::TestWithParam<SizeCase> {};

TEST_P(TableSize, LargestPowerOfTwoThatFits) {
    EXPECT_EQ(hash_entries_for(std::uint16_t(GetParam().megabytes)), 1ull << GetParam().log2_entries);
}

INSTANTIATE_TEST_SUITE_P(Megabytes, TableSize, testing::ValuesIn(size_cases),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                             return "MB" + std::to_string(info.param.megabytes);
                         });

TEST_F(Table, CreateSetsMask) {
    for (const unsigned mb : {3u, 16u, 1u}) {
        create_hash_table(std::uint16_t(mb));
        EXPECT_EQ(hash_mask + 1, hash_entries_for(std::uint16_t(mb))) << mb;
    }
}

// ---------------------------------------------------------------------------

struct OptionCase {
    const char* name;
    const char* line;
    unsigned megabytes;   // what the line asks for; 0 changes nothing
    int log2_entries;     // the table it gives, when it asks for one
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.line; }

const OptionCase option_cases[] = {
    {"Value64", "setoption name Hash value 64", 64, 21},
    {"ValueZero", "setoption name Hash value 0", 0, 0},
    {"Value65536WrapsToZero", "setoption name Hash value 65536", 0, 0},
    {"Value65537WrapsToOne", "setoption name Hash value 65537", 1, 15},
    {"Value5000", "setoption name Hash value 5000", 5000, 25},
    {"MinusOne", "setoption name Hash value -1", 65535, 25},
    {"OtherOption", "setoption name Threads value 4", 0, 0},
    {"LowerCaseName", "setoption name hash value 64", 0, 0},
    {"NoBlankAfterValue", "setoption name Hash value", 0, 0},
    {"AnyWordsBefore", "setoption name Big Hash value 16", 16, 19},
    {"LeadingBlanks", "setoption name Hash value   32", 32, 20},
    {"Plus", "setoption name Hash value +8", 8, 18},
    {"TrailingLetters", "setoption name Hash value 12MB", 12, 19},
    {"NoDigits", "setoption name Hash value lots", 0, 0},
    {"FirstOccurrence", "setoption name Hash value 2 Hash value 64", 2, 16},
    {"Value131073", "setoption name Hash value 131073", 1, 15},
};

class HashOption : public testing::TestWithParam<OptionCase> {};

TEST_P(HashOption, SizeFromLine) {
    const OptionCase& c = GetParam();
    const std::uint16_t mb = parse_hash_option(c.line);
    EXPECT_EQ(unsigned(mb), c.megabytes) << c.line;
    if (mb) {
        EXPECT_EQ(hash_entries_for(mb), 1ull << c.log2_entries) << c.line;
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, HashOption, testing::ValuesIn(option_cases), CaseName());

// ---------------------------------------------------------------------------
// Probes with the window alpha 10, beta 20: a cut-off score on the beta side
// for White (alpha side for Black), any other score only beyond the window
// on the other side, never as an exact score inside it.

struct ProbeCase {
    const char* name;
    bool white;
    ScoreFlag flag;
    std::int32_t stored;
    std::int32_t expected;
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

const ProbeCase probe_cases[] = {
    {"WhiteCutAtBeta", true, FLAG_CUT, 20, 20},
    {"WhiteCutAboveBeta", true, FLAG_CUT, 25, 25},
    {"WhiteCutBelowBeta", true, FLAG_CUT, 19, no_score},
    {"WhiteCutBelowAlpha", true, FLAG_CUT, 5, no_score},
    {"WhiteInsideBelowAlpha", true, FLAG_INSIDE, 9, 9},
    {"WhiteInsideAtAlpha", true, FLAG_INSIDE, 10, no_score},
    {"WhiteInsideInWindow", true, FLAG_INSIDE, 15, no_score},
    {"WhiteInsideAboveBeta", true, FLAG_INSIDE, 30, no_score},
    {"WhiteFailedBelowAlpha", true, FLAG_FAILED, 9, 9},
    {"WhiteFailedAtAlpha", true, FLAG_FAILED, 10, no_score},
    {"BlackCutAtAlpha", false, FLAG_CUT, 10, 10},
    {"BlackCutBelowAlpha", false, FLAG_CUT, 5, 5},
    {"BlackCutAboveAlpha", false, FLAG_CUT, 11, no_score},
    {"BlackCutAboveBeta", false, FLAG_CUT, 25, no_score},
    {"BlackInsideAboveBeta", false, FLAG_INSIDE, 21, 21},
    {"BlackInsideAtBeta", false, FLAG_INSIDE, 20, no_score},
    {"BlackInsideInWindow", false, FLAG_INSIDE, 15, no_score},
    {"BlackInsideBelowAlpha", false, FLAG_INSIDE, 5, no_score},
    {"BlackFailedAboveBeta", false, FLAG_FAILED, 21, 21},
    {"BlackFailedAtBeta", false, FLAG_FAILED, 20, no_score},
};

class Probe : public Table, public testing::WithParamInterface<ProbeCase> {};

std::int32_t probe(bool white, std::uint64_t key, int ply, int depth_limit, std::int32_t alpha, std::int32_t beta) {
    return white ? hash_probe<Colour::white>(key, std::uint8_t(ply), std::uint8_t(depth_limit), alpha, beta)
                 : hash_probe<Colour::black>(key, std::uint8_t(ply), std::uint8_t(depth_limit), alpha, beta);
}

TEST_P(Probe, FlagRule) {
    const ProbeCase& c = GetParam();
    store(KEY, move_n(1), c.stored, c.flag, 4);
    EXPECT_EQ(probe(c.white, KEY, 1, 5, 10, 20), c.expected);
    // Another position at the same index never answers.
    EXPECT_EQ(probe(c.white, OTHER, 1, 5, 10, 20), no_score);
    EXPECT_EQ(probe(c.white, ELSEWHERE, 1, 5, 10, 20), no_score);
    EXPECT_EQ(probe(c.white, NEAR_KEY, 1, 5, 10, 20), no_score);
    EXPECT_EQ(hash_move_of(NEAR_KEY), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, Probe, testing::ValuesIn(probe_cases), CaseName());

// A score stored at remaining depth 3 answers a probe that needs 3 or less.
TEST_F(Table, DepthRule) {
    store(KEY, move_n(1), 50, FLAG_CUT, 3);
    EXPECT_EQ(int(entry(KEY).score_depth), 3);
    struct At {
        int ply, depth_limit;
        std::int32_t expected;
    };
    const At probes[] = {
        {0, 3, 50}, {4, 7, 50},     // 3
        {1, 3, 50}, {0, 0, 50},     // 2, 0
        {5, 3, 50},                 // -2: compared as a signed number
        {0, 4, no_score}, {3, 7, no_score}, {0, 200, no_score},  // 4, 4, 200
    };
    for (const At& p : probes) {
        EXPECT_EQ(probe(true, KEY, p.ply, p.depth_limit, 0, 10), p.expected) << p.ply << " " << p.depth_limit;
        EXPECT_EQ(probe(false, KEY, p.ply, p.depth_limit, 60, 70), p.expected) << p.ply << " " << p.depth_limit;
    }
}

// ---------------------------------------------------------------------------
// Replacement: a first store, then a second one at the same index.

struct StoreAt {
    std::uint64_t key;
    int remaining;
    std::uint8_t age;
};

struct ReplaceCase {
    const char* name;
    StoreAt first, second;
    bool move_replaced, score_replaced;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

const ReplaceCase replace_cases[] = {
    // Move slot: the current search and deeper (or equal) results win.
    {"SameSearchOtherShallower", {KEY, 4, 5}, {OTHER, 3, 5}, false, false},
    {"SameSearchOtherEqualDepth", {KEY, 4, 5}, {OTHER, 4, 5}, true, true},
    {"SameSearchOtherDeeper", {KEY, 4, 5}, {OTHER, 6, 5}, true, true},
    {"SameSearchSamePositionShallower", {KEY, 4, 5}, {KEY, 3, 5}, false, false},
    {"PreviousSearchOtherShallower", {KEY, 4, 4}, {OTHER, 1, 5}, true, false},
    {"TwoSearchesOldOtherShallower", {KEY, 4, 3}, {OTHER, 1, 5}, true, true},
    {"ManySearchesOldOtherShallower", {KEY, 9, 1}, {OTHER, 0, 200}, true, true},
    // The score slot keeps its own position's deeper score however old.
    {"TwoSearchesOldSamePositionShallower", {KEY, 4, 3}, {KEY, 1, 5}, true, false},
    // After the age wraps from 251 to 1 no score slot counts as old.
    {"WrapFrom251", {KEY, 4, 251}, {OTHER, 1, 1}, true, false},
    {"WrapFrom250", {KEY, 4, 250}, {OTHER, 1, 1}, true, false},
    {"WrapFrom249To2", {KEY, 4, 249}, {OTHER, 1, 2}, true, false},
    {"WrapThenClimbPast", {KEY, 4, 1}, {OTHER, 1, 3}, true, true},
    {"WrapThenOneSearch", {KEY, 4, 1}, {OTHER, 1, 2}, true, false},
    {"WrapDeeperStillReplaces", {KEY, 4, 251}, {OTHER, 4, 1}, true, true},
    // A slot of lock 0 counts as empty; one whose lock only ends in eight
    // zero bits (a digest of 0) does not.
    {"LockZeroCountsAsEmpty", {ZERO_LOCK, 4, 5}, {OTHER, 3, 5}, true, true},
    {"LockEndingInZeroBitsIsNotEmpty", {LOW_BITS_ZERO, 4, 5}, {OTHER, 3, 5}, false, false},
    // Locks alike in their low bits (the same digest) are still other
    // positions.
    {"SameSearchNearKeyShallower", {KEY, 4, 5}, {NEAR_KEY, 3, 5}, false, false},
    {"TwoSearchesOldNearKeyShallower", {KEY, 4, 3}, {NEAR_KEY, 1, 5}, true, true},
};

class Replacement : public Table, public testing::WithParamInterface<ReplaceCase> {};

TEST_P(Replacement, BothSlotsFollowTheirRules) {
    const ReplaceCase& c = GetParam();
    hash_age = c.first.age;
    store(c.first.key, move_n(1), 111, FLAG_INSIDE, c.first.remaining);
    hash_age = c.second.age;
    store(c.second.key, move_n(2), 222, FLAG_CUT, c.second.remaining);

    const T_hash_entry& e = entry(KEY);
    const StoreAt& m = c.move_replaced ? c.second : c.first;
    EXPECT_EQ(e.move_lock, std::uint32_t(m.key >> 32));
    EXPECT_EQ(e.hash_move, c.move_replaced ? move_n(2) : move_n(1));
    EXPECT_EQ(int(e.move_depth), m.remaining);
    EXPECT_EQ(int(e.move_age), int(m.age));

    const StoreAt& s = c.score_replaced ? c.second : c.first;
    EXPECT_EQ(e.score_lock, std::uint32_t(s.key >> 32));
    EXPECT_EQ(e.hash_score, c.score_replaced ? 222 : 111);
    EXPECT_EQ(int(e.score_flag), c.score_replaced ? FLAG_CUT : FLAG_INSIDE);
    EXPECT_EQ(int(e.score_depth), s.remaining);
    EXPECT_EQ(int(e.score_age), int(s.age));

    // The probe and the table-move read answer for each slot's own position
    // only, also when the two slots hold different positions.
    const std::int32_t answer = c.score_replaced ? probe(true, s.key, 0, s.remaining, -400, -300)
                                                 : probe(true, s.key, 0, s.remaining, 300, 400);
    EXPECT_EQ(answer, c.score_replaced ? 222 : 111);
    EXPECT_EQ(hash_move_of(m.key), c.move_replaced ? move_n(2) : move_n(1));
    if (c.first.key != c.second.key) {
        const std::uint64_t not_scored = s.key == KEY ? OTHER : KEY, not_moved = m.key == KEY ? OTHER : KEY;
        EXPECT_EQ(probe(true, not_scored, 0, 0, -400, -300), no_score);
        EXPECT_EQ(probe(true, not_scored, 0, 0, 300, 400), no_score);
        EXPECT_EQ(hash_move_of(not_moved), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Replacement, testing::ValuesIn(replace_cases), CaseName());

// ---------------------------------------------------------------------------

T_move_list numbered_list(unsigned count) {
    T_move_list list{};
    for (unsigned i = 0; i < count; ++i) {
        list.moves[i] = move_n(i);
        list.sort_values[i] = std::int32_t(100 + i);
    }
    list.move_count = std::uint8_t(count);
    list.capture_count = 3;
    return list;
}

std::vector<unsigned> order_of(const T_move_list& list) {
    std::vector<unsigned> order;
    for (unsigned i = 0; i < list.move_count; ++i) {
        order.push_back(move_from(list.moves[i]));
        EXPECT_EQ(list.sort_values[i], std::int32_t(100 + move_from(list.moves[i])))
            << "sort value parted from its move at index " << i;
    }
    return order;
}

TEST_F(Table, HashMoveComesFirstWithItsSortValue) {
    store(KEY, move_n(5), 0, FLAG_INSIDE, 2);
    T_move_list list = numbered_list(9);
    order_hash_move(list, KEY);
    EXPECT_EQ(order_of(list), (std::vector<unsigned>{5, 0, 1, 2, 3, 4, 6, 7, 8}));
    EXPECT_EQ(int(list.capture_count), 3);
    EXPECT_EQ(int(list.move_count), 9);
}

TEST_F(Table, HashMoveOrderingLeavesListWhenNothingApplies) {
    const std::vector<unsigned> unchanged{0, 1, 2, 3, 4, 5};
    store(KEY, move_n(3), 0, FLAG_INSIDE, 2);

    T_move_list list = numbered_list(6);
    order_hash_move(list, OTHER);  // the move slot belongs to another position
    EXPECT_EQ(order_of(list), unchanged);

    store(ELSEWHERE, move_n(40), 0, FLAG_INSIDE, 2);
    order_hash_move(list, ELSEWHERE);  // a move the list does not hold
    EXPECT_EQ(order_of(list), unchanged);

    T_move_list longer = numbered_list(7);
    longer.move_count = 6;
    store(ELSEWHERE, move_n(6), 0, FLAG_INSIDE, 2);
    order_hash_move(longer, ELSEWHERE);  // only entries below move_count count
    EXPECT_EQ(order_of(longer), unchanged);
    EXPECT_EQ(longer.moves[6], move_n(6));

    store(ELSEWHERE, move_n(0), 0, FLAG_INSIDE, 2);
    order_hash_move(list, ELSEWHERE);  // already first
    EXPECT_EQ(order_of(list), unchanged);
}

TEST_F(Table, ClearForgetsEveryPosition) {
    store(KEY, move_n(4), 500, FLAG_CUT, 5);
    store(ELSEWHERE, move_n(2), -500, FLAG_FAILED, 5);
    clear_hash_table();
    for (const std::uint64_t key : {KEY, ELSEWHERE}) {
        EXPECT_EQ(hash_probe<Colour::white>(key, 0, 1, -SCORE_BOUND, SCORE_BOUND), no_score);
        EXPECT_EQ(hash_probe<Colour::white>(key, 0, 1, SCORE_BOUND, -SCORE_BOUND), no_score);
        EXPECT_EQ(hash_probe<Colour::black>(key, 0, 1, -SCORE_BOUND, SCORE_BOUND), no_score);
        EXPECT_EQ(hash_probe<Colour::black>(key, 0, 1, SCORE_BOUND, -SCORE_BOUND), no_score);
        T_move_list list = numbered_list(6);
        order_hash_move(list, key);
        EXPECT_EQ(order_of(list), (std::vector<unsigned>{0, 1, 2, 3, 4, 5}));
    }
    // An emptied slot is taken by the next store whatever its old depth.
    hash_age = 1;
    store(OTHER, move_n(3), 7, FLAG_INSIDE, 0);
    EXPECT_EQ(entry(OTHER).hash_move, move_n(3));
    EXPECT_EQ(entry(OTHER).hash_score, 7);
}

// ---------------------------------------------------------------------------
// The engine takes 2^21 entries of 24 bytes (48 MB) for "Hash value 64",
// and gives them back when "uci" makes the 1 MB table again.

long status_kilobytes(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

TEST(TableMemory, Hash64TakesAbout48Megabytes) {
    if (sanitized_build()) GTEST_SKIP() << "the sanitizers change the process's memory";
    ChildProcess engine(engine_binary);
    bool found = false;
    engine.send("uci\n");
    engine.read_until("uciok", 20, &found);
    ASSERT_TRUE(found);
    engine.send("isready\n");
    engine.read_until("readyok", 20, &found);
    ASSERT_TRUE(found);
    const long before = status_kilobytes(engine.pid(), "VmHWM");
    EXPECT_LT(before, 20 * 1024) << "kB with the 1 MB table";

    engine.send("setoption name Hash value 64\nisready\n");
    engine.read_until("readyok", 20, &found);
    ASSERT_TRUE(found);
    const long peak = status_kilobytes(engine.pid(), "VmHWM");
    EXPECT_GE(peak, 45 * 1024) << "kB";
    EXPECT_LE(peak, 60 * 1024) << "kB";

    engine.send("uci\nisready\n");
    engine.read_until("readyok", 20, &found);
    ASSERT_TRUE(found);
    EXPECT_LT(status_kilobytes(engine.pid(), "VmRSS"), 20 * 1024) << "kB after \"uci\" brought back 1 MB";
    engine.close_input();
    EXPECT_EQ(engine.wait_exit(20), 0);
}

// A table that cannot be allocated ends the process with the message
// "no memory" in Russian (Windows-1251 bytes) and status 1. The address
// space is capped so that 1024 MB cannot be had.
TEST(TableMemory, FailedAllocationEndsWithTheMessage) {
    if (sanitized_build()) GTEST_SKIP() << "the sanitizers need more address space than the cap allows";
    ChildProcess engine("/bin/sh", {"-c", std::string("ulimit -v 262144; exec ") + engine_binary});
    engine.send("uci\nsetoption name Hash value 1024\nisready\n");
    const std::string out = engine.read_all(60);
    const std::string no_memory = "\xEF\xE0\xEC\xFF\xF2\xE8 \xED\xE5\xF2 \n";
    ASSERT_GE(out.size(), no_memory.size()) << out;
    EXPECT_EQ(out.substr(out.size() - no_memory.size()), no_memory);
    EXPECT_EQ(out.find("readyok"), std::string::npos);
    EXPECT_EQ(engine.wait_exit(20), 1);
}

}  // namespace
