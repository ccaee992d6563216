// The check build: every cache answer and every value kept up to date
// recomputed where it is used, and the first disagreement fatal.
//
// The pawn table (eval/eval.h), the quiescence cache
// (search/quiescence_cache.h) and the minor placement kept move by move
// (search/placement.h) each promise that what they give equals what
// computing it afresh gives, on the terms their headers state. Compiled with
// ENGINE_CHECK_CACHES defined (the CMake option of that name; the
// sanitizer build of the tests always is), the engine recomputes on every
// hit of the two caches and after every move the searches make or take
// back, and at the first difference writes a line "ERROR cache check: ..."
// to the standard error and aborts, so that a test running it fails. Without
// it none of this is compiled: the programs are the same as without the
// checks.
#pragma once

#include <cstdint>

#ifdef ENGINE_CHECK_CACHES
inline constexpr bool check_caches = true;
#else
inline constexpr bool check_caches = false;
#endif

// How many answers each check has compared in this process, kept across
// searches (a check build's tests read them to see that the checks ran).
struct CacheCheckCounts {
    std::uint64_t pawn_hits;
    std::uint64_t quiescence_hits;
    std::uint64_t placements;
};
extern CacheCheckCounts cache_checks;

// Ends the program: `what` gave `kept` where computing it gives `computed`.
[[noreturn]] void cache_check_failed(const char* what, std::int64_t kept, std::int64_t computed);
