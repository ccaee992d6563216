// Killers and the move order of a node: the staged move picker that the
// node search asks for its next move.
#pragma once

#include <cstdint>

#include "board/move.h"
#include "board/movegen.h"
#include "search/ply.h"
#include "search/state.h"
#include "search/tt.h"

// The killers of each ply, `killer_1` the newest, are fields of the search
// state.

void clear_killers();

inline void update_killers(std::uint8_t i, const T_move_list& list, std::uint8_t ply) {
    const Move m = list.moves[i];
    if (m != search_state.killer_1[ply]) {
        search_state.killer_2[ply] = search_state.killer_1[ply];
        search_state.killer_1[ply] = m;
    }
}

// Brings the first entry from index `at` on that holds move m, if any, to `at`.
inline void bring_killer(T_move_list& list, Move m, unsigned at) {
    for (unsigned j = at; j < list.move_count; ++j) {
        if (list.moves[j] == m) {
            bring_forward(list, j, at);
            return;
        }
    }
}

// The first killer k1 goes to `start`, the second k2 always to start + 1.
inline void bring_killers(T_move_list& list, Move k1, Move k2, unsigned start) {
    bring_killer(list, k1, start);
    bring_killer(list, k2, start + 1);
}

// The killers of the ply, as the full list places them.
inline void order_killers(T_move_list& list, std::uint8_t ply, std::uint8_t start) {
    bring_killers(list, search_state.killer_1[ply], search_state.killer_2[ply], start);
}

// ---------------------------------------------------------------------------
// The node search's move picker.
//
// The order of a node's moves is that of its full list: every move
// generated (the captures, promotions and en-passant captures, then the
// quiet moves in generation order), the captures sorted by the exchange sort
// of capture_sort_passes, the first killer brought to `start` and the second
// to start + 1 (bring_killers; start is 1 behind a best capture, one of sort
// value 0 or more, else 0), and the table move brought to the front. So the
// node tries the table move, the best capture, the killers, the other
// captures, then the quiet moves; a killer the position does not have leaves
// its place to the next move of the full list.
//
// The picker builds that order only as far as the loop gets, since most
// nodes are cut off after one or two moves: the quiet moves are generated
// only when the loop reaches them; the table move and the killers among
// them are found with a validity test, placed where the full list would
// have them and left out when the rest is generated. Without a table move
// the killers and the order of the captures after the best one wait for the
// loop as well: a leading capture comes first whatever they are, and a
// first killer that is a quiet move of the position comes next whatever the
// second is. Each step waits for its index; the stage names the next one.
//
// Invariants, whenever the loop asks for its next move:
// - the entries before step_at are final: each is the move that the full
//   list has at its index, with its sort value, and the loop has been given
//   no other entry;
// - `picked` holds exactly the quiet moves already in the list ahead of
//   their generation (so no move is listed twice);
// - capture_count is the number of capture-generator moves, final from the
//   start;
// - the board it is given is the node's position (the loop takes each move
//   back before it asks again), and the table move and the killers of the
//   ply are those it was made with: only a cut-off at this ply changes the
//   killers, and the node returns on it.

enum class PickStage : std::uint8_t {
    FirstKiller,   // at index 1, behind the best capture: the other captures' order, then the first killer
    SecondKiller,  // at the index after the first killer (a quiet move): the second killer
    QuietMoves,    // at the end of the list: the quiet moves not picked ahead
    Done,          // the list is whole; its end ends the loop
};

