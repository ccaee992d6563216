// How deep a line of the search can grow, and the per-ply tables that
// follow it along.
#pragma once

// No node at this ply or beyond searches further: the node search goes to
// the horizon and the quiescence search stands pat.
inline constexpr int MAX_LINE_PLY = 100;

// Entries of the per-ply tables (key history, current line, killers), with
// room to spare past the deepest ply.
inline constexpr int PLY_TABLE = MAX_LINE_PLY + 4;

// Moves of a principal variation: one for each ply up to the bound.
inline constexpr int MAX_PV = MAX_LINE_PLY + 1;
