// Whole games of the engine against itself under real clocks, as a match
// manager plays them: every answer is timed on the wall clock and charged to
// the mover's clock, every move is checked against the move generators, and
// the games end by the rules of chess (or a move cap).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "board/keys.h"
#include "support/case_name.h"
#include "support/paths.h"
#include "support/referee.h"
#include "uci/position_cmd.h"

namespace {

const char* const SICILIAN = "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2";
const char* const QUEENS_GAMBIT = "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4";

GameSetup self_play(const std::string& fen, TimeControl clock, int max_plies) {
    GameSetup setup;
    setup.white_program = engine_binary;
    setup.black_program = engine_binary;
    setup.fen = fen;
    setup.clock = clock;
    setup.max_plies = max_plies;
    // The sanitizer build starts and answers several times slower.
    if (sanitized_build()) setup.handshake_seconds = 30;
    return setup;
}

std::string joined(const std::vector<std::string>& moves) {
    std::string s;
    for (const std::string& m : moves) s += m + " ";
    return s;
}

// A game that must end by the rules or the cap: no forfeit, no illegal or
// missing move, no self-check line from either engine.
void expect_clean_game(const GameRecord& game) {
    std::cout << "[ game     ] " << game.summary() << "\n[ moves    ] " << joined(game.moves) << std::endl;
    EXPECT_TRUE(game.finished()) << game.summary() << "\nmoves: " << joined(game.moves);
    std::string errors;
    for (const std::string& e : game.engine_errors) errors += "\n  " + e;
    EXPECT_TRUE(game.engine_errors.empty()) << "the engines printed self-check lines:" << errors;
}

T_Bitboard position_from(const std::string& fen) {
    T_Bitboard board{};
    set_position(board, "position fen " + fen);
    return board;
}

bool contains(const std::vector<std::string>& moves, const std::string& m) {
    return std::find(moves.begin(), moves.end(), m) != moves.end();
}

// The referee's own judgement of positions, which every game relies on.
TEST(RefereeTest, JudgesPositions) {
    struct Case {
        const char* fen;
        std::size_t legal;
        bool check;
        bool dead;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 20, false, false},
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 0, true, false},  // mated
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0, false, false},                                // stalemated
        {"8/8/4k3/8/8/4K3/8/8 w - - 0 1", 8, false, true},
        {"8/8/4k3/8/8/4K3/6N1/8 b - - 0 1", 8, false, true},
        {"8/8/4k3/8/8/4K3/6b1/8 w - - 0 1", 6, false, true},
        {"8/8/4k3/8/8/4K3/5nB1/8 w - - 0 1", 15, false, false},  // two minors: mate is possible
        {"8/8/4k3/8/8/4K3/6P1/8 w - - 0 1", 10, false, false},
        {"8/8/4k3/7R/8/4K3/8/8 b - - 0 1", 5, false, false},
        {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", 3, true, false},
    };
    for (const Case& c : cases) {
        const T_Bitboard board = position_from(c.fen);
        EXPECT_EQ(legal_move_texts(board).size(), c.legal) << c.fen;
        EXPECT_EQ(side_to_move_in_check(board), c.check) << c.fen;
        EXPECT_EQ(insufficient_material(board), c.dead) << c.fen;
    }
}

TEST(RefereeTest, NamesSpecialMovesAsTheInterfaceDoes) {
    const T_Bitboard board = position_from("r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1");
    const std::vector<std::string> moves = legal_move_texts(board);
    for (const char* m : {"e1g1", "e1c1", "e5d6", "b7b8q", "b7b8n", "b7a8q", "b7a8r"})
        EXPECT_TRUE(contains(moves, m)) << m << " missing from " << joined(moves);
    EXPECT_FALSE(contains(moves, "e1h1"));
    EXPECT_FALSE(contains(moves, "b7b8"));
}

