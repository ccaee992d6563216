#include "search/quiescence_cache.h"

#include <cstring>

alignas(64) T_quiescence_entry quiescence_cache[1u << quiescence_cache_bits];

void clear_quiescence_cache() { std::memset(quiescence_cache, 0, sizeof quiescence_cache); }
