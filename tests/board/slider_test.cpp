// Slider reach from the multiplication tables against a square-by-square
// walk, for every blocker set of every square, on both builds.
#include <gtest/gtest.h>

#include "board/attacks.h"

namespace {

Bitboard walk(unsigned s, Bitboard occupied, const int (&steps)[4][2]) {
    Bitboard reach = 0;
    for (const auto& d : steps) {
        int f = int(s % 8) + d[0], r = int(s / 8) + d[1];
        for (; f >= 0 && f < 8 && r >= 0 && r < 8; f += d[0], r += d[1]) {
            reach |= Bitboard(1) << (8 * r + f);
            if (occupied >> (8 * r + f) & 1) break;
        }
    }
    return reach;
}

constexpr int straight[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
constexpr int diagonal[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

template <typename Reach>
void check_every_blocker_set(const int (&steps)[4][2], Reach reach) {
    for (unsigned s = 0; s < 64; ++s) {
        // Blockers that matter: every reachable square but the last of each ray.
        Bitboard relevant = 0;
        for (const auto& d : steps) {
            int f = int(s % 8) + d[0], r = int(s / 8) + d[1];
            for (; f + d[0] >= 0 && f + d[0] < 8 && r + d[1] >= 0 && r + d[1] < 8; f += d[0], r += d[1])
                relevant |= Bitboard(1) << (8 * r + f);
        }
        // Every subset, with unrelated pieces around that must not matter.
        Bitboard subset = 0;
        do {
            const Bitboard noise = 0x9249249249249249ull & ~relevant & ~(Bitboard(1) << s);
            ASSERT_EQ(reach(s, subset), walk(s, subset, steps)) << "square " << s;
            ASSERT_EQ(reach(s, subset | noise), walk(s, subset | noise, steps)) << "square " << s;
            subset = (subset - relevant) & relevant;
        } while (subset);
    }
}

TEST(SliderReach, RookMatchesTheWalkForEveryBlockerSet) {
    check_every_blocker_set(straight, [](unsigned s, Bitboard o) { return rook_reach(s, o); });
}

TEST(SliderReach, BishopMatchesTheWalkForEveryBlockerSet) {
    check_every_blocker_set(diagonal, [](unsigned s, Bitboard o) { return bishop_reach(s, o); });
}

}  // namespace
