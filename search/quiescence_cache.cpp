/*
 * Holds 1024 entries with a digest byte each, and empties both together by zeroing, which clears
 * `used` everywhere.
 */
#include "search/quiescence_cache.h"

#include <cstring>

alignas(64) T_quiescence_entry quiescence_cache[1u << quiescence_cache_bits];
alignas(64) std::uint8_t quiescence_digests[1u << quiescence_cache_bits];

void clear_quiescence_cache() {
    std::memset(quiescence_cache, 0, sizeof quiescence_cache);
    std::memset(quiescence_digests, 0, sizeof quiescence_digests);
}