template <Colour C> class MovePicker {
public:
    // The moves of the node at `ply` in `board`, with its table move (0 for
    // none).
    MovePicker(const T_Bitboard& board, Move table_move, std::uint8_t ply) : ply_(ply) {
        generate_captures<C>(board, list_);
        // The first pass of the sort brings the best capture to the front.
        capture_sort_passes(list_, 0, 1);
        const std::uint8_t start = (list_.capture_count != 0 && list_.sort_values[0] >= 0) ? 1 : 0;
        picked_count_ = 0;
        if (start == 1 && !table_move) {
            stage_ = PickStage::FirstKiller;
            step_at_ = 1;
            return;
        }
        capture_sort_passes(list_, 1, list_.capture_count);
        if (table_move) place_killers(board, start, table_move);
        else place_first_killer(board, 0);
    }
    MovePicker(const MovePicker&) = delete;
    MovePicker& operator=(const MovePicker&) = delete;

    // Sets i to the index in list() of the node's next move; false once the
    // loop has had them all. `board` is the node's position.
    bool next(const T_Bitboard& board, std::uint8_t& i) {
        i = next_;
        if (next_ == step_at_ && !take_steps(board)) return false;
        ++next_;
        return true;
    }

    const T_move_list& list() const { return list_; }
    PickStage stage() const { return stage_; }

private:
    void append(Move m) {
        list_.moves[list_.move_count] = m;
        list_.sort_values[list_.move_count] = std::int32_t(move_kind(m));
        ++list_.move_count;
    }
    bool holds(Move m) const {
        for (unsigned j = 0; j < picked_count_; ++j)
            if (picked_[j] == m) return true;
        return false;
    }
    void pick(Move m) { picked_[picked_count_++] = m; }

    // With the killers and the table move that are quiet moves of the
    // position picked: appends them, or generates all the quiet moves when a
    // second killer without the first must stay behind the first quiet move
    // of the full list (that order needs the whole list); then brings the
    // killers to `start` and the table move first.
    void finish_killers(const T_Bitboard& board, unsigned start, Move table_move) {
        const Move k1 = search_state.killer_1[ply_], k2 = search_state.killer_2[ply_];
        const bool whole = list_.capture_count <= start && holds(k2) && !holds(k1);
        if (whole) {
            generate_quiet<C>(board, list_);
            picked_count_ = 0;
        } else {
            for (unsigned j = 0; j < picked_count_; ++j) append(picked_[j]);
        }
        bring_killers(list_, k1, k2, start);
        if (table_move) bring_move_first(list_, table_move);
        stage_ = whole ? PickStage::Done : PickStage::QuietMoves;
        step_at_ = list_.move_count;
    }

    // With a table move: the killers, and the table move when it is a quiet
    // move, brought to where the full list would have them.
    void place_killers(const T_Bitboard& board, unsigned start, Move table_move) {
        for (const Move m : {search_state.killer_1[ply_], search_state.killer_2[ply_], table_move})
            if (m && !holds(m) && is_quiet_move<C>(board, m)) pick(m);
        finish_killers(board, start, table_move);
    }

    // No table move: the first killer at `start` when it is a quiet move of
    // the position (the second then waits for the next index), else both at
    // once.
    void place_first_killer(const T_Bitboard& board, unsigned start) {
        const Move k1 = search_state.killer_1[ply_];
        if (k1 && is_quiet_move<C>(board, k1)) {
            pick(k1);
            append(k1);
            // Only capture-generator moves stand before it: where
            // bring_killers would find it.
            bring_forward(list_, list_.move_count - 1u, start);
            stage_ = PickStage::SecondKiller;
            step_at_ = start + 1;
            return;
        }
        // The first killer is not a quiet move here: of the three, only the
        // second can be picked.
        const Move k2 = search_state.killer_2[ply_];
        if (k2 && is_quiet_move<C>(board, k2)) pick(k2);
        finish_killers(board, start, 0);
    }

    // The second killer at `at`, the first being in place just before it.
    void place_second_killer(const T_Bitboard& board, unsigned at) {
        const Move k2 = search_state.killer_2[ply_];
        if (k2 && !holds(k2) && is_quiet_move<C>(board, k2)) {
            pick(k2);
            append(k2);
        }
        bring_killer(list_, k2, at);
        stage_ = PickStage::QuietMoves;
        step_at_ = list_.move_count;
    }

    // The quiet moves that were not placed in front, appended in generation
    // order.
    void add_quiet_moves(const T_Bitboard& board) {
        const unsigned first = list_.move_count;
        generate_quiet<C>(board, list_);
        stage_ = PickStage::Done;
        if (picked_count_) {
            unsigned kept = first;
            for (unsigned j = first; j < list_.move_count; ++j) {
                if (holds(list_.moves[j])) continue;
                list_.moves[kept] = list_.moves[j];
                list_.sort_values[kept] = list_.sort_values[j];
                ++kept;
            }
            list_.move_count = std::uint8_t(kept);
        }
        step_at_ = list_.move_count;
    }

    // The steps due at the loop's index, until the entry there is final;
    // false when the list ends before it. Out of line: few nodes get here,
    // and the loop around it keeps its registers.
    [[gnu::noinline]] bool take_steps(const T_Bitboard& board) {
        do {
            switch (stage_) {
            case PickStage::FirstKiller:
                capture_sort_passes(list_, 1, list_.capture_count);
                place_first_killer(board, next_);
                break;
            case PickStage::SecondKiller: place_second_killer(board, next_); break;
            case PickStage::QuietMoves: add_quiet_moves(board); break;
            case PickStage::Done: return false;
            }
        } while (next_ == step_at_);
        return true;
    }

    const std::uint8_t ply_;  // the node's: the killers it places are that ply's
    unsigned step_at_;  // the index at which the next step is due
    std::uint8_t next_ = 0;
    PickStage stage_;
    std::uint8_t picked_count_;
    Move picked_[3];
    T_move_list list_;
};
