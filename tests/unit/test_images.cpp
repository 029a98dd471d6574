// The built-in images against their pictures, drawn out here row by row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/canvas.h"
#include "draw/images.h"
#include "game/game.h"
#include "tests/canvas_fixture.h"
#include "tests/fake_gfx.h"

namespace {

// Checks the built-in images, stored one byte per pixel, against pictures drawn as text, X for 1
// and a dot for 0. The grids come first, 20 by 20 for sprites and labels, 10 by 10 for tiles;
// all_images pairs them with the image data, except for the digits, which sit in one table and are
// matched through DIGIT_GRIDS. picture_of turns either form into the same text, so a mismatch
// prints as two pictures. Other tests check byte values, wall positions and eye pixels without the
// grids, and the last two draw on the game's canvas and read the pixels back.
const char *const GHOST[] = {
    ".......XXXXXX.......",
    ".....XX......XX.....",
    "....X..........X....",
    "...X............X...",
    "...X............X...",
    "..X..............X..",
    ".X................X.",
    ".X.....XX..XX.....X.",
    ".X.....XX..XX.....X.",
    "X..................X",
    "X..................X",
    "X..................X",
    "X..................X",
    "X..................X",
    "X..................X",
    "X..................X",
    "X..................X",
    "X...X...X..X...X...X",
    ".X..X...X..X...X..X.",
    "..XX.XXX.XX.XXX.XX..",
};
// Filled where GHOST has only an outline, with the eyes left as holes in rows 7 and 8, columns 7,
// 8, 11 and 12. GhostEyesAreWhiteInGhostAndBlackWhenFrightened ties the three ghost images
// together, so moving the eyes means changing all three.
const char *const GHOST_FRIGHTENED[] = {
    ".......XXXXXX.......",
    ".....XXXXXXXXXX.....",
    "....XXXXXXXXXXXX....",
    "...XXXXXXXXXXXXXX...",
    "...XXXXXXXXXXXXXX...",
    "..XXXXXXXXXXXXXXXX..",
    ".XXXXXXXXXXXXXXXXXX.",
    ".XXXXXX..XX..XXXXXX.",
    ".XXXXXX..XX..XXXXXX.",
    "XXXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXX",
    ".XXXXXXXXXXXXXXXXXX.",
    "..XX.XXX.XX.XXX.XX..",
};
// Only the eight eye pixels, in the same places as in the other two ghosts, so that drawing this
// image at the same spot lines up with them.
const char *const GHOST_EYES[] = {
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    ".......XX..XX.......",
    ".......XX..XX.......",
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
};
const char *const PLAYER_CLOSED[] = {
    ".......XXXXXX.......",
    ".....XXXXXXXXXX.....",
    "...XXXXXXXXXXXXXX...",
    "..XXXXXXXXXXXXXXXX..",
    "..XXXXXXXXXXXXXXXX..",
    ".XXXXXXXXXXXXXXXXXX.",
    ".XXXXXXXXXXXXXXXXXX.",
    "XXXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXX",
    ".XXXXXXXXXXXXXXXXXX.",
    ".XXXXXXXXXXXXXXXXXX.",
    "..XXXXXXXXXXXXXXXX..",
    "..XXXXXXXXXXXXXXXX..",
    "...XXXXXXXXXXXXXX...",
    ".....XXXXXXXXXX.....",
    ".......XXXXXX.......",
};
// The same disc as PLAYER_CLOSED with a wedge cut from the right. Rows 0 to 2 and 17 to 19 are
// unchanged, and the cut is deepest at rows 9 and 10, where only columns 0 to 9 stay lit.
const char *const PLAYER_RIGHT[] = {
    ".......XXXXXX.......",
    ".....XXXXXXXXXX.....",
    "...XXXXXXXXXXXXXX...",
    "..XXXXXXXXXXXXXX....",
    "..XXXXXXXXXXXXX.....",
    ".XXXXXXXXXXXXX......",
    ".XXXXXXXXXXXX.......",
    "XXXXXXXXXXXX........",
    "XXXXXXXXXXX.........",
    "XXXXXXXXXX..........",
    "XXXXXXXXXX..........",
    "XXXXXXXXXXX.........",
    "XXXXXXXXXXXX........",
    ".XXXXXXXXXXXX.......",
    ".XXXXXXXXXXXXX......",
    "..XXXXXXXXXXXXX.....",
    "..XXXXXXXXXXXXXX....",
    "...XXXXXXXXXXXXXX...",
    ".....XXXXXXXXXX.....",
    ".......XXXXXX.......",
};
// PLAYER_RIGHT with rows and columns swapped: row 3 there is lit from column 2 to 15, and column 3
// here from row 2 to 15. A change to one mouth has to be mirrored in the other to keep them alike.
const char *const PLAYER_DOWN[] = {
    ".......XXXXXX.......",
    ".....XXXXXXXXXX.....",
    "...XXXXXXXXXXXXXX...",
    "..XXXXXXXXXXXXXXXX..",
    "..XXXXXXXXXXXXXXXX..",
    ".XXXXXXXXXXXXXXXXXX.",
    ".XXXXXXXXXXXXXXXXXX.",
    "XXXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXX..XXXXXXXXX",
    "XXXXXXXX....XXXXXXXX",
    "XXXXXXX......XXXXXXX",
    ".XXXXX........XXXXX.",
    ".XXXX..........XXXX.",
    "..XX............XX..",
    "..X..............X..",
    "....................",
    "....................",
    "....................",
};
// Three letters share one 20 by 20 sprite: they start at columns 0, 6 and 13, with columns 5, 12
// and 19 blank, and use rows 6 to 16.
const char *const LABEL_YOU[] = {
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "X...X..XXXX..X....X.",
    "X...X.X....X.X....X.",
    "X...X.X....X.X....X.",
    "X...X.X....X.X....X.",
    "X...X.X....X.X....X.",
    ".XXX..X....X.X....X.",
    "..X...X....X.X....X.",
    "..X...X....X.X....X.",
    "..X...X....X.X....X.",
    "..X...X....X.X....X.",
    "..X....XXXX...XXXX..",
    "....................",
    "....................",
    "....................",
};
// Laid out on the same columns and rows as LABEL_YOU, with an identical middle letter.
const char *const LABEL_TOP[] = {
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "XXXXX..XXXX..XXXXX..",
    "..X...X....X.X....X.",
    "..X...X....X.X....X.",
    "..X...X....X.X....X.",
    "..X...X....X.X....X.",
    "..X...X....X.XXXXX..",
    "..X...X....X.X......",
    "..X...X....X.X......",
    "..X...X....X.X......",
    "..X...X....X.X......",
    "..X....XXXX..X......",
    "....................",
    "....................",
    "....................",
};
// The line sits in column 1, not 0. WALL_RIGHT mirrors it in column 8, and the top and bottom
// walls use rows 1 and 8.
const char *const WALL_LEFT[] = {
    ".X........",
    ".X........",
    ".X........",
    ".X........",
    ".X........",
    ".X........",
    ".X........",
    ".X........",
    ".X........",
    ".X........",
};
const char *const WALL_RIGHT[] = {
    "........X.",
    "........X.",
    "........X.",
    "........X.",
    "........X.",
    "........X.",
    "........X.",
    "........X.",
    "........X.",
    "........X.",
};
const char *const WALL_TOP[] = {
    "..........",
    "XXXXXXXXXX",
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
};
const char *const WALL_BOTTOM[] = {
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "XXXXXXXXXX",
    "..........",
};
// The ends of the curve meet the straight pieces: row 1 leaves on the right where WALL_TOP carries
// on, and column 1 leaves at the bottom where WALL_LEFT carries on. Moving a wall line would break
// the join with the corners.
const char *const CORNER_TOP_LEFT[] = {
    "..........",
    "......XXXX",
    "....XX....",
    "...X......",
    "..X.......",
    "..X.......",
    ".X........",
    ".X........",
    ".X........",
    ".X........",
};
const char *const CORNER_TOP_RIGHT[] = {
    "..........",
    "XXXX......",
    "....XX....",
    "......X...",
    ".......X..",
    ".......X..",
    "........X.",
    "........X.",
    "........X.",
    "........X.",
};
// Ends in column 8 at the top and row 8 on the left, to meet WALL_RIGHT and WALL_BOTTOM.
const char *const CORNER_BOTTOM_RIGHT[] = {
    "........X.",
    "........X.",
    "........X.",
    "........X.",
    ".......X..",
    ".......X..",
    "......X...",
    "....XX....",
    "XXXX......",
    "..........",
};
const char *const CORNER_BOTTOM_LEFT[] = {
    ".X........",
    ".X........",
    ".X........",
    ".X........",
    "..X.......",
    "..X.......",
    "...X......",
    "....XX....",
    "......XXXX",
    "..........",
};
const char *const DOT[] = {
    "..........",
    "..........",
    "..........",
    "..........",
    "....XX....",
    "....XX....",
    "..........",
    "..........",
    "..........",
    "..........",
};
// Twelve pixels around the same centre as DOT, which lights only the middle four.
const char *const POWER_PELLET[] = {
    "..........",
    "..........",
    "..........",
    "....XX....",
    "...XXXX...",
    "...XXXX...",
    "....XX....",
    "..........",
    "..........",
    "..........",
};
const char *const LIFE_ICON[] = {
    "...XXXX...",
    "..XXXXXX..",
    ".XXXXXX...",
    "XXXXXX....",
    "XXXXX.....",
    "XXXXX.....",
    "XXXXXX....",
    ".XXXXXX...",
    "..XXXXXX..",
    "...XXXX...",
};
// Column 9 is blank in all ten digits, so digits placed 10 pixels apart do not touch. This is the
// only one that uses column 0.
const char *const DIGIT_0[] = {
    "...XXX....",
    "..X...X...",
    ".X.....X..",
    "X.......X.",
    "X.......X.",
    "X.......X.",
    "X.......X.",
    ".X.....X..",
    "..X...X...",
    "...XXX....",
};
const char *const DIGIT_1[] = {
    "....X.....",
    "...XX.....",
    "..X.X.....",
    "....X.....",
    "....X.....",
    "....X.....",
    "....X.....",
    "....X.....",
    "....X.....",
    "..XXXXX...",
};
const char *const DIGIT_2[] = {
    "....XX....",
    "...X..X...",
    "..X....X..",
    ".......X..",
    ".......X..",
    ".......X..",
    "......X...",
    ".....X....",
    "....X.....",
    "..XXXXXXX.",
};
const char *const DIGIT_3[] = {
    ".XXXXXX...",
    "......X...",
    ".....X....",
    "....X.....",
    "...X......",
    "....XX....",
    "......X...",
    "......X...",
    "..X...X...",
    "...XXX....",
};
const char *const DIGIT_4[] = {
    "......X...",
    ".....XX...",
    "....X.X...",
    "...X..X...",
    "..X...X...",
    ".X....X...",
    ".XXXXXXX..",
    "......X...",
    "......X...",
    "......X...",
};
const char *const DIGIT_5[] = {
    ".XXXXXXX..",
    ".X........",
    ".X........",
    ".XXXX.....",
    ".....XX...",
    ".......X..",
    ".......X..",
    ".......X..",
    ".....XX...",
    ".XXXX.....",
};
const char *const DIGIT_6[] = {
    ".....XXX..",
    "...XX.....",
    "..X.......",
    ".X.XXXX...",
    ".XX....X..",
    ".X......X.",
    ".X......X.",
    ".X......X.",
    "..X....X..",
    "...XXXX...",
};
const char *const DIGIT_7[] = {
    ".XXXXXXX..",
    ".......X..",
    ".......X..",
    "......X...",
    "......X...",
    ".....X....",
    ".....X....",
    "....X.....",
    "....X.....",
    "....X.....",
};
const char *const DIGIT_8[] = {
    "...XXXX...",
    "..X....X..",
    ".X......X.",
    "..X....X..",
    "...XXXX...",
    "..X....X..",
    ".X......X.",
    ".X......X.",
    "..X....X..",
    "...XXXX...",
};
const char *const DIGIT_9[] = {
    "...XXXX...",
    "..X....X..",
    ".X......X.",
    ".X......X.",
    "..X....XX.",
    "...XXXX.X.",
    ".......X..",
    ".......X..",
    ".X....X...",
    "..XXXX....",
};

// One image and its expected picture. The size is the side in pixels, so image must hold size *
// size bytes and grid must have size rows; both are bare pointers, and nothing here checks their
// lengths.
struct Case {
    const char *name;
    const unsigned char *image;
    int size;
    const char *const *grid;
};

// The list behind EachMatchesItsPicture and HoldOnlyZeroAndOne: a new image is covered by them
// only once it has an entry here. The digits are left out because they share one block, which the
// tests handle separately.
const std::vector<Case> &all_images()
{
    static const std::vector<Case> cases = {
        {"ghost", img::ghost, 20, GHOST},
        {"ghost_frightened", img::ghost_frightened, 20, GHOST_FRIGHTENED},
        {"ghost_eyes", img::ghost_eyes, 20, GHOST_EYES},
        {"player_closed", img::player_closed, 20, PLAYER_CLOSED},
        {"player_right", img::player_right, 20, PLAYER_RIGHT},
        {"player_down", img::player_down, 20, PLAYER_DOWN},
        {"label_you", img::label_you, 20, LABEL_YOU},
        {"label_top", img::label_top, 20, LABEL_TOP},
        {"wall_left", img::wall_left, 10, WALL_LEFT},
        {"wall_right", img::wall_right, 10, WALL_RIGHT},
        {"wall_top", img::wall_top, 10, WALL_TOP},
        {"wall_bottom", img::wall_bottom, 10, WALL_BOTTOM},
        {"corner_top_left", img::corner_top_left, 10, CORNER_TOP_LEFT},
        {"corner_top_right", img::corner_top_right, 10, CORNER_TOP_RIGHT},
        {"corner_bottom_right", img::corner_bottom_right, 10, CORNER_BOTTOM_RIGHT},
        {"corner_bottom_left", img::corner_bottom_left, 10, CORNER_BOTTOM_LEFT},
        {"dot", img::dot, 10, DOT},
        {"power_pellet", img::power_pellet, 10, POWER_PELLET},
        {"life_icon", img::life_icon, 10, LIFE_ICON},
    };
    return cases;
}

// clang-format off
const char *const *const DIGIT_GRIDS[10] = {
    DIGIT_0, DIGIT_1, DIGIT_2, DIGIT_3, DIGIT_4, DIGIT_5, DIGIT_6, DIGIT_7, DIGIT_8, DIGIT_9,
};
// clang-format on

// The image's rows as X and . text, for readable failures.
std::string picture_of(const unsigned char *image, int size)
{
    // Pixels are read row by row, so row i, column j is byte i * size + j: in a 20-wide sprite,
    // row 7, column 11 is byte 151. A byte that is neither 0 nor 1 becomes a question mark, which
    // no grid contains, so it fails the comparison.
    std::string text;
    for (int i = 0; i < size; ++i) {
        // The newline goes before each row, as in the grid overload, so the first row starts on
        // its own line in a failure message and the columns line up.
        text += '\n';
        for (int j = 0; j < size; ++j)
            text += image[i * size + j] == 1 ? 'X' : (image[i * size + j] == 0 ? '.' : '?');
    }
    return text;
}

// Builds the same text from a drawn grid. Rows are taken whole, not cut to size, so a row drawn
// too short or too long shows up as a mismatch.
std::string picture_of(const char *const *grid, int size)
{
    std::string text;
    for (int i = 0; i < size; ++i)
        text += '\n' + std::string(grid[i]);
    return text;
}

TEST(Images, EachMatchesItsPicture)
{
    for (const Case &c : all_images())
        EXPECT_EQ(picture_of(c.image, c.size), picture_of(c.grid, c.size)) << c.name;
}

// Digit d starts at d * TILE_BYTES, so this checks the order of the digits as well as their
// shapes: two swapped digits would both fail.
TEST(Images, DigitTableHoldsTheTenDigitsInOrder)
{
    for (int d = 0; d < 10; ++d)
        EXPECT_EQ(picture_of(img::digits + d * img::TILE_BYTES, 10), picture_of(DIGIT_GRIDS[d], 10))
            << "digit " << d;
    // Ten digits of 100 bytes each, with no padding or extra entry. The sizeof works only while
    // the header declares digits as an array with a known size.
    EXPECT_EQ(sizeof img::digits, 1000u);
}

// Uses the plain number 700 instead of TILE_BYTES, so a wrong value in that constant cannot hide a
// shifted table.
TEST(Images, DigitSevenStarts700BytesIn)
{
    const unsigned char *seven = img::digits + 700;
    EXPECT_EQ(picture_of(seven, 10), picture_of(DIGIT_7, 10));
}

TEST(Images, HoldOnlyZeroAndOne)
{
    // Each pair is a start and a byte count: 400 for a sprite, 100 for a tile, and 1000 for the
    // digits taken as one run.
    std::vector<std::pair<const unsigned char *, int>> blocks;
    for (const Case &c : all_images())
        blocks.push_back({c.image, c.size * c.size});
    blocks.push_back({img::digits, 1000});
    for (const auto &b : blocks)
        for (int k = 0; k < b.second; ++k)
            ASSERT_LE(b.first[k], 1) << "byte " << k;
}

// The straight pieces each light one whole line one pixel inside their edge.
TEST(Images, StraightPiecesLieOnePixelInside)
{
    struct Line {
        const unsigned char *tile;
        bool column;  // a column, else a row
        int at;
    };
    // For each piece, whether its line is a column or a row, and which one.
    const Line lines[] = {
        {img::wall_left, true, 1},
        {img::wall_right, true, 8},
        {img::wall_top, false, 1},
        {img::wall_bottom, false, 8},
    };
    // Checks all 100 cells, the dark ones too. For wall_right, cell 3,8 has j equal to 8 and must
    // be 1, while cell 3,1 must be 0.
    for (const Line &l : lines)
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j)
                EXPECT_EQ(l.tile[i * 10 + j], (l.column ? j : i) == l.at ? 1 : 0) << i << "," << j;
}

