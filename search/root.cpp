// The root searches: every root move to the iteration's depth, the first
// with the full window and the others with a zero window around the best so
// far, re-searched when they beat it.
#include <cstdio>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/make_move.h"
#include "search/interrupt.h"
#include "search/ordering.h"
#include "search/pv.h"
#include "search/repetition.h"
#include "search/reports.h"
#include "search/search.h"
#include "search/state.h"
#include "search/tt.h"
#include "search/window.h"

namespace {

// Sort value of a root move that leaves its own king attacked: the score of
// being mated at the root.
template <Colour C> constexpr int illegal_root_value = mated_score<C>(0);

template <Colour C> struct RootText;
template <> struct RootText<Colour::white> { static constexpr const char* value_error = "ERROR white value \n"; };
template <> struct RootText<Colour::black> { static constexpr const char* value_error = "ERROR black value \n"; };

}  // namespace

// Plays each root move on the board, has the other colour's node search score it and takes it
// back. Scores stay in White's view, so Window<C> decides which is better. Returns the best score,
// or the mate or stalemate score when no move is legal; after a stop, root_stopped and
// root_completed_any tell how far it got.
template <Colour C> int root_search(T_Bitboard& board, T_move_list& list, std::uint8_t depth, SearchReports& reports) {
    using S = Side<C>;
    using W = Window<C>;
    constexpr Colour O = S::them;
    search_state.root_stopped = false;
    search_state.root_completed_any = false;
    // With a stop already set, no move is tried, and root_stopped marks the returned 0 as no
    // score.
    if (search_state.stop_search == 1) {
        search_state.root_stopped = true;
        return 0;
    }
    const std::uint64_t key = board.hash_key;
    int best = W::worst;
    std::uint8_t best_i = 0, number = 1;
    bool changed = false, legal = false;

    clear_killers();
    sort_captures(list);
    // The move that ends up at index 0 is searched with the open window first, so the order must
    // be settled before the loop.
    order_hash_move(list, key);

    T_Bitboard snapshot;
    copy_bitboard(board, snapshot);
    search_state.null_move_enabled = 1;
    T_PV local;
    clear_line(local);
    T_undo undo;
    for (std::uint8_t i = 0; i < list.move_count; ++i) {
        make_move_keyed<C>(i, undo, list.moves, board);
        if (king_attacked<C>(board)) {
            unmake_move<C>(i, undo, list.moves, board);
            board.hash_key = key;
            list.sort_values[i] = illegal_root_value<C>;
            continue;
        }
        // gives_check changes the limit only on a check: at depth 6 the child gets 6, or 7 when it
        // is in check.
        std::uint8_t child_limit = depth, child_in_check = 0;
        ++search_state.root_move_count;
        legal = true;
        reports.root_move_started(list, number, i, depth);
        enter_current_line(i, 0, list);
        // The child stands at ply 1, where is_repetition looks for its key.
        search_state.key_history[1] = board.hash_key;
        gives_check<C>(board, depth, child_limit, child_in_check);

        const int k = int(move_kind(list.moves[i]));
        int lo, hi, s;
        if (i == 0) {
            W::root_window(best, lo, hi);
            s = node_search_entry<O>(board, lo, hi, child_limit, 1, k, 1, child_in_check, 0);
        } else {
            // If move 0 was illegal, best still has its starting value here; the next move begins
            // with a zero window all the same and gets the open one through the re-search.
            W::zero_at_improving(best, lo, hi);
            s = node_search_entry<O>(board, lo, hi, child_limit, 1, k, 0, child_in_check, 0);
            if (!search_state.stop_search && W::beyond(s, best)) {
                W::root_window(best, lo, hi);
                s = node_search_entry<O>(board, lo, hi, child_limit, 1, k, 1, child_in_check, 0);
            }
        }
        unmake_move<C>(i, undo, list.moves, board);
        board.hash_key = key;
        // A move whose search was cut short by a stop has no score: it
        // neither becomes best nor changes the line, and nothing follows it.
        if (search_state.stop_search) {
            search_state.root_stopped = true;
            break;
        }
        list.sort_values[i] = s;
        if (W::beyond(s, best)) {
            best = s;
            best_i = i;
            search_state.best_root_from = std::uint8_t(move_from(list.moves[i]));
            search_state.best_root_to = std::uint8_t(move_to(list.moves[i]));
            changed = true;
            search_state.root_completed_any = true;
            // Copied now, before the search of a later move can overwrite the published line.
            take_pv(local);
            if (s != search_state.p_PV_best_point.score_move) std::fputs(RootText<C>::value_error, stdout);
        }
        reports.root_move_scored(S::index, local, search_state.root_move_count + search_state.node_count, depth, best);
        ++number;
    }
    compare_bitboard(board, snapshot);
    if (legal) {
        // Later moves may have left their own lines there, so the root's copy is published again.
        if (changed) publish_pv(local);
        // After a stop, best covers only part of the moves and is not stored.
        if (!search_state.root_stopped) hash_store(best_i, board.hash_key, list, best, FLAG_FAILED, 0, depth);
        return best;
    }
    // Without a legal move, a king in check is mated at ply 0, and otherwise it is stalemate.
    const int s = king_attacked<C>(board) ? mated_score<C>(0) : 0;
    record_line(s, 0);
    return s;
}

// The template's body is in this file, so both colours are instantiated here for callers
// elsewhere.
template int root_search<Colour::white>(T_Bitboard&, T_move_list&, std::uint8_t, SearchReports&);
template int root_search<Colour::black>(T_Bitboard&, T_move_list&, std::uint8_t, SearchReports&);
