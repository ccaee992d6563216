// The two ways the engine writes the protocol's lines, chosen once when the
// program starts (uci/arguments.h) and never changed afterwards; the search
// is the same in both, only what the reports print differs.
// - plain: the lines exactly as the engine has always written them ("uciok "
//   and "readyok " with their blank, the empty line after "readyok " and in
//   place of a repeated score, per-iteration node counts, no time field).
// - gui: what strict chess interfaces read: no trailing blanks, no empty
//   lines, every line with a depth carries the time since "go" and a speed
//   that agrees with it, node counts are the running total of the search,
//   and a line is not shown twice (the end of a depth whose line was shown
//   gives only its counts).
#pragma once

#include <cstdint>

enum class Dialect : std::uint8_t { plain, gui };

extern Dialect output_dialect;

inline bool gui_dialect() { return output_dialect == Dialect::gui; }