// Games that start in, or one move from, a decided position.
TEST(GameTest, EndsGamesByTheRules) {
    struct Case {
        const char* fen;
        GameEnd end;
        const char* result;
        std::size_t plies;
    };
    const Case cases[] = {
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", GameEnd::checkmate, "0-1", 0},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", GameEnd::stalemate, "1/2-1/2", 0},
        {"8/8/4k3/8/8/4K3/6N1/8 b - - 0 1", GameEnd::insufficient_material, "1/2-1/2", 0},
        // Mate in one: the engine must play it, and the referee must see it.
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", GameEnd::checkmate, "1-0", 1},
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 b - - 0 1", GameEnd::move_cap, "1/2-1/2", 1},
        // The hundredth reversible half-move: White has no capture and no pawn.
        {"8/p7/8/8/8/8/k7/2K4R w - - 99 80", GameEnd::fifty_moves, "1/2-1/2", 1},
    };
    const TimeControl clock{sanitized_build() ? 5000 : 1000, sanitized_build() ? 50 : 10, 0};
    for (const Case& c : cases) {
        const GameRecord game = play_game(self_play(c.fen, clock, 1));
        EXPECT_EQ(game.end, c.end) << c.fen << "\n" << game.summary();
        EXPECT_EQ(game.result, c.result) << c.fen;
        EXPECT_EQ(game.moves.size(), c.plies) << c.fen << ": " << joined(game.moves);
        EXPECT_TRUE(game.engine_errors.empty()) << c.fen;
    }
}

struct Opening {
    const char* name;
    const char* fen;  // empty: the start position
};

void PrintTo(const Opening& opening, std::ostream* out) { *out << opening.name; }

const Opening OPENINGS[] = {
    {"start_position", ""},
    {"sicilian_black_to_move", SICILIAN},
    {"queens_gambit_declined", QUEENS_GAMBIT},
};

class ClockedGame : public testing::TestWithParam<Opening> {};

// 1 s + 0.01 s: the clock soon runs down to a few tenths of a second, where
// every millisecond of overrun counts. The sanitizer build, several times
// slower, plays one shorter game with more time.
TEST_P(ClockedGame, OneSecondPlusIncrement) {
    if (sanitized_build()) {
        if (GetParam().fen[0] != '\0') GTEST_SKIP() << "one game under the sanitizers";
        expect_clean_game(play_game(self_play(GetParam().fen, {5000, 50, 0}, 40)));
        return;
    }
    expect_clean_game(play_game(self_play(GetParam().fen, {1000, 10, 0}, 200)));
}

INSTANTIATE_TEST_SUITE_P(Openings, ClockedGame, testing::ValuesIn(OPENINGS), CaseName());

// 10 s per 40 moves with "movestogo", long enough for both sides to pass
// the first control (the 40th move of each side gets "movestogo 1").
TEST(GameTest, TenSecondsPerFortyMoves) {
    expect_clean_game(play_game(self_play("", {10000, 0, 40}, 90)));
}

// A fixed 200 ms per move: every answer must come within it; the engine
// keeps 30 ms of it in hand for the pipes and the scheduler (with 10 ms,
// six games at once on a busy machine came up to 11 ms late). It takes
// about half a minute; run with ENGINE_LONG_GAMES=1.
TEST(GameTest, MovetimeTwoHundred) {
    const char* opt_in = std::getenv("ENGINE_LONG_GAMES");
    if (!opt_in || std::string(opt_in) != "1") GTEST_SKIP() << "set ENGINE_LONG_GAMES=1 to play it";
    TimeControl clock;
    clock.movetime_ms = 200;
    expect_clean_game(play_game(self_play(SICILIAN, clock, 160)));
}

// 10 s + 0.1 s takes about half a minute; run with ENGINE_LONG_GAMES=1.
TEST(GameTest, TenSecondsPlusIncrement) {
    const char* opt_in = std::getenv("ENGINE_LONG_GAMES");
    if (!opt_in || std::string(opt_in) != "1") GTEST_SKIP() << "set ENGINE_LONG_GAMES=1 to play it";
    expect_clean_game(play_game(self_play(QUEENS_GAMBIT, {10000, 100, 0}, 200)));
}

}  // namespace
