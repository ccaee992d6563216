/*
 * Defines the shared tally of comparisons and the fatal exit, which prints both values first.
 */
#include "eval/cache_check.h"

#include <cstdio>
#include <cstdlib>

CacheCheckCounts cache_checks = {0, 0, 0};

void cache_check_failed(const char* what, std::int64_t kept, std::int64_t computed) {
    std::fprintf(stderr, "ERROR cache check: the %s gave %lld where computing gives %lld\n", what,
                 static_cast<long long>(kept), static_cast<long long>(computed));
    // abort() need not flush streams, so the message goes out first.
    std::fflush(stderr);
    std::abort();
}
