// The playfield pictures: wall outlines by quarters, dots, blinking pellets,
// the ghosts by state and the player by frame and direction.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "draw/canvas.h"
#include "draw/images.h"
#include "draw/scene.h"
#include "game/game.h"
#include "tests/canvas_fixture.h"
#include "tests/fake_gfx.h"

namespace {

// A wall cell with open cells all round.
const char *const LONE_WALL[20] = {
    "....................",
    "......XXXXXXXX......",
    "....XX........XX....",
    "...X............X...",
    "..X..............X..",
    "..X..............X..",
    ".X................X.",
    ".X................X.",
    ".X................X.",
    ".X................X.",
    ".X................X.",
    ".X................X.",
    ".X................X.",
    ".X................X.",
    "..X..............X..",
    "..X..............X..",
    "...X............X...",
    "....XX........XX....",
    "......XXXXXXXX......",
    "....................",
};

// The left end of a horizontal run of walls; the right end is its mirror.
const char *const RUN_LEFT_END[20] = {
    "....................",
    "......XXXXXXXXXXXXXX",
    "....XX..............",
    "...X................",
    "..X.................",
    "..X.................",
    ".X..................",
    ".X..................",
    ".X..................",
    ".X..................",
    ".X..................",
    ".X..................",
    ".X..................",
    ".X..................",
    "..X.................",
    "..X.................",
    "...X................",
    "....XX..............",
    "......XXXXXXXXXXXXXX",
    "....................",
};

class Scene : public CanvasFixture {
protected:
    void SetUp() override
    {
        // The base setup has to run first, since fill_maze writes through game.
        CanvasFixture::SetUp();
        fill_maze(CELL_EMPTY);
    }

    // The maze is indexed row first, but fill_map takes the number of columns before the number of
    // rows.
    void fill_maze(unsigned char code) { fill_map(game->maze, PLAYFIELD_COLS, PLAYFIELD_ROWS, code); }

