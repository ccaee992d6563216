// The "position" command in-process: loading FENs and the start position,
// replaying moves, the game history it leaves, and what it does with input
// that is not a position or not a move.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "board/attacks.h"
#include "board/keys.h"
#include "search/repetition.h"
#include "support/board_support.h"
#include "support/case_name.h"
#include "uci/position_cmd.h"

namespace {

// The first expected key of the replays from "startpos", and the position for the bad move tokens.
// Its en-passant field is "-", so a record read from it has the flag clear.
const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The record a FEN describes, with its key.
T_Bitboard from_fen(const std::string& fen) {
    // Read with read_fen(), not read_playable_fen(): the looser reader also takes a position whose
    // side not to move stands in check, which MoveCapturingAKingIsRefused needs as its setup.
    T_Bitboard board{};
    // The reader wants the word "fen" in front of the placement. EXPECT and not ASSERT, because a
    // function that returns a value cannot use ASSERT; after a failure the caller still gets a
    // record, and its own comparisons go on with that.
    EXPECT_TRUE(read_fen(board, "fen " + fen)) << fen;
    // The key is derived here from the fields just read, which gives the tests a value to hold
    // against the one the command leaves in the board and in the history.
    compute_hash_key(board);
    return board;
}

// Equal as positions: the material counters are not kept by the command,
// and the en-passant square bytes mean nothing while the flag is clear.
bool same_position(T_Bitboard a, T_Bitboard b) {
    // Both arguments are copies, so the clearing below does not touch the caller's boards.
    for (T_Bitboard* p : {&a, &b}) {
        p->value_white_material = p->value_black_material = 0;
        // With the flag set the two bytes stay and must match: after e2e4 both sides need x 4 and
        // y 2. With it clear, a stale d6 from an earlier position would otherwise make equal
        // positions differ.
        if (!p->taking_passage_yes) p->taking_passage_x = p->taking_passage_y = 0;
    }
    return a == b;
}

// Index 0 holds the key of the position as loaded and each move token adds one, so count + 1
// entries are in use: a count of 2 gives entries 0, 1 and 2. Once the counter has wrapped, this
// returns just the entries since the wrap.
std::vector<std::uint64_t> history() {
    return std::vector<std::uint64_t>(game_history, game_history + game_history_count + 1);
}

// Puts one blank between moves and none at either end; an empty list gives an empty string.
std::string join_moves(const std::vector<std::string>& moves) {
    std::string text;
    for (const std::string& m : moves) text += (text.empty() ? "" : " ") + m;
    return text;
}

// Each test gets a new fixture and so a zeroed board_, but game_history and game_history_count are
// globals that outlive it. What a test expects of the history therefore has to follow a command
// run in that same test.
class PositionCommand : public testing::Test {
protected:
    // Runs the command and returns what it printed.
    std::string run(std::string_view line) {
        // Googletest allows one stdout capture at a time, so run() must not be called between a
        // CaptureStdout() and its GetCapturedStdout(). The view goes to the command as it is,
        // without a copy, which lets tests pass a line that ends in the middle of a longer buffer.
        testing::internal::CaptureStdout();
        set_position(board_, line);
        return testing::internal::GetCapturedStdout();
    }

    // A previous position that differs from everything the tests load:
    // Black to move, stale en-passant bytes, three keys in the history.
    void start_elsewhere() {
        // Three king moves, White, Black, White, leave Black to move and the count at 3. The d6
        // square was valid on loading, and the first king move ends it. A failed ASSERT leaves
        // just this helper; the calling test carries on.
        ASSERT_EQ(run("position fen 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1 moves e1d1 e8d8 d1e1"), "");
        ASSERT_EQ(game_history_count, 3);
        ASSERT_EQ(board_.colour_move, 0);
    }

