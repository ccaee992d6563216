// The window rules of a side to move. Scores are from White's point of view
// at every level: White raises alpha and is cut off at beta, Black lowers
// beta and is cut off at alpha. These traits let each search be written once.
#pragma once

#include "board/colour.h"
#include "search/score.h"

template <Colour C> struct Window;

template <> struct Window<Colour::white> {
    static constexpr int worst = -SCORE_BOUND;  // the starting best score: White maximises
    static constexpr int mated_base = -MATE_BASE, mated_step = MATE_STEP;  // White mated
    static int& improving(int& alpha, int&) { return alpha; }
    static int cut(int, int beta) { return beta; }
    static bool beyond(int s, int bound) { return s > bound; }   // strictly better for the mover
    static bool reaches(int s, int bound) { return s >= bound; } // at or beyond the bound
    static int ahead(int x, int margin) { return x + margin; }   // x moved in the mover's favour
    // Zero window next to the improving bound, and next to the cut bound.
    static void zero_at_improving(int bound, int& lo, int& hi) { lo = bound; hi = bound + 1; }
    static void zero_at_cut(int bound, int& lo, int& hi) { lo = bound - 1; hi = bound; }
    // The full window of a root move searched after `best`.
    static void root_window(int best, int& lo, int& hi) { lo = best; hi = SCORE_BOUND; }
};

template <> struct Window<Colour::black> {
    static constexpr int worst = SCORE_BOUND;   // Black minimises
    static constexpr int mated_base = MATE_BASE, mated_step = -MATE_STEP;
    static int& improving(int&, int& beta) { return beta; }
    static int cut(int alpha, int) { return alpha; }
    static bool beyond(int s, int bound) { return s < bound; }
    static bool reaches(int s, int bound) { return s <= bound; }
    static int ahead(int x, int margin) { return x - margin; }
    static void zero_at_improving(int bound, int& lo, int& hi) { lo = bound - 1; hi = bound; }
    static void zero_at_cut(int bound, int& lo, int& hi) { lo = bound; hi = bound + 1; }
    static void root_window(int best, int& lo, int& hi) { lo = -SCORE_BOUND; hi = best; }
};

// Score of the side to move when it is mated `ply` plies from the root, and
// of the side to move when it captures the enemy king there.
template <Colour C> constexpr int mated_score(int ply) { return Window<C>::mated_base + Window<C>::mated_step * ply; }
template <Colour C> constexpr int king_capture_score(int ply) { return -mated_score<C>(ply); }
