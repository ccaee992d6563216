#include "search/tt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__linux__)
#include <sys/mman.h>
#endif

T_hash_entry* hash_table = nullptr;
std::uint8_t* hash_digests = nullptr;
std::uint64_t hash_mask = 0;
std::uint8_t hash_age = 0;

namespace {

// The failure messages are Russian text in the Windows-1251 code page.
[[noreturn]] void fail(const char* message) {
    std::fputs(message, stdout);
    std::fputs("\n", stdout);
    std::exit(1);
}
// "памяти нет " (no memory)
const char* const no_memory = "\xEF\xE0\xEC\xFF\xF2\xE8 \xED\xE5\xF2 ";
// "освобождать нечего " (nothing to free)
const char* const nothing_to_free = "\xEE\xF1\xE2\xEE\xE1\xEE\xE6\xE4\xE0\xF2\xFC \xED\xE5\xF7\xE5\xE3\xEE ";

constexpr std::uint64_t BYTES_PER_MEGABYTE = 1048576;
// The option's text before its value.
constexpr char HASH_VALUE[] = "Hash value ";

// The entries, zero-filled. When the table rounded up to whole 2 MB pages
// still fits in the size asked for, it is placed on such pages and the
// system is asked to back them with huge pages: the probes, all over the
// table, then miss the processor's address translation caches far less
// often (a 48 MB table at "Hash value 64" searched about 7% faster).
T_hash_entry* allocate_entries(std::uint64_t n, std::uint16_t megabytes) {
    constexpr std::uint64_t PAGE = 2 * BYTES_PER_MEGABYTE;
    const std::uint64_t bytes = n * sizeof(T_hash_entry);
    const std::uint64_t rounded = (bytes + PAGE - 1) / PAGE * PAGE;
    if (rounded <= std::uint64_t(megabytes) * BYTES_PER_MEGABYTE) {
        if (void* p = std::aligned_alloc(std::size_t(PAGE), std::size_t(rounded))) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
            madvise(p, std::size_t(rounded), MADV_HUGEPAGE);
#endif
            std::memset(p, 0, std::size_t(bytes));
            return static_cast<T_hash_entry*>(p);
        }
    }
    return static_cast<T_hash_entry*>(std::calloc(std::size_t(n), sizeof(T_hash_entry)));
}

void allocate(std::uint16_t megabytes) {
    const std::uint64_t n = hash_entries_for(megabytes);
    hash_table = allocate_entries(n, megabytes);
    hash_digests = static_cast<std::uint8_t*>(std::calloc(std::size_t(n), 2));
    if (!hash_table || !hash_digests) fail(no_memory);
    hash_mask = n - 1;
}

}  // namespace

std::uint64_t hash_entries_for(std::uint16_t megabytes) {
    std::uint64_t m = megabytes;
    if (m == 0) m = 1;
    if (m > 1024) m = 1024;
    const std::uint64_t e = m * BYTES_PER_MEGABYTE / sizeof(T_hash_entry);
    std::uint64_t n = 2;
    while (n * 2 <= e) n *= 2;
    return n;
}

void create_hash_table(std::uint16_t megabytes) {
    release_hash_table();
    allocate(megabytes);
}

void resize_hash_table(std::uint16_t megabytes) {
    if (!hash_table) fail(nothing_to_free);
    release_hash_table();
    allocate(megabytes);
}

void clear_hash_table() {
    if (!hash_table) return;
    for (std::uint64_t i = 0; i <= hash_mask; ++i) {
        hash_table[i].move_lock = 0;
        hash_table[i].score_lock = 0;
        hash_digests[2 * i] = hash_digests[2 * i + 1] = 0;
    }
}

void release_hash_table() {
    std::free(hash_table);
    std::free(hash_digests);
    hash_table = nullptr;
    hash_digests = nullptr;
    hash_mask = 0;
}

std::uint16_t parse_hash_option(const char* line) {
    const char* p = std::strstr(line, HASH_VALUE);
    if (!p) return 0;
    p += sizeof HASH_VALUE - 1;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // atoi-style digits, accumulated modulo 2^16 so that no length overflows.
    std::uint32_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) v = (v * 10 + std::uint32_t(*p - '0')) & 0xFFFF;
    if (negative) v = (0x10000 - v) & 0xFFFF;
    return std::uint16_t(v);
}
