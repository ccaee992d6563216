// What a search tells whoever started it, and when. The search only calls
// these; the front-end (uci/report.h) turns them into the protocol's lines
// and keeps whatever memory of earlier lines it needs. Scores are from
// White's point of view, as everywhere in the search.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/move.h"
#include "search/pv.h"

class SearchReports {
public:
    // Before the root move at `index` of `list` is searched; `number` counts
    // the legal root moves of this depth from 1.
    virtual void root_move_started(const T_move_list& list, std::uint8_t number, std::uint8_t index,
                                   std::uint8_t depth) = 0;
    // After a root move was searched to the end: the root's best score so
    // far and the line of its best move; `nodes` of this depth so far.
    virtual void root_move_scored(std::uint8_t white_to_move, const T_PV& line, std::uint64_t nodes,
                                  std::uint8_t depth, std::int32_t best) = 0;
    // After each depth: its nodes, its processor time in seconds (at least
    // 0.01), its score and the line that stands after it.
    virtual void depth_completed(const T_Bitboard& board, std::uint64_t nodes, double seconds, std::uint8_t depth,
                                 std::int32_t score, const T_PV& line) = 0;
    // Once, at the end of the search; 0 when the root has no legal move.
    virtual void best_move(Move m) = 0;

protected:
    ~SearchReports() = default;
};

// Reports that go nowhere, for searches whose lines nobody reads.
class QuietReports final : public SearchReports {
public:
    void root_move_started(const T_move_list&, std::uint8_t, std::uint8_t, std::uint8_t) override {}
    void root_move_scored(std::uint8_t, const T_PV&, std::uint64_t, std::uint8_t, std::int32_t) override {}
    void depth_completed(const T_Bitboard&, std::uint64_t, double, std::uint8_t, std::int32_t, const T_PV&) override {}
    void best_move(Move) override {}
};
