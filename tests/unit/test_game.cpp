// The game record: its blocks, its reset and the actors' start places.
#include <gtest/gtest.h>

#include "game/game.h"
#include "tests/fake_gfx.h"

namespace {

// Checks how a game record is made, reset and deleted, and how its actors return to their starts.
// Each test makes its own game and has to delete it, because the counts of blocks and windows are
// shared by the whole program. A game left behind would upset the exact window counts expected
// here.
TEST(GameRecord, HoldsRecordMazeAndTwoCanvasesAs824Blocks)
{
    const std::int32_t before = outstanding;
    Game *game = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    // The number fits one block for the record, a table and 20 rows for the maze, and a table and
    // 400 rows for each canvas: 1 + 21 + 401 + 401 = 824. Another playfield height would change
    // it.
    EXPECT_EQ(outstanding - before, 824);
    EXPECT_EQ(fake::live_windows(), 1);
    delete_game(game);
    EXPECT_EQ(outstanding, before);
    EXPECT_EQ(fake::live_windows(), 0);
}

TEST(GameRecord, StartsEmptyBlackAndReset)
{
    Game *game = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    EXPECT_EQ(game->cols, 30);
    EXPECT_EQ(game->rows, 20);
    for (int r = 0; r < PLAYFIELD_ROWS; ++r)
        for (int c = 0; c < PLAYFIELD_COLS; ++c)
            ASSERT_EQ(game->maze[r][c], CELL_EMPTY) << c << "," << r;
    for (int y = 0; y < PLAYFIELD_HEIGHT; ++y)
        for (int x = 0; x < PLAYFIELD_WIDTH; ++x)
            ASSERT_EQ(game->canvas[y][x] | game->shown[y][x], 0) << x << "," << y;
    EXPECT_EQ(game->score, 0);
    EXPECT_EQ(game->last_score, 0);
    EXPECT_EQ(game->high_score, 0);
    EXPECT_EQ(game->lives, 3);
    EXPECT_EQ(game->level, 0);
    EXPECT_EQ(game->game_over, 0);
    EXPECT_EQ(game->level_done, 0);
    delete_game(game);
}

TEST(GameRecord, DeletingNullIsReported)
{
    testing::internal::CaptureStderr();
    delete_game(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Don't pass NULL to delete_game\n");
}

TEST(GameRecord, ResetKeepsHighScoreAndFrightTimer)
{
    Game *game = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    // Every field gets a value that differs from its reset value, so one that reset_game skips is
    // noticed.
    game->score = 1234;
    game->last_score = 1200;
    game->lives = 0;
    game->level = 7;
    game->game_over = 1;
    game->level_done = 1;
    game->high_score = 5000;
    game->fright_timer = 17;
    reset_game(game);
    EXPECT_EQ(game->score, 0);
    EXPECT_EQ(game->last_score, 0);
    EXPECT_EQ(game->lives, 3);
    EXPECT_EQ(game->level, 0);
    EXPECT_EQ(game->game_over, 0);
    EXPECT_EQ(game->level_done, 0);
    EXPECT_EQ(game->high_score, 5000);
    EXPECT_EQ(game->fright_timer, 17);
    delete_game(game);
}

TEST(Actors, ResetPutsEveryActorOnItsStart)
{
    Game *game = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
    // The last two numbers are the player's start, which the reset reads from the record.
    game->player = Player{77, 88, DIR_DOWN, 140, 60};
    // The ghosts' homes and speeds are spoiled too, so the reset has to write those itself rather
    // than rely on the old ones.
    for (Ghost &g : game->ghosts)
        g = Ghost{1, 3, 3, DIR_UP, 0, 0, GHOST_EYES};
    reset_actors(game);

    EXPECT_EQ(game->player.x, 140);
    EXPECT_EQ(game->player.y, 60);
    EXPECT_EQ(game->player.dir, DIR_LEFT);
    const Ghost expected[GHOST_COUNT] = {
        {5, 260, 180, DIR_NONE, 260, 180, GHOST_HUNTING},
        {4, 280, 220, DIR_NONE, 280, 220, GHOST_HUNTING},
        {4, 340, 180, DIR_NONE, 340, 180, GHOST_HUNTING},
        {2, 320, 220, DIR_NONE, 320, 220, GHOST_HUNTING},
    };
    for (int i = 0; i < GHOST_COUNT; ++i) {
        const Ghost &g = game->ghosts[i];
        const Ghost &e = expected[i];
        EXPECT_EQ(g.speed, e.speed) << i;
        EXPECT_EQ(g.x, e.x) << i;
        EXPECT_EQ(g.y, e.y) << i;
        EXPECT_EQ(g.dir, e.dir) << i;
        EXPECT_EQ(g.home_x, e.home_x) << i;
        EXPECT_EQ(g.home_y, e.home_y) << i;
        EXPECT_EQ(g.state, e.state) << i;
    }
    delete_game(game);
}

}  // namespace
