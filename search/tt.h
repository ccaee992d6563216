// The transposition table.
//
// One heap array of 24-byte entries addressed by the low bits of the key
// (index = key AND hash_mask); no buckets. Each entry holds two independent
// slots, each verified by the high 32 bits of the key that wrote it:
//  - the move slot, replaced when empty, written in an earlier search, or
//    stored again at the same or a greater remaining depth;
//  - the score slot, replaced when empty, at the same or a greater depth, or
//    when it belongs to another position and is at least two searches old.
// Scores are stored as the search returned them, from White's point of view.
//
// Beside the entries, two bytes an entry hold the low eight bits of each
// slot's lock (the move slot's first): nearly every probe meets another
// position's slot, and its byte, in a table a twelfth of the size, tells it
// so without waiting for the entry itself, 255 times in 256.
#pragma once

#include <cstdint>

#include "board/colour.h"
#include "board/move.h"
#include "search/score.h"
#include "search/window.h"

// What a stored score says about the node that stored it.
enum ScoreFlag : std::uint8_t {
    FLAG_INSIDE = 1,  // inside the node's window: the node improved its bound
    FLAG_CUT = 2,     // it caused a cut-off
    FLAG_FAILED = 3,  // no move reached the node's window
};

struct T_hash_entry {
    std::uint32_t move_lock;
    std::uint32_t hash_move;
    std::uint8_t move_depth;
    std::uint8_t move_age;
    std::uint32_t score_lock;
    std::int32_t hash_score;
    std::uint8_t score_flag;  // a ScoreFlag
    std::uint8_t score_depth;
    std::uint8_t score_age;
};
static_assert(sizeof(T_hash_entry) == 24, "the sizing rule counts 24 bytes an entry");

extern T_hash_entry* hash_table;
extern std::uint8_t* hash_digests;
extern std::uint64_t hash_mask;
extern std::uint8_t hash_age;

void create_hash_table(std::uint16_t megabytes);
void resize_hash_table(std::uint16_t megabytes);
void clear_hash_table();
void release_hash_table();
// The number of megabytes a "setoption " line asks for; 0 for none.
std::uint16_t parse_hash_option(const char* line);
// The entry count that a size in megabytes gives.
std::uint64_t hash_entries_for(std::uint16_t megabytes);

// The eight bits of a lock that its slot's digest byte holds.
inline unsigned lock_digest(std::uint32_t lock) { return lock & 255u; }

// Writes the move slot of entry `index`, keeping its digest.
inline void set_move_slot(std::uint64_t index, std::uint32_t lock, Move move, std::uint8_t depth, std::uint8_t age) {
    T_hash_entry& e = hash_table[index];
    e.move_lock = lock;
    e.hash_move = move;
    e.move_depth = depth;
    e.move_age = age;
    hash_digests[2 * index] = std::uint8_t(lock_digest(lock));
}

INLINE_IN_32BIT_BUILD void hash_store(std::uint8_t i, std::uint64_t key, const T_move_list& list, std::int32_t score,
                       ScoreFlag flag, std::uint8_t ply, std::uint8_t depth_limit) {
    const std::uint64_t index = key & hash_mask;
    T_hash_entry& e = hash_table[index];
    const std::uint32_t lock = std::uint32_t(key >> 32);
    const std::uint8_t d = std::uint8_t(depth_limit - ply);
    if (e.move_lock == 0 || e.move_age != hash_age || d >= e.move_depth)
        set_move_slot(index, lock, list.moves[i], d, hash_age);
    if (e.score_lock == 0 || (e.score_lock != lock && int(e.score_age) + 1 < int(hash_age)) || d >= e.score_depth) {
        e.score_lock = lock;
        e.hash_score = score;
        e.score_flag = flag;
        e.score_depth = d;
        e.score_age = hash_age;
        hash_digests[2 * index + 1] = std::uint8_t(lock_digest(lock));
    }
}

// Starts loading the digest bytes and the entry of a key that will be probed
// soon (the entry for the store at the end of the node, if not before).
// A 24-byte entry can span two cache lines (a quarter of them do), so both
// of its ends are fetched. Always inlined, and so must be any function
// around it: a call to a function that only prefetches counts as one
// without effect and is dropped.
[[gnu::always_inline]] inline void hash_prefetch(std::uint64_t key) {
    const T_hash_entry* e = &hash_table[key & hash_mask];
    __builtin_prefetch(&hash_digests[2 * (key & hash_mask)]);
    __builtin_prefetch(e);
    __builtin_prefetch(reinterpret_cast<const char*>(e) + sizeof(T_hash_entry) - 1);
}

// A score with which the node of the side to move returns at once, or
// no_score: a cut-off score that reaches the node's cut bound, or a bound
// strictly short of the bound the node improves.
template <Colour C>
inline std::int32_t hash_probe(std::uint64_t key, std::uint8_t ply, std::uint8_t depth_limit, std::int32_t alpha,
                               std::int32_t beta) {
    using W = Window<C>;
    const std::uint64_t index = key & hash_mask;
    if (hash_digests[2 * index + 1] != lock_digest(std::uint32_t(key >> 32))) return no_score;
    const T_hash_entry& e = hash_table[index];
    if (e.score_lock != std::uint32_t(key >> 32)) return no_score;
    if (int(e.score_depth) < int(depth_limit) - int(ply)) return no_score;
    if (e.score_flag == FLAG_CUT) return W::reaches(e.hash_score, W::cut(alpha, beta)) ? e.hash_score : no_score;
    return W::beyond(W::improving(alpha, beta), e.hash_score) ? e.hash_score : no_score;
}

// The table's move for this key, or 0 when its entry holds another position's.
inline Move hash_move_of(std::uint64_t key) {
    const std::uint64_t index = key & hash_mask;
    if (hash_digests[2 * index] != lock_digest(std::uint32_t(key >> 32))) return 0;
    const T_hash_entry& e = hash_table[index];
    return e.move_lock == std::uint32_t(key >> 32) ? e.hash_move : 0;
}

// Brings the table's move for this key, if the list holds it, to index 0.
inline void order_hash_move(T_move_list& list, std::uint64_t key) {
    if (const Move m = hash_move_of(key)) bring_move_first(list, m);
}