// Compares three sprites byte by byte. An eye pixel must be lit in the ghost and dark in the
// frightened one; any other lit pixel of the ghost, its outline, must be lit in both. Pixels dark
// in both the ghost and the eyes are not checked here.
TEST(Images, GhostEyesAreWhiteInGhostAndBlackWhenFrightened)
{
    int eyes = 0;
    for (int k = 0; k < img::SPRITE_BYTES; ++k) {
        if (img::ghost_eyes[k]) {
            ++eyes;
            EXPECT_EQ(img::ghost[k], 1) << k;
            EXPECT_EQ(img::ghost_frightened[k], 0) << k;
        } else if (img::ghost[k]) {
            EXPECT_EQ(img::ghost_frightened[k], 1) << k;
        }
    }
    // Two eyes of 2 by 2 pixels. Without this count, an all-dark ghost_eyes would skip the eye
    // checks unnoticed.
    EXPECT_EQ(eyes, 8);
}

using ImagesOnCanvas = CanvasFixture;

TEST_F(ImagesOnCanvas, GhostEyesSetExactlyEightPixels)
{
    // The position is given x first, while the canvas is indexed y first. Eye columns 7, 8, 11 and
    // 12 land on x 47, 48, 51 and 52, and rows 7 and 8 on y 67 and 68.
    stamp_sprite(game, img::ghost_eyes, 40, 60);
    // The total and the eight positions below work together: if eight pixels are lit and all eight
    // expected ones are among them, nothing else is.
    EXPECT_EQ(lit(), 8);
    for (int y : {67, 68})
        for (int x : {47, 48, 51, 52})
            EXPECT_EQ(game->canvas[y][x], 1) << x << "," << y;
}

TEST_F(ImagesOnCanvas, DotLightsTheMiddleFourAndClearsItsSquare)
{
    // Lights a 20 by 20 square first, so that the zeros of the tile have something to clear. On a
    // dark canvas, a put_tile that skipped zeros would pass too.
    for (int y = 40; y < 60; ++y)
        for (int x = 60; x < 80; ++x)
            game->canvas[y][x] = 1;
    // Places the 10 by 10 tile in the middle of the lit square, leaving a border of 5 lit pixels
    // on every side.
    put_tile(game, img::dot, 60 + 5, 40 + 5);
    for (int y = 45; y < 55; ++y)
        for (int x = 65; x < 75; ++x) {
            // The dot's pixels at columns and rows 4 and 5, moved by the tile's corner: 65 + 4 is
            // 69 and 45 + 4 is 49.
            const bool middle = (x == 69 || x == 70) && (y == 49 || y == 50);
            EXPECT_EQ(game->canvas[y][x], middle ? 1 : 0) << x << "," << y;
        }
    EXPECT_EQ(game->canvas[44][64], 1);  // outside the tile: untouched
}

}  // namespace
