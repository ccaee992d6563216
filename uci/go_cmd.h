// The "go" command: its parameters, the limits they give and the search.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/clock.h"

// The moves listed after "searchmoves", by their text: from square, to
// square and promotion letter. A word that is no move text is not kept.
class MoveTexts {
public:
    void add(const char* text);
    bool contains(const char* text) const;
    bool empty() const { return count_ == 0; }

private:
    // Per from and to square, bit 0 for the move without a promotion letter
    // and bits 1 to 4 for "q", "r", "b" and "n".
    std::uint8_t letters_[64 * 64] = {};
    std::uint32_t count_ = 0;
};

struct GoLine : GoParameters {
    MoveTexts searchmoves;
};

GoLine parse_go(const char* line);
void go_command(T_Bitboard& board, const char* line);
