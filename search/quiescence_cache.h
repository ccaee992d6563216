// Scores of quiescence searches off the principal variation, by position,
// window and ply.
//
// The contract: such a search is a function of (position, window, ply)
// alone. It reads nothing but the board (no table, killers, histories, node
// counts, limits or clock; the pawn table and the kept minor placement give
// exactly what computing gives) and leaves everything as it found it, and
// the ply matters only through the line bound and the king-capture score.
// So a repeated search can be answered from memory; a search that came to
// read anything else would break the cache. An entry is verified by the
// full key and the occupancy as well as the window and the ply: a hit is
// exact up to a collision of key and occupancy, two positions with the same
// 64-bit key and the same occupied squares being taken for one. The check
// build (eval/cache_check.h) searches again on every hit.
// The node search asks here at its horizon and for razoring, where the key
// of the position is at hand; positions recur there through transpositions
// and through re-searches with the same zero window.
// 2^10 entries of 32 bytes (32 KB) and their digests (1 KB) in the search
// state (search/state.h), emptied with it at the start of every search, so
// that nothing depends on what an earlier search saw. Four times as many answer a few more calls
// but miss the processor's caches more often.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/colour.h"
#include "eval/cache_check.h"
#include "search/quiescence.h"
#include "search/state.h"

// The slots (T_quiescence_entry, search/state.h) are the search state's
// `quiescence_cache`. Beside them, `quiescence_digests` holds one byte a
// slot, a digest of what its entry was written for (key, lower bound and
// ply), so that most misses are told apart in the first-level cache (1 KB)
// without waiting for the entry. Only a matching digest leads to the entry's
// full test; an empty slot fails that test whatever its digest.

inline unsigned quiescence_slot(std::uint64_t key) { return unsigned(key) & ((1u << quiescence_cache_bits) - 1); }
inline T_quiescence_entry& quiescence_entry(std::uint64_t key) {
    return search_state.quiescence_cache[quiescence_slot(key)];
}
inline std::uint8_t quiescence_digest(std::uint64_t key, int alpha, std::uint8_t ply) {
    return std::uint8_t(std::uint32_t(key >> 32) ^ std::uint32_t(alpha) ^ std::uint32_t(ply) << 3);
}

// The check build's test of a hit: the same search made again.
template <Colour C>
void check_quiescence_hit(T_Bitboard& board, int alpha, int beta, std::uint8_t ply, int cached) {
    ++cache_checks.quiescence_hits;
    const int s = quiescence_detail::search<C, false>(board, alpha, beta, ply);
    if (s != cached) cache_check_failed("quiescence cache", cached, s);
}

// quiescence<C>(board, alpha, beta, ply, 0), from memory when the same
// search was made before; board.hash_key must be the position's key.
template <Colour C>
inline int cached_quiescence(T_Bitboard& board, int alpha, int beta, std::uint8_t ply) {
    const std::uint64_t key = board.hash_key;
    const unsigned slot = quiescence_slot(key);
    const std::uint8_t digest = quiescence_digest(key, alpha, ply);
    T_quiescence_entry& e = search_state.quiescence_cache[slot];
    if (search_state.quiescence_digests[slot] == digest && e.key == key && e.occupied == board.all_piece &&
        e.alpha == alpha && e.beta == beta && e.ply == ply && e.used) {
        if constexpr (check_caches) check_quiescence_hit<C>(board, alpha, beta, ply, e.score);
        return e.score;
    }
    // A search that stands pat at once is not stored: computing it again
    // costs about as much as the entry's cache line.
    const int stand = quiescence_detail::stand_pat(board);
    if (quiescence_detail::stands_pat<C>(stand, alpha, beta)) return stand;
    const int s = quiescence_detail::search_from<C, false>(board, alpha, beta, ply, stand);
    search_state.quiescence_digests[slot] = digest;
    e.key = key;
    e.occupied = board.all_piece;
    e.alpha = alpha;
    e.beta = beta;
    e.score = s;
    e.ply = ply;
    e.used = 1;
    return s;
}