    // Value-initialised, so a test that never calls start_elsewhere() begins with zeroes and not
    // with leftover memory.
    T_Bitboard board_{};
};

// Three spellings of a line without moves must give the same board and an empty history, each time
// after a different position was loaded, so that a field the command forgets to set shows up.
TEST_F(PositionCommand, StartPositionFieldsAndHistory) {
    for (const char* line : {"position startpos", "position startpos moves ", "position startpos moves"}) {
        start_elsewhere();
        EXPECT_EQ(run(line), "") << line;
        // Square numbers run from a1 = 0 along the ranks to h8 = 63: ranks 1 and 2 are the low 16
        // bits, ranks 7 and 8 the high 16.
        EXPECT_EQ(board_.all_piece, 0xFFFF00000000FFFFull) << line;
        EXPECT_EQ(board_.all_white_piece, 0xFFFFull);
        EXPECT_EQ(board_.white_piece[PAWN], 0xFF00ull);
        // e1 is 0 * 8 + 4 = 4, and e8 below is 7 * 8 + 4 = 60.
        EXPECT_EQ(board_.white_piece[KING], 1ull << 4);
        EXPECT_EQ(board_.black_piece[KING], 1ull << 60);
        // Piece codes from a1 to h1: 4 rook, 2 knight, 3 bishop, 5 queen, 6 king. They are written
        // as numbers so that a change of the piece constants is noticed here.
        const std::uint8_t first_rank[8] = {4, 2, 3, 5, 6, 3, 2, 4};
        for (int s = 0; s < 8; ++s) {
            EXPECT_EQ(board_.white_name_from_coord[s], first_rank[s]) << s;
            EXPECT_EQ(board_.white_name_from_coord[s + 8], PAWN) << s;
        }
        EXPECT_EQ(board_.colour_move, 1);
        // castling_bytes() lists White before Black and the queen side before the king side, with
        // "-" for a missing right; a FEN field "KQ" comes out as "QK--".
        EXPECT_EQ(castling_bytes(board_), "QKqk");
        EXPECT_EQ(board_.taking_passage_yes, 0);
        EXPECT_EQ(game_history_count, 0) << line;
        // The key is recomputed on a copy, so the stored one is compared with a calculation from
        // the fields and not with itself.
        T_Bitboard fresh = board_;
        compute_hash_key(fresh);
        EXPECT_EQ(board_.hash_key, fresh.hash_key);
        EXPECT_EQ(game_history[0], board_.hash_key);
        // start_elsewhere() left a real key at index 1, so finding 1 here shows that loading a
        // position refills the part of the table it does not use.
        EXPECT_EQ(game_history[1], 1u) << "entries not written hold their index";
    }
}

// The two FENs are loaded one after the other on the same board: the second has to clear the
// castling rights and the en-passant flag that the first one set.
TEST_F(PositionCommand, FenFieldsAreRead) {
    start_elsewhere();
    EXPECT_EQ(run("position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"), "");
    EXPECT_EQ(board_.colour_move, 0);
    EXPECT_EQ(board_.taking_passage_yes, 1);
    // Files and ranks count from 0: for e3, x is 'e' - 'a' = 4 and y is '3' - '1' = 2.
    EXPECT_EQ(board_.taking_passage_x, 4);
    EXPECT_EQ(board_.taking_passage_y, 2);
    EXPECT_EQ(castling_bytes(board_), "QKqk");
    EXPECT_EQ(game_history_count, 0);

    // Kings and rooks stand on their home squares, so just the "-" in the castling field takes the
    // rights away.
    EXPECT_EQ(run("position fen r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1"), "");
    EXPECT_EQ(board_.colour_move, 1);
    EXPECT_EQ(castling_bytes(board_), "----");
    EXPECT_EQ(board_.taking_passage_yes, 0);
}

// ---------------------------------------------------------------------------
// Replaying moves.

struct ReplayCase {
    const char* name;
    const char* line;
    // Equals the number of move tokens in the line, as long as that stays below 256.
    int count;                       // game_history_count afterwards
    const char* fen;                 // the position reached
    // One entry more than count, because the position before the first move comes first.
    std::vector<const char*> keys;   // positions whose keys fill the history, in order
};

// Googletest calls this to describe the parameter in a failure message; without it the struct
// would be shown as raw bytes.
void PrintTo(const ReplayCase& c, std::ostream* out) { *out << c.line; }

// PositionCommand already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class PositionReplay : public PositionCommand, public testing::WithParamInterface<ReplayCase> {};

// The position is checked in two ways: the final board against a record read from a FEN, and the
// key after each move against the key of a FEN. A wrong step that a later move happens to repair
// still shows in the keys.
TEST_P(PositionReplay, ReachesThePositionAndRecordsEveryKey) {
    const ReplayCase& c = GetParam();
    start_elsewhere();
    EXPECT_EQ(run(c.line), "");
    EXPECT_EQ(game_history_count, c.count);
    EXPECT_TRUE(same_position(board_, from_fen(c.fen))) << c.line;
    std::vector<std::uint64_t> expected;
    for (const char* fen : c.keys) expected.push_back(from_fen(fen).hash_key);
    EXPECT_EQ(history(), expected);
    // The entry behind the last key must hold its own index again. In the two-move cases this is
    // index 3, where start_elsewhere() had stored a key.
    EXPECT_EQ(game_history[c.count + 1], std::uint64_t(c.count + 1));
}

// The e3 field belongs here although no black pawn can take on it: the board sets its flag after
// any double step, and the comparison would fail with "-".
const char* const FEN_AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
const char* const FEN_AFTER_E4_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2";

// "knights_back_home" ends with the key it began with, which shows that the clocks (0 1 against 4
// 3) are no part of the key; repetitions are recognised by this. In the castling case White's
// rights go with the first move and Black's with the second. In "promotion_letters" the first
// promotion is also a capture, a7 takes b8.
INSTANTIATE_TEST_SUITE_P(
    Lines, PositionReplay,
    testing::Values(
        ReplayCase{"two_moves", "position startpos moves e2e4 e7e5", 2, FEN_AFTER_E4_E5,
                   {START, FEN_AFTER_E4, FEN_AFTER_E4_E5}},
        ReplayCase{"extra_blanks", "position startpos moves e2e4  e7e5 ", 2, FEN_AFTER_E4_E5,
                   {START, FEN_AFTER_E4, FEN_AFTER_E4_E5}},
        ReplayCase{"from_fen", "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e4 e7e5",
                   2, FEN_AFTER_E4_E5, {START, FEN_AFTER_E4, FEN_AFTER_E4_E5}},
        ReplayCase{"knights_back_home", "position startpos moves g1f3 g8f6 f3g1 f6g8", 4,
                   "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 4 3",
                   {START, "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1",
                    "rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 2 2",
                    "rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 3 2", START}},
        ReplayCase{"castling_both_colours", "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8", 2,
                   "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2",
                   {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1",
                    "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2"}},
        ReplayCase{"black_en_passant", "position fen 4k3/8/8/8/1p6/8/P7/4K3 w - - 0 1 moves a2a4 b4a3", 2,
                   "4k3/8/8/8/8/p7/8/4K3 w - - 0 2",
                   {"4k3/8/8/8/1p6/8/P7/4K3 w - - 0 1", "4k3/8/8/8/Pp6/8/8/4K3 b - a3 0 1",
                    "4k3/8/8/8/8/p7/8/4K3 w - - 0 2"}},
        ReplayCase{"promotion_letters", "position fen 1r2k3/P7/8/8/8/8/6p1/4K3 w - - 0 1 moves a7b8n g2g1r", 2,
                   "1N2k3/8/8/8/8/8/8/4K1r1 w - - 0 2",
                   {"1r2k3/P7/8/8/8/8/6p1/4K3 w - - 0 1", "1N2k3/8/8/8/8/8/6p1/4K3 b - - 0 1",
                    "1N2k3/8/8/8/8/8/8/4K1r1 w - - 0 2"}},
        // "q" on a move that is not a promotion names the move itself.
        ReplayCase{"queen_letter_on_plain_move", "position startpos moves e2e4q", 1, FEN_AFTER_E4, {START, FEN_AFTER_E4}}),
    CaseName());

struct PromotionCase {
    // The fifth letter may be missing; "e7e8" alone gives a queen.
    const char* move;
    int piece;  // White piece type that ends on e8
};

TEST_F(PositionCommand, PromotionLetterChoosesThePiece) {
    // The loop runs on one board and needs no reset between cases, because each command loads the
    // FEN anew; for the same reason the count is 1 after each of them.
    const PromotionCase cases[] = {{"e7e8q", QUEEN}, {"e7e8r", ROOK}, {"e7e8b", BISHOP}, {"e7e8n", KNIGHT}, {"e7e8", QUEEN}};
    for (const PromotionCase& c : cases) {
        EXPECT_EQ(run(std::string("position fen k7/4P3/8/8/8/8/8/4K3 w - - 0 1 moves ") + c.move), "") << c.move;
        EXPECT_EQ(board_.white_name_from_coord[60], c.piece) << c.move;
        // The board is kept twice, as a piece code per square and as a bit set per piece type. A
        // promotion has to update both, and the next line checks that the pawn has left its set.
        EXPECT_EQ(board_.white_piece[c.piece] & square_bit[60], square_bit[60]) << c.move;
        EXPECT_EQ(board_.white_piece[PAWN], 0u) << c.move;
        EXPECT_EQ(game_history_count, 1);
    }
}

// A refused token leaves the board and the side to move alone but still takes a place in the
// history, where the unchanged position's key is stored again.
TEST_F(PositionCommand, MoveThatIsNotGeneratedWarnsAndTheReplayGoesOn) {
    start_elsewhere();
    EXPECT_EQ(run("position startpos moves e2e5"), "WARNING ! moves error\n");
    EXPECT_TRUE(same_position(board_, from_fen(START)));
    EXPECT_EQ(game_history_count, 1);
    EXPECT_EQ(game_history[1], game_history[0]);

    // e2e5 is refused, the first e2e4 is played, and the second is refused because Black is to
    // move. The keys are therefore START, START, after e4, after e4, one for the loaded position
    // and one per token.
    EXPECT_EQ(run("position startpos moves e2e5 e2e4 e2e4"), "WARNING ! moves error\nWARNING ! moves error\n");
    EXPECT_TRUE(same_position(board_, from_fen(FEN_AFTER_E4)));
    EXPECT_EQ(history(), (std::vector<std::uint64_t>{from_fen(START).hash_key, from_fen(START).hash_key,
                                                     from_fen(FEN_AFTER_E4).hash_key, from_fen(FEN_AFTER_E4).hash_key}));
}

// A move that leaves the mover's king in check is no move: the warning, the
// position as it was, and the replay goes on as after any other.
TEST_F(PositionCommand, MoveIntoCheckWarnsAndTheReplayGoesOn) {
    // The queen on h5 gives check along g6 and f7, so e8f7 walks onto an attacked square and is
    // refused twice. g7g6 then blocks the line, which is legal only if Black is still to move
    // after the two refusals.
    EXPECT_EQ(run("position startpos moves e2e4 f7f6 d1h5 e8f7 e8f7 g7g6"), "WARNING ! moves error\nWARNING ! moves error\n");
    const char* const after_h5 = "rnbqkbnr/ppppp1pp/5p2/7Q/4P3/8/PPPP1PPP/RNB1KBNR b KQkq - 1 2";
    // Six tokens, four played and two refused. Index 3 holds the key after d1h5, and the refusals
    // repeat it at 4 and 5.
    EXPECT_EQ(game_history_count, 6);
    EXPECT_TRUE(same_position(board_, from_fen("rnbqkbnr/ppppp2p/5pp1/7Q/4P3/8/PPPP1PPP/RNB1KBNR w KQkq - 0 3")));
    EXPECT_EQ(game_history[4], from_fen(after_h5).hash_key);
    EXPECT_EQ(game_history[5], from_fen(after_h5).hash_key);
}

// A king capture cannot arise from a position that was read and legal moves,
// but the replay refuses one all the same.
TEST_F(PositionCommand, MoveCapturingAKingIsRefused) {
    // Set directly, because the command would refuse this FEN: Black is in check with White to
    // move.
    board_ = from_fen("4k3/8/8/8/8/8/8/4R1K1 w - - 0 1");  // no position to play on
    const T_Bitboard before = board_;
    testing::internal::CaptureStdout();
    play_move_string(board_, "e1e8");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING ! moves error\n");
    // Compared with the plain == and not with same_position(): a refused move may not alter even
    // the material counters.
    EXPECT_TRUE(board_ == before);
}

TEST_F(PositionCommand, ReplayCounterWrapsAfter256Moves) {
    // e2e4, then the knights shuffle out and back: 1 + 63 * 4 + 3 moves.
    std::vector<std::string> moves = {"e2e4"};
    // White has just played e2e4, so each round starts with Black's knight. Four moves bring both
    // knights home with Black to move again, and 63 rounds make 252 moves.
    for (int i = 0; i < 63; ++i) moves.insert(moves.end(), {"g8f6", "g1f3", "f6g8", "f3g1"});
    moves.insert(moves.end(), {"g8f6", "g1f3", "f6g8"});
    ASSERT_EQ(moves.size(), 256u);
    const char* const after_256 = "rnbqkbnr/pppppppp/8/8/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1";
    EXPECT_EQ(run("position startpos moves " + join_moves(moves)), "");
    // The counter runs from 0 to 255 and then starts over, so the 256th move brings it back to 0
    // and its key replaces that of the start position.
    EXPECT_EQ(game_history_count, 0);
    EXPECT_TRUE(same_position(board_, from_fen(after_256)));
    EXPECT_EQ(game_history[0], from_fen(after_256).hash_key) << "the 256th key goes to index 0";
    // Index 255 belongs to the 255th move, g1f3 of the last shuffle: both knights are out and
    // Black is to move.
    EXPECT_EQ(game_history[255], from_fen("rnbqkb1r/pppppppp/5n2/8/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 0 1").hash_key);

    // 300 moves: the counter stands at 300 - 256.
    for (int i = 0; i < 11; ++i) moves.insert(moves.end(), {"f3g1", "g8f6", "g1f3", "f6g8"});
    // Eleven rounds of four are 44 more moves. White moves first in these, so they begin with
    // f3g1, and they end in the position reached after 256.
    ASSERT_EQ(moves.size(), 300u);
    EXPECT_EQ(run("position startpos moves " + join_moves(moves)), "");
    EXPECT_EQ(game_history_count, 44);
    EXPECT_TRUE(same_position(board_, from_fen(after_256)));
}

// ---------------------------------------------------------------------------
// Move tokens that are not moves.

struct BadMoveCase {
    const char* name;
    const char* fen;
    // Sent as the sole move after the FEN, so one warning and one repeated key are expected.
    const char* token;
};

void PrintTo(const BadMoveCase& c, std::ostream* out) { *out << c.token; }

class BadMoveToken : public PositionCommand, public testing::WithParamInterface<BadMoveCase> {};

TEST_P(BadMoveToken, WarnsOnceAndLeavesThePosition) {
    const BadMoveCase& c = GetParam();
    // The whole output is compared, so a second warning for the same token, or one about the FEN,
    // fails the test.
    EXPECT_EQ(run(std::string("position fen ") + c.fen + " moves " + c.token), "WARNING ! moves error\n");
    EXPECT_TRUE(same_position(board_, from_fen(c.fen))) << c.token;
    EXPECT_EQ(game_history_count, 1);
    // The refused token is still counted, with the key of the loaded position stored a second
    // time.
    EXPECT_EQ(game_history[1], game_history[0]);
}

// In the wrapping cases a file of -1 gives 1 * 8 - 1 = 7, h1, and 4 * 8 - 1 = 31, h4; the rook
// move read that way would be legal, so nothing would be reported. "castling_without_right" has
// king and rook at home, which leaves the right as the one thing missing. In
// "en_passant_opens_the_rank" both pawns leave the fifth rank at once, and the rook on h5 then
// sees the king on a5.
INSTANTIATE_TEST_SUITE_P(
    Tokens, BadMoveToken,
    testing::Values(
        BadMoveCase{"three_characters", START, "e2e"},
        BadMoveCase{"one_character", START, "e"},
        BadMoveCase{"file_beyond_h", START, "i2i4"},
        BadMoveCase{"rank_zero", START, "e0e2"},
        BadMoveCase{"rank_nine", START, "e2e9"},
        BadMoveCase{"capital_file", START, "E2E4"},
        // A bad file read as -1 would name h1 (from) or h4 (to).
        BadMoveCase{"bad_from_file_wraps_to_h1", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "i2h5"},
        BadMoveCase{"bad_to_file_wraps_to_h4", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "h1i5"},
        // Under-promotion letters on moves that do not promote; taken as
        // offsets they would pick the next entries of the list or run past it.
        BadMoveCase{"rook_letter_on_knight_move", START, "g1f3r"},
        BadMoveCase{"bishop_letter_on_knight_move", START, "b1a3b"},
        BadMoveCase{"knight_letter_on_last_move", START, "h2h4n"},
        BadMoveCase{"capital_promotion_letter", "k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8Q"},
        BadMoveCase{"king_promotion_letter", "k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8k"},
        BadMoveCase{"castling_without_right", "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "e1g1"},
        BadMoveCase{"move_of_the_other_side", START, "e7e5"},
        // Generated, but they leave the mover's king in check.
        BadMoveCase{"pinned_bishop", "4r1k1/8/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3"},
        BadMoveCase{"king_stays_in_check", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "e1f1"},
        BadMoveCase{"king_next_to_king", "8/8/8/8/3k4/8/4K3/8 w - - 0 1", "e2e3"},
        BadMoveCase{"check_not_answered", "4k3/8/8/8/8/8/4r3/R3K3 w - - 0 1", "a1a2"},
        BadMoveCase{"en_passant_opens_the_rank", "8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1", "b5c6"},
        BadMoveCase{"black_pinned_knight", "4k3/4n3/8/8/8/8/8/4RK2 b - - 0 1", "e7c6"}),
    CaseName());

TEST_F(PositionCommand, ShortLastTokenIsNotReadPastTheLine) {
    // The line ends inside the buffer; a reader that ran on would find e2e4.
    const std::string buffer = "position startpos moves e2e4";
    // Cutting one character leaves "e2e", with the missing "4" right behind the view's end. The
    // cut is made on a string_view because std::string::substr() would copy and there would be
    // nothing left behind the end.
    EXPECT_EQ(run(std::string_view(buffer).substr(0, buffer.size() - 1)), "WARNING ! moves error\n");
    EXPECT_TRUE(same_position(board_, from_fen(START)));
    EXPECT_EQ(game_history_count, 1);

    const std::string two = "position startpos moves e2e4 e7e5";
    // The second token is cut to "e7". The first move is still played, so the count is 2: one key
    // for e2e4 and one for the refused token.
    EXPECT_EQ(run(std::string_view(two).substr(0, two.size() - 2)), "WARNING ! moves error\n");
    EXPECT_TRUE(same_position(board_, from_fen(FEN_AFTER_E4)));
    EXPECT_EQ(game_history_count, 2);
}

// The command hands over tokens taken from a line; here the function gets its text directly,
// including an empty one. "z9z9" has the right length but lies off the board, and "g1f3r" is a
// legal move with a letter it cannot have.
TEST_F(PositionCommand, PlayMoveStringAloneWarnsOnBadText) {
    board_ = from_fen(START);
    const T_Bitboard before = board_;
    for (const char* text : {"", "e2", "e2e", "z9z9", "g1f3r"}) {
        testing::internal::CaptureStdout();
        play_move_string(board_, text);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING ! moves error\n") << '"' << text << '"';
        EXPECT_TRUE(board_ == before) << text;
    }
    testing::internal::CaptureStdout();
    play_move_string(board_, "g1f3");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // f3 is 2 * 8 + 5 = 21.
    EXPECT_EQ(board_.white_name_from_coord[21], KNIGHT);
}

// ---------------------------------------------------------------------------
// FENs that no game can reach are refused as a whole.

struct BadFenCase {
    const char* name;
    const char* fen;
    // The exact text behind "WARNING ! fen error: ", and also what read_playable_fen() leaves in
    // FenProblem::text.
    const char* reason;  // what the warning says is wrong
};

void PrintTo(const BadFenCase& c, std::ostream* out) { *out << c.fen; }

class RefusedFen : public PositionCommand, public testing::WithParamInterface<BadFenCase> {};

// Two ways into the same check: first the whole command with a moves list, then
// read_playable_fen() alone without one. Both must give the same reason, so the word "moves" may
// not be taken for a missing FEN field.
TEST_P(RefusedFen, LeavesBoardAndHistoryAsTheyWere) {
    const BadFenCase& c = GetParam();
    // Gives the refusal something to destroy: a board away from the start position and three keys
    // in the history.
    ASSERT_EQ(run("position startpos moves e2e4 e7e5"), "");
    const T_Bitboard before = board_;
    const std::vector<std::uint64_t> keys = history();
    // The entry just behind the last key. Loading refills unused entries, so a command that reset
    // the history before it had checked the FEN could be noticed here as well as in the keys.
    const std::uint64_t unwritten = game_history[3];

    // e1e2 is legal in the position that is standing, after e2e4 e7e5. If the moves were replayed
    // although the FEN was refused, the board and the count would change.
    EXPECT_EQ(run(std::string("position fen ") + c.fen + " moves e1e2"),
              std::string("WARNING ! fen error: ") + c.reason + "\n");
    EXPECT_TRUE(board_ == before) << c.fen;
    EXPECT_EQ(game_history_count, 2);
    EXPECT_EQ(history(), keys);
    EXPECT_EQ(game_history[3], unwritten);

    T_Bitboard untouched = before;
    FenProblem problem;
    EXPECT_FALSE(read_playable_fen(untouched, std::string("fen ") + c.fen, &problem));
    EXPECT_STREQ(problem.text, c.reason);
    // The reader was given the board itself to fill, so a refusal found late, such as a bad last
    // field, must not leave the earlier fields behind in it.
    EXPECT_TRUE(untouched == before);
}

// One reason is reported, the first found: "Kxk" names the letter and not the missing ranks, and
// an empty board names White's king. Promoted pieces are those beyond one queen and two each of
// rook, bishop and knight: ten queens make 9, against 8 missing pawns. The piece total is checked
// before that, so seventeen pieces with a second queen are reported as 17. A long word is cut to
// 20 characters and "...".
INSTANTIATE_TEST_SUITE_P(
    Placements, RefusedFen,
    testing::Values(
        BadFenCase{"ninth_file", "4k3/8/8/8/8/8/8/4K3N w - - 0 1", "rank 1 has more than 8 squares"},
        BadFenCase{"ninth_file_after_digits", "4k3/8/8/8/8/8/8/44K w - - 0 1", "rank 1 has more than 8 squares"},
        BadFenCase{"nine_pieces_in_a_rank", "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
                   "rank 8 has more than 8 squares"},
        BadFenCase{"trailing_digits", "4k3/8/8/8/8/8/8/4K39999999999999999999 w - - 0 1",
                   "rank 1: '9' is no piece letter or square count"},
        BadFenCase{"short_rank", "4k3/8/8/8/8/7/8/4K3 w - - 0 1", "rank 3 has 7 squares"},
        BadFenCase{"empty_rank", "4k3/8//8/8/8/8/4K3 w - - 0 1", "rank 6 has 0 squares"},
        BadFenCase{"seven_ranks", "4k3/8/3B4/3pP3/8/8/4K3 w - d6 0 1", "7 ranks instead of 8"},
        BadFenCase{"ninth_rank", "4k3/8/8/8/8/8/8/8/4K3 w - - 0 1", "more than 8 ranks"},
        BadFenCase{"slash_after_the_last_rank", "4k3/8/8/8/8/8/8/4K3/ w - - 0 1", "more than 8 ranks"},
        BadFenCase{"many_slashes", "4k3/8/8/8/8/8/8/4K3////////////////////////////// b - -", "more than 8 ranks"},
        BadFenCase{"unknown_letter", "Kxk w - - 0 1", "rank 8: 'x' is no piece letter or square count"},
        BadFenCase{"digit_nine", "4k3/9/8/8/8/8/8/4K3 w - - 0 1", "rank 7: '9' is no piece letter or square count"},
        BadFenCase{"digit_zero", "4k3/8/8/8/8/8/08/4K3 w - - 0 1", "rank 2: '0' is no piece letter or square count"},
        BadFenCase{"control_byte", "4k3/8/8/8/8/8/8/4K2\x01 w - - 0 1",
                   "rank 1: '\\x01' is no piece letter or square count"},
        BadFenCase{"tab_before_side", "4k3/8/8/8/8/8/8/4K3\tw - - 0 1",
                   "rank 1: '\\x09' is no piece letter or square count"},
        BadFenCase{"empty_board", "8/8/8/8/8/8/8/8 w - - 0 1", "White has no king"},
        BadFenCase{"no_white_king", "4k3/8/8/8/8/8/8/8 w - - 0 1", "White has no king"},
        BadFenCase{"no_black_king", "8/8/8/8/8/8/8/4K3 w - - 0 1", "Black has no king"},
        BadFenCase{"two_black_kings", "4k2k/8/8/8/8/8/8/4K3 w - - 0 1", "Black has 2 kings"},
        BadFenCase{"two_white_kings", "4k3/8/8/8/8/8/8/K3K3 w - - 0 1", "White has 2 kings"},
        BadFenCase{"white_pawn_on_rank_1", "4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "a pawn on rank 1"},
        BadFenCase{"black_pawn_on_rank_1", "4k3/8/8/8/8/8/8/p3K3 w - - 0 1", "a pawn on rank 1"},
        BadFenCase{"white_pawn_on_rank_8", "P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "a pawn on rank 8"},
        BadFenCase{"black_pawn_on_rank_8", "p3k3/8/8/8/8/8/8/4K3 w - - 0 1", "a pawn on rank 8"},
        BadFenCase{"nine_white_pawns", "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", "White has 9 pawns"},
        BadFenCase{"nine_black_pawns", "4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", "Black has 9 pawns"},
        BadFenCase{"seventeen_pieces", "4k3/8/8/8/8/Q7/PPPPPPPP/RNBQKBNR w - - 0 1", "White has 17 pieces"},
        BadFenCase{"third_knight_with_all_pawns", "4k3/8/8/8/8/N7/PPPPPPPP/RN1QKBNR w - - 0 1",
                   "White has more promoted pieces (1) than missing pawns (0)"},
        BadFenCase{"two_promotions_one_missing_pawn", "qqq1k3/ppppppp1/8/8/8/8/8/4K3 w - - 0 1",
                   "Black has more promoted pieces (2) than missing pawns (1)"},
        BadFenCase{"ten_queens", "QQQQQQQQ/QQ6/8/8/8/8/8/k3K3 b - - 0 1",
                   "White has more promoted pieces (9) than missing pawns (8)"},
        // The fields after the placement.
        BadFenCase{"placement_only", "4k3/8/8/8/8/8/8/4K3", "no side to move"},
        BadFenCase{"empty_placement", " w - - 0 1", "rank 8: 'w' is no piece letter or square count"},
        BadFenCase{"side_is_a_word", "4k3/8/8/8/8/8/8/4K3 hello world", "side to move 'hello' is not w or b"},
        BadFenCase{"side_in_capitals", "4k3/8/8/8/8/8/8/4K3 W - - 0 1", "side to move 'W' is not w or b"},
        BadFenCase{"castling_twice", "r3k2r/8/8/8/8/8/8/R3K2R w KQkqKQkq - 0 1",
                   "castling field 'KQkqKQkq' is not - or letters of KQkq"},
        BadFenCase{"castling_letter", "r3k2r/8/8/8/8/8/8/R3K2R w x - 0 1", "castling field 'x' is not - or letters of KQkq"},
        BadFenCase{"castling_dash_and_letter", "r3k2r/8/8/8/8/8/8/R3K2R w -K - 0 1",
                   "castling field '-K' is not - or letters of KQkq"},
        BadFenCase{"en_passant_bad_file", "4k3/8/8/8/4P3/8/8/4K3 b - z3 0 1", "en passant field 'z3' is not - or a square"},
        BadFenCase{"en_passant_bad_rank", "4k3/8/8/4p3/8/8/8/4K3 w - e9 0 1", "en passant field 'e9' is not - or a square"},
        BadFenCase{"en_passant_file_only", "4k3/8/8/4p3/8/8/8/4K3 w - e", "en passant field 'e' is not - or a square"},
        BadFenCase{"en_passant_too_long", "4k3/8/8/4p3/8/8/8/4K3 w - e6e 0 1",
                   "en passant field 'e6e' is not - or a square"},
        BadFenCase{"half_move_clock_word", "4k3/8/8/8/8/8/8/4K3 w - - x 1", "half-move clock 'x' is not a whole number"},
        BadFenCase{"move_number_negative", "4k3/8/8/8/8/8/8/4K3 w - - 0 -1", "move number '-1' is not a whole number"},
        BadFenCase{"trailing_word", "4k3/8/8/8/8/8/8/4K3 w - - 0 1 extra", "'extra' after the move number"},
        BadFenCase{"long_trailing_word", "4k3/8/8/8/8/8/8/4K3 w - - 0 1 abcdefghijklmnopqrstuvwxyz",
                   "'abcdefghijklmnopqrst...' after the move number"},
        // Positions the side to move cannot play on.
        BadFenCase{"black_king_en_prise", "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "Black is in check with White to move"},
        BadFenCase{"white_king_en_prise", "4k3/8/8/8/8/8/4r3/4K3 b - - 0 1", "White is in check with Black to move"},
        BadFenCase{"pawn_checks_the_waiting_king", "4k3/3P4/8/8/8/8/8/4K3 w - - 0 1",
                   "Black is in check with White to move"},
        BadFenCase{"kings_touch", "8/8/8/3kK3/8/8/8/8 b - - 0 1", "the kings touch"},
        BadFenCase{"king_takes_king", "r1k5/rPK5/8/8/8/8/8/8 b - - 0 1", "the kings touch"}),
    CaseName());

// The other side of the material limits, where promotions just equal missing pawns: two queens
// with seven pawns are 1 against 1, nine queens without pawns 8 against 8.
TEST_F(PositionCommand, ReachableMaterialIsAccepted) {
    for (const char* fen : {"qq2k3/ppppppp1/8/8/8/8/8/4K3 w - - 0 1",           // one promotion, one pawn missing
                            "QQQQQQQQ/Q7/8/8/8/8/8/k3K3 b - - 0 1",             // eight promotions, no pawns
                            "3Q4/1Q4Q1/4Q3/8/Q4Q2/3Q4/1Q4p1/1K4k1 w - - 0 1",  // from the perft collection
                            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"}) {
        EXPECT_EQ(run(std::string("position fen ") + fen), "") << fen;
        EXPECT_TRUE(same_position(board_, from_fen(fen))) << fen;
    }
}

// ---------------------------------------------------------------------------
// Castling and en-passant fields that the pieces contradict.

struct FieldCase {
    const char* name;
    // Sent with fields the pieces do not support; the command has to accept it without a warning.
    const char* fen;         // as sent
    const char* equivalent;  // the same position with the fields it can have
};

void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.fen; }

// Unlike a faulty placement, a castling right or en-passant square that does not fit the pieces is
// no reason to refuse the FEN: it is dropped and the rest is loaded.
class ContradictedField : public PositionCommand, public testing::WithParamInterface<FieldCase> {};

TEST_P(ContradictedField, IsClearedOnLoading) {
    const FieldCase& c = GetParam();
    start_elsewhere();
    EXPECT_EQ(run(std::string("position fen ") + c.fen), "");
    const T_Bitboard expected = from_fen(c.equivalent);
    // Rights and flag are compared on their own before the whole record, so that a failure names
    // the field.
    EXPECT_EQ(castling_bytes(board_), castling_bytes(expected)) << c.fen;
    EXPECT_EQ(board_.taking_passage_yes, expected.taking_passage_yes) << c.fen;
    EXPECT_TRUE(same_position(board_, expected)) << c.fen;
    // The key has to be computed after the clearing. Otherwise one position would have two keys,
    // depending on how its FEN was written, and would not be recognised as a repetition of itself.
    EXPECT_EQ(board_.hash_key, expected.hash_key);
}

// Each right needs its own rook and the king at home: a rook on g1 instead of h1 costs just "K", a
// king on f1 costs both White rights. An en-passant square needs the enemy pawn in front of it and
// two empty squares: d6 with White to move wants a black pawn on d5 and nothing on d6 or d7.
INSTANTIATE_TEST_SUITE_P(
    Fields, ContradictedField,
    testing::Values(
        FieldCase{"white_king_side_rook_missing", "r3k2r/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1",
                  "r3k2r/8/8/8/8/8/8/R3K1R1 w Qkq - 0 1"},
        FieldCase{"white_queen_side_rook_missing", "r3k2r/8/8/8/8/8/8/1R2K2R w KQkq - 0 1",
                  "r3k2r/8/8/8/8/8/8/1R2K2R w Kkq - 0 1"},
        FieldCase{"white_king_moved", "r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R4K1R w kq - 0 1"},
        FieldCase{"enemy_rook_in_white_corner", "r3k2r/8/8/8/8/8/8/R3K2r w KQkq - 0 1",
                  "r3k2r/8/8/8/8/8/8/R3K2r w Qkq - 0 1"},
        FieldCase{"black_king_side_rook_missing", "r3k1r1/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
                  "r3k1r1/8/8/8/8/8/8/R3K2R b KQq - 0 1"},
        FieldCase{"black_queen_side_rook_missing", "1r2k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
                  "1r2k2r/8/8/8/8/8/8/R3K2R b KQk - 0 1"},
        FieldCase{"black_king_moved", "r4k1r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "r4k1r/8/8/8/8/8/8/R3K2R b KQ - 0 1"},
        FieldCase{"all_rights_on_bare_kings", "8/8/8/4k3/8/8/8/4K3 w KQkq - 0 1", "8/8/8/4k3/8/8/8/4K3 w - - 0 1"},
        FieldCase{"en_passant_pawn_not_on_e4", "4k3/8/8/8/8/8/4P3/4K3 b - e3 0 1", "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1"},
        FieldCase{"en_passant_for_the_wrong_side", "4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1",
                  "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1"},
        FieldCase{"en_passant_own_pawn", "4k3/8/8/4P3/8/8/8/4K3 w - e6 0 1", "4k3/8/8/4P3/8/8/8/4K3 w - - 0 1"},
        FieldCase{"en_passant_black_to_move_rank_6", "4k3/8/8/4p3/8/8/8/4K3 b - e6 0 1",
                  "4k3/8/8/4p3/8/8/8/4K3 b - - 0 1"},
        FieldCase{"en_passant_wrong_rank", "4k3/8/8/8/4P3/8/8/4K3 b - e4 0 1", "4k3/8/8/8/4P3/8/8/4K3 b - - 0 1"},
        FieldCase{"en_passant_knight_not_pawn", "4k3/8/8/8/4N3/8/8/4K3 b - e3 0 1",
                  "4k3/8/8/8/4N3/8/8/4K3 b - - 0 1"},
        // A square that no double step can just have passed over.
        FieldCase{"en_passant_square_own_piece", "4k3/8/3B4/3pP3/8/8/8/4K3 w - d6 0 1",
                  "4k3/8/3B4/3pP3/8/8/8/4K3 w - - 0 1"},
        FieldCase{"en_passant_square_enemy_piece", "4k3/8/3b4/3pP3/8/8/8/4K3 w - d6 0 1",
                  "4k3/8/3b4/3pP3/8/8/8/4K3 w - - 0 1"},
        FieldCase{"en_passant_start_square_taken", "4k3/3b4/8/3pP3/8/8/8/4K3 w - d6 0 1",
                  "4k3/3b4/8/3pP3/8/8/8/4K3 w - - 0 1"},
        FieldCase{"en_passant_square_taken_black", "4k3/8/8/8/3Pp3/3B4/8/4K3 b - d3 0 1",
                  "4k3/8/8/8/3Pp3/3B4/8/4K3 b - - 0 1"},
        FieldCase{"en_passant_start_square_taken_black", "4k3/8/8/8/3Pp3/8/3N4/4K3 b - d3 0 1",
                  "4k3/8/8/8/3Pp3/8/3N4/4K3 b - - 0 1"}),
    CaseName());

// None of these positions has a pawn that could capture en passant. The flag says that a double
// step was just made, not that it can be answered.
TEST_F(PositionCommand, EnPassantFieldIsKeptBehindTheDoubleStep) {
    for (const char* fen : {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", "4k3/8/8/4p3/8/8/8/4K3 w - e6 0 1",
                            "4k3/8/8/8/P7/8/8/4K3 b - a3 0 1", "4k3/8/8/7p/8/8/8/4K3 w - h6 0 1"}) {
        EXPECT_EQ(run(std::string("position fen ") + fen), "");
        // These FENs have "-" for castling, so the first " - " is that field and the two
        // characters after it are the square: "b - e3" gives "e3".
        const std::string field = std::string(fen).substr(std::string(fen).find(" - ") + 3, 2);
        EXPECT_EQ(board_.taking_passage_yes, 1) << fen;
        EXPECT_EQ(board_.taking_passage_x, field[0] - 'a') << fen;
        EXPECT_EQ(board_.taking_passage_y, field[1] - '1') << fen;
    }
}

// ---------------------------------------------------------------------------
// Missing fields.

TEST_F(PositionCommand, MissingFieldsMeanNoCastlingAndNoEnPassant) {
    start_elsewhere();
    EXPECT_EQ(run("position fen r3k2r/8/8/8/8/8/8/R3K2R w"), "");
    EXPECT_EQ(board_.colour_move, 1);
    EXPECT_EQ(castling_bytes(board_), "----");
    EXPECT_EQ(board_.taking_passage_yes, 0);
    // A field left out and a field written as "-" must lead to the same key.
    EXPECT_EQ(board_.hash_key, from_fen("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1").hash_key);

    EXPECT_EQ(run("position fen r3k2r/8/8/8/8/8/8/R3K2R w KQ"), "");
    EXPECT_EQ(castling_bytes(board_), "QK--");
    EXPECT_EQ(board_.taking_passage_yes, 0);

    // The side to move must be there: without it the FEN is refused.
    start_elsewhere();
    // Taken after start_elsewhere(), with three keys in the history, so that the two refusals
    // below can be seen to change neither the board nor the count.
    const T_Bitboard before = board_;
    EXPECT_EQ(run("position fen r3k2r/8/8/8/8/8/8/R3K2R"), "WARNING ! fen error: no side to move\n");
    EXPECT_TRUE(board_ == before);
    // "moves" ends the FEN here. Read as the next field, it would be reported as a bad side to
    // move and not as a missing one.
    EXPECT_EQ(run("position fen r3k2r/8/8/8/8/8/8/R3K2R moves e1g1"), "WARNING ! fen error: no side to move\n");
    EXPECT_TRUE(board_ == before);
    EXPECT_EQ(game_history_count, 3);

    // Four fields, without the counters, are a whole FEN.
    EXPECT_EQ(run("position fen r3k2r/8/8/8/4P3/8/8/R3K2R b KQkq e3"), "");
    // The fourth field is the last in the line and still counts: e3 is kept, as in the FEN with
    // both counters.
    EXPECT_TRUE(same_position(board_, from_fen("r3k2r/8/8/8/4P3/8/8/R3K2R b KQkq e3 0 1")));
    EXPECT_EQ(board_.taking_passage_yes, 1);
}

TEST_F(PositionCommand, MissingFieldsAreNotReadPastTheLine) {
    // Each line ends inside the buffer; the text beyond holds fields that a
    // reader running on would take.
    const std::string buffer = "position fen r3k2r/8/8/8/4P3/8/8/R3K2R b KQkq e3 0 1";
    // One view over the whole buffer; the cuts below move its end and leave the remaining fields
    // in memory behind it.
    const std::string_view text(buffer);
    // Ends after "b". The rights stand in the buffer right behind and would show up as "QKqk" if
    // they were read.
    EXPECT_EQ(run(text.substr(0, buffer.find(" KQkq"))), "");
    EXPECT_EQ(castling_bytes(board_), "----");
    EXPECT_EQ(board_.taking_passage_yes, 0);

    // Ends after "KQkq", so the rights are read and the e3 behind the end is not.
    EXPECT_EQ(run(text.substr(0, buffer.find(" e3"))), "");
    EXPECT_EQ(castling_bytes(board_), "QKqk");
    EXPECT_EQ(board_.taking_passage_yes, 0);

    const T_Bitboard before = board_;
    // The cut keeps " e" and leaves the "3" outside. A field that is there but incomplete refuses
    // the FEN, while one that is missing altogether, as above, counts as "-".
    EXPECT_EQ(run(text.substr(0, buffer.find(" e3") + 2)), "WARNING ! fen error: en passant field 'e' is not - or a square\n")
        << "an en-passant field of one letter is no square";
    EXPECT_TRUE(board_ == before);
}

TEST_F(PositionCommand, ShortFenFollowedByMoves) {
    // The word "moves" stands where the castling field would be. It has to end the FEN, so that
    // the rights and the en-passant square count as missing and h1h3 is played as a move.
    EXPECT_EQ(run("position fen 4k3/8/8/8/8/8/8/4K2R w moves h1h3"), "");
    EXPECT_EQ(game_history_count, 1);
    EXPECT_TRUE(same_position(board_, from_fen("4k3/8/8/8/8/7R/8/4K3 b - - 1 1")));
}

}  // namespace