    // The 20 x 20 pixels of cell (c, r) as X and . rows.
    std::string cell_picture(int c, int r) const
    {
        // Each row starts with a line break, so a failed comparison prints as a picture. picture()
        // builds its text in the same form, and the two can be compared as strings. For cell (4,
        // 6) the pixels read are x 80 to 99 and y 120 to 139.
        std::string text;
        for (int y = r * 20; y < r * 20 + 20; ++y) {
            text += '\n';
            for (int x = c * 20; x < c * 20 + 20; ++x)
                text += game->canvas[y][x] ? 'X' : '.';
        }
        return text;
    }
};

// Mirroring reverses the characters within each row and keeps the order of the rows, so it swaps
// left and right only. The array must hold 20 rows, as the loop reads that many.
std::string picture(const char *const *rows, bool mirrored = false)
{
    std::string text;
    for (int i = 0; i < 20; ++i) {
        std::string row = rows[i];
        if (mirrored)
            row = std::string(row.rbegin(), row.rend());
        text += '\n' + row;
    }
    return text;
}

TEST_F(Scene, LoneWallOrGateIsARoundedSquare)
{
    for (unsigned char code : {CELL_WALL, CELL_GATE}) {
        fill_maze(CELL_EMPTY);
        game->maze[6][4] = code;
        // Wipes the outline of the previous code. If it stayed, a gate that drew nothing would
        // still pass on the wall's pixels.
        clear_canvas(game);
        draw_maze(game, 0);
        EXPECT_EQ(cell_picture(4, 6), picture(LONE_WALL)) << int(code);
        const std::string expected = picture(LONE_WALL);
        // cell_picture sees just its own cell, so the total catches stray pixels elsewhere. The
        // expected figure is counted from the picture, which has 52 marks.
        EXPECT_EQ(lit(), std::count(expected.begin(), expected.end(), 'X')) << "nothing outside the cell";
    }
}

// Five cells in a row: the ends, 5 and 9, have one wall neighbour each and close with round
// corners, while 6 to 8 have one on both sides and show no upright line. Their sides lie one pixel
// inside the cell, at 100 + 1 and 100 + 18.
TEST_F(Scene, HorizontalRunHasStraightSidesAndRoundEnds)
{
    for (int c = 5; c <= 9; ++c)
        game->maze[5][c] = CELL_WALL;
    draw_maze(game, 0);
    EXPECT_EQ(cell_picture(5, 5), picture(RUN_LEFT_END));
    EXPECT_EQ(cell_picture(9, 5), picture(RUN_LEFT_END, true));
    for (int c = 6; c <= 8; ++c)
        for (int y = 100; y < 120; ++y)
            for (int x = c * 20; x < c * 20 + 20; ++x)
                ASSERT_EQ(game->canvas[y][x], (y == 101 || y == 118) ? 1 : 0) << x << "," << y;
}

// Cell (4, 4) has wall on all eight sides, corners included, so no quarter of it has an edge to
// draw. Only its pixels, 80 to 99 both ways, are checked; the cells around it do carry outlines.
TEST_F(Scene, InsideOfASolidBlockStaysBlack)
{
    for (int r = 3; r <= 5; ++r)
        for (int c = 3; c <= 5; ++c)
            game->maze[r][c] = CELL_WALL;
    draw_maze(game, 0);
    for (int y = 80; y < 100; ++y)
        for (int x = 80; x < 100; ++x)
            ASSERT_EQ(game->canvas[y][x], 0) << x << "," << y;
}

// Cell (0, 5) has its left neighbour in column 29. With that one cell open, it must draw a line at
// x 1 over its full height, just as it would beside an open cell within the maze.
TEST_F(Scene, NeighboursWrapAcrossTheLeftEdge)
{
    fill_maze(CELL_WALL);
    game->maze[5][29] = CELL_EMPTY;
    draw_maze(game, 0);
    for (int y = 100; y < 120; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(game->canvas[y][x], x == 1 ? 1 : 0) << x << "," << y;
    // The open cell's other three sides: one line each, 20 pixels long.
    for (int y = 100; y < 120; ++y)
        EXPECT_EQ(game->canvas[y][578], 1) << y;
    // Canvas pixels are 0 or 1, so the & is 1 only when both lines are lit. Row 4 ends with its
    // line at 80 + 18 = 98, and row 6 begins with its own at 120 + 1 = 121.
    for (int x = 580; x < 600; ++x)
        EXPECT_EQ(game->canvas[98][x] & game->canvas[121][x], 1) << x;
    // Four lines of 20 pixels and no more: the cells touching the opening only by a corner add
    // nothing, and neither do the outer edges of the playfield, whose neighbours across the wrap
    // are walls.
    EXPECT_EQ(lit(), 4 * 20);
}

// The same check turned by a quarter: cell (7, 0) looks up into row 19. The other three lines lie
// at y 18 * 20 + 18 = 378, x 6 * 20 + 18 = 138 and x 8 * 20 + 1 = 161.
TEST_F(Scene, NeighboursWrapAcrossTheTopEdge)
{
    fill_maze(CELL_WALL);
    game->maze[19][7] = CELL_EMPTY;
    draw_maze(game, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 140; x < 160; ++x)
            ASSERT_EQ(game->canvas[y][x], y == 1 ? 1 : 0) << x << "," << y;
    for (int x = 140; x < 160; ++x)
        EXPECT_EQ(game->canvas[378][x], 1) << x;
    for (int y = 380; y < 400; ++y)
        EXPECT_EQ(game->canvas[y][138] & game->canvas[y][161], 1) << y;
    EXPECT_EQ(lit(), 4 * 20);
}

// The rest of the maze is empty from SetUp, so a total of 0 covers the empty cells and the unknown
// code at once.
TEST_F(Scene, EmptyCellsDrawNothing)
{
    game->maze[2][2] = 2;  // a code with no picture
    draw_maze(game, 0);
    EXPECT_EQ(lit(), 0);
}

// The pellet shows in frames 0 to 2, is dark in 3 to 5 and returns at 6; 13 frames cover two full
// rounds and the start of a third. The dot gives 4 lit pixels in all of them and the pellet 12
// more.
TEST_F(Scene, DotsShowEveryFramePelletsThreeOfSix)
{
    game->maze[4][3] = CELL_DOT;
    game->maze[4][8] = CELL_PELLET;
    for (int frame = 0; frame <= 12; ++frame) {
        clear_canvas(game);
        draw_maze(game, frame);
        const bool lit_pellet = frame % 6 <= 2;
        EXPECT_EQ(game->canvas[89][69] & game->canvas[90][70], 1) << "dot, frame " << frame;
        EXPECT_EQ(lit(), 4 + (lit_pellet ? 12 : 0)) << "frame " << frame;
        // In the dark frames the total of 4 already proves that no part of the pellet is drawn.
        if (lit_pellet) {
            EXPECT_TRUE(square_is(img::power_pellet, 10, 165, 85)) << "frame " << frame;
        }
    }
}

// Blinking starts below 30: at 30 the frightened picture still stands although the number is even.
// Below that, the odd values 29 and 27 keep it and the even values 28 and 0 show the plain ghost.
// Other states ignore the timer, and an unknown state draws the plain ghost.
TEST_F(Scene, FrightenedGhostBlinksInTheLastThirtyFrames)
{
    struct Case {
        std::int32_t state, fright_timer;
        const unsigned char *image;
    };
    // clang-format off
    const Case cases[] = {
        {GHOST_FRIGHTENED, 31, img::ghost_frightened}, {GHOST_FRIGHTENED, 30, img::ghost_frightened},
        {GHOST_FRIGHTENED, 29, img::ghost_frightened}, {GHOST_FRIGHTENED, 28, img::ghost},
        {GHOST_FRIGHTENED, 27, img::ghost_frightened}, {GHOST_FRIGHTENED, 0, img::ghost},
        {GHOST_FRIGHTENED, 200, img::ghost_frightened}, {GHOST_HUNTING, 31, img::ghost},
        {GHOST_EYES, 31, img::ghost_eyes},           {GHOST_EYES, 28, img::ghost_eyes},
        {7, 31, img::ghost},
    };
    // clang-format on
    for (const Case &c : cases) {
        Ghost ghost{};
        ghost.x = 100;
        ghost.y = 60;
        ghost.state = c.state;
        // The timer belongs to the game and not to the ghost, so it has to be set here before
        // drawing.
        game->fright_timer = c.fright_timer;
        clear_canvas(game);
        draw_ghost(game, &ghost);
        EXPECT_TRUE(square_is(c.image, 20, 100, 60)) << "state " << c.state << " timer " << c.fright_timer;
    }
}

// Odd frames show the closed mouth whatever the direction. On even frames two pictures serve all
// facings: left is the right one mirrored, up is the down one mirrored, and a player without a
// direction faces right.
TEST_F(Scene, PlayerShowsMouthByFrameAndFacing)
{
    struct Case {
        std::int32_t frame, dir;
        const unsigned char *image;
        int mirror_lr, mirror_tb;
    };
    // clang-format off
    const Case cases[] = {
        {1, DIR_LEFT, img::player_closed, 0, 0}, {3, DIR_UP, img::player_closed, 0, 0},
        {5, DIR_RIGHT, img::player_closed, 0, 0}, {0, DIR_LEFT, img::player_right, 1, 0},
        {2, DIR_DOWN, img::player_down, 0, 0},  {4, DIR_UP, img::player_down, 0, 1},
        {6, DIR_RIGHT, img::player_right, 0, 0}, {0, DIR_NONE, img::player_right, 0, 0},
    };
    // clang-format on
    for (const Case &c : cases) {
        Player player{};
        player.x = 200;
        player.y = 140;
        player.dir = c.dir;
        clear_canvas(game);
        draw_player(game, &player, c.frame);
        // The window reaches 10 pixels past the 20 x 20 picture on each side, so pixels drawn
        // outside it count as wrong too. Counting gives one failure per case instead of up to
        // 1600.
        int wrong = 0;
        for (int cy = 130; cy < 170; ++cy)
            for (int cx = 190; cx < 230; ++cx)
                wrong += game->canvas[cy][cx] !=
                         stamped_pixel(c.image, 200, 140, c.mirror_lr, c.mirror_tb, cx, cy);
        EXPECT_EQ(wrong, 0) << "frame " << c.frame << " dir " << c.dir;
    }
}

// With the player at x 200, column 0 goes to 200 + 20 = 220 and column 16 to 200 + 4 = 204, so
// facing left the extent is 204 to 220 and not 200 to 216.
TEST_F(Scene, MirroredFacingsSitOnePixelRightOrLower)
{
    // The white extent of the open-mouthed player at (200, 140) along one
    // axis: the image spans its columns or rows 0 to 16, and a mirror puts
    // image index k at 20 - k, one pixel past where an unmirrored 16 - k lands.
    // clang-format off
    const struct {
        std::int32_t dir;
        bool across;  // the extent in x, else in y
        int first, last;
    } cases[] = {
        {DIR_RIGHT, true, 200, 216},
        {DIR_LEFT, true, 204, 220},  // the mouth's tips, column 16, at 204
        {DIR_DOWN, false, 140, 156},
        {DIR_UP, false, 144, 160},   // the mouth's corners, row 16, at 144
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dir);
        Player player{200, 140, c.dir, 0, 0};
        clear_canvas(game);
        draw_player(game, &player, 0);
        // Both start outside the window scanned, so a player that drew nothing would keep 600 and
        // -1 and fail.
        int first = 600, last = -1;
        for (int y = 130; y < 170; ++y)
            for (int x = 190; x < 230; ++x)
                if (game->canvas[y][x]) {
                    first = std::min(first, c.across ? x : y);
                    last = std::max(last, c.across ? x : y);
                }
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

}  // namespace
