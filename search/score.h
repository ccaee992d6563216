// The score scale. Scores are centipawns from White's point of view at every
// level of the search; mates lie far outside anything the evaluation gives.
#pragma once

#include <cstdint>

// Beyond every score a search returns: the ends of the open window and the
// starting best score of a node.
inline constexpr int SCORE_BOUND = 9999999;

// The side to move mated `ply` plies from the root scores MATE_BASE minus
// MATE_STEP for every ply, against it: -1000000 + 1000 * ply when White is
// mated, 1000000 - 1000 * ply when Black is.
inline constexpr int MATE_BASE = 1000000;
inline constexpr int MATE_STEP = 1000;

// A score beyond this, either way, is reported as a mate, and ends the deepening.
inline constexpr int MATE_REPORT = 900000;

// "No result": a table probe with nothing usable, a null move that does not cut.
inline constexpr std::int32_t no_score = -1000000000;
