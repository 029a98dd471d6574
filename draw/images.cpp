// The built-in images, written as their pictures: X is a white pixel, . a
// black one. A block holds several pictures side by side, three spaces apart.
// The bytes are made from the pictures at compile time.
#include "draw/images.h"

namespace {

// Turns rows of text into arrays of 0 and 1 bytes while compiling, so a malformed picture stops
// the build and nothing is left to convert at run time. The static_asserts run block_ok over the
// text blocks; picture and digit_table then cut the blocks up through read_picture and keep the
// results in Bytes constants. The references in namespace img hand those arrays to other files
// without a copy. A picture is chosen only by its place in its block, so the order within a block
// and the index that names it must change together.
constexpr int SPRITE = img::SPRITE_SIDE;
constexpr int TILE = img::TILE_SIDE;
constexpr int GAP = 3;  // spaces between pictures standing side by side

// The array sits in a struct because a C++ function can't return a bare array, while picture and
// digit_table must return their bytes by value to initialise constants.
template <int N>
struct Bytes {
    // Rows run from the top and pixels from the left with no padding, so the pixel in row i,
    // column j of a picture is at i * side + j. Row 2, column 3 of a tile is byte 23.
    // stamp_sprite_flipped and put_tile step through images in the same way.
    unsigned char px[N];
};

// Length of a row of text.
constexpr int row_length(const char *row)
{
    // Counts in an int by hand so that it can run inside a static_assert, which std::strlen is not
    // guaranteed to do.
    int n = 0;
    // The closing null is not counted. A block written with too few strings ends in null pointers,
    // and reading through one here is not a constant expression, so that mistake stops the build
    // as well.
    while (row[n] != '\0')
        ++n;
    return n;
}

// True when every row holds count pictures of size pixels a side, made of
// X and . only, parted by exactly GAP spaces.
template <int ROWS>
constexpr bool block_ok(const char *const (&rows)[ROWS], int size, int count)
{
    // There is one gap fewer than there are pictures: four tiles need 4 * 10 + 3 * 3 = 49
    // characters, five need 62, and a lone sprite needs exactly 20.
    const int width = count * size + (count - 1) * GAP;
    for (int i = 0; i < ROWS; ++i) {
        // The length is settled before the characters are looked at, so the loop below can't index
        // past the end of a short row.
        if (ROWS != size || row_length(rows[i]) != width)
            return false;
        for (int j = 0; j < width; ++j) {
            const char c = rows[i][j];
            // Each picture and the gap after it make one period. For tiles that is 13 columns: j =
            // 9 gives 9, a pixel; j = 10 to 12 give 10 to 12, the gap; j = 13 gives 0, the first
            // pixel of the next picture.
            const bool gap = j % (size + GAP) >= size;
            // Gap columns take a space and nothing else, picture columns X or a point. A picture
            // shifted by one column is therefore caught even when the row's total length is right.
            if (gap ? c != ' ' : c != 'X' && c != '.')
                return false;
        }
    }
    return true;
}

// Writes picture number index of a block into out, one byte a pixel.
template <int SIZE>
constexpr void read_picture(unsigned char *out, const char *const (&rows)[SIZE], int index)
{
    // Skips the pictures to the left together with their gaps: index 2 in a block of tiles starts
    // at column 26 and ends at column 35. The index isn't compared with the number of pictures; in
    // the constants below, one that runs beyond the text fails to compile.
    const int left = index * (SIZE + GAP);
    // Fills exactly SIZE * SIZE bytes from out onward, so the caller must have that much room.
    // White must be the same value everywhere: stamping ORs bytes together, and 1 | 1 stays 1,
    // while flush_canvas compares bytes and would take two different non-zero values for a change.
    for (int i = 0; i < SIZE; ++i)
        for (int j = 0; j < SIZE; ++j)
            out[i * SIZE + j] = rows[i][left + j] == 'X' ? 1 : 0;
}

// Picture number index of a block as its own image.
template <int SIZE>
constexpr Bytes<SIZE * SIZE> picture(const char *const (&rows)[SIZE], int index = 0)
{
    // SIZE is deduced from the number of rows, so a sprite block gives 400 bytes and a tile block
    // 100 without the caller saying which. The braces zero the array, as a constexpr function
    // could not leave it uninitialised before C++20.
    Bytes<SIZE * SIZE> b{};
    // The default index of 0 suits the sprites, which stand alone in their blocks.
    read_picture(b.px, rows, index);
    return b;
}

// A hunting ghost: outline, two eyes, a wavy hem.
constexpr const char *GHOST[SPRITE] = {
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

// A frightened ghost: filled white, the eyes left black.
constexpr const char *GHOST_FRIGHTENED[SPRITE] = {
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

// A ghost on its way home: the eyes alone.
constexpr const char *GHOST_EYES[SPRITE] = {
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

// The player with its mouth shut.
constexpr const char *PLAYER_CLOSED[SPRITE] = {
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

// The player with its mouth open to the right.
constexpr const char *PLAYER_RIGHT[SPRITE] = {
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

// The player with its mouth open downward.
constexpr const char *PLAYER_DOWN[SPRITE] = {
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

// The word YOU.
constexpr const char *LABEL_YOU[SPRITE] = {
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

// The word TOP.
constexpr const char *LABEL_TOP[SPRITE] = {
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

// Straight wall pieces: left, right, top, bottom.
constexpr const char *WALL_PIECES[TILE] = {
    ".X........   ........X.   ..........   ..........",
    ".X........   ........X.   XXXXXXXXXX   ..........",
    ".X........   ........X.   ..........   ..........",
    ".X........   ........X.   ..........   ..........",
    ".X........   ........X.   ..........   ..........",
    ".X........   ........X.   ..........   ..........",
    ".X........   ........X.   ..........   ..........",
    ".X........   ........X.   ..........   ..........",
    ".X........   ........X.   ..........   XXXXXXXXXX",
    ".X........   ........X.   ..........   ..........",
};

// Rounded wall corners: top-left, top-right, bottom-right, bottom-left.
constexpr const char *CORNERS[TILE] = {
    "..........   ..........   ........X.   .X........",
    "......XXXX   XXXX......   ........X.   .X........",
    "....XX....   ....XX....   ........X.   .X........",
    "...X......   ......X...   ........X.   .X........",
    "..X.......   .......X..   .......X..   ..X.......",
    "..X.......   .......X..   .......X..   ..X.......",
    ".X........   ........X.   ......X...   ...X......",
    ".X........   ........X.   ....XX....   ....XX....",
    ".X........   ........X.   XXXX......   ......XXXX",
    ".X........   ........X.   ..........   ..........",
};

// Dot, power pellet and life icon.
constexpr const char *SMALL_TILES[TILE] = {
    "..........   ..........   ...XXXX...",
    "..........   ..........   ..XXXXXX..",
    "..........   ..........   .XXXXXX...",
    "..........   ....XX....   XXXXXX....",
    "....XX....   ...XXXX...   XXXXX.....",
    "....XX....   ...XXXX...   XXXXX.....",
    "..........   ....XX....   XXXXXX....",
    "..........   ..........   .XXXXXX...",
    "..........   ..........   ..XXXXXX..",
    "..........   ..........   ...XXXX...",
};

// Digits 0 to 4.
constexpr const char *DIGITS_0_TO_4[TILE] = {
    "...XXX....   ....X.....   ....XX....   .XXXXXX...   ......X...",
    "..X...X...   ...XX.....   ...X..X...   ......X...   .....XX...",
    ".X.....X..   ..X.X.....   ..X....X..   .....X....   ....X.X...",
    "X.......X.   ....X.....   .......X..   ....X.....   ...X..X...",
    "X.......X.   ....X.....   .......X..   ...X......   ..X...X...",
    "X.......X.   ....X.....   .......X..   ....XX....   .X....X...",
    "X.......X.   ....X.....   ......X...   ......X...   .XXXXXXX..",
    ".X.....X..   ....X.....   .....X....   ......X...   ......X...",
    "..X...X...   ....X.....   ....X.....   ..X...X...   ......X...",
    "...XXX....   ..XXXXX...   ..XXXXXXX.   ...XXX....   ......X...",
};

// Digits 5 to 9.
constexpr const char *DIGITS_5_TO_9[TILE] = {
    ".XXXXXXX..   .....XXX..   .XXXXXXX..   ...XXXX...   ...XXXX...",
    ".X........   ...XX.....   .......X..   ..X....X..   ..X....X..",
    ".X........   ..X.......   .......X..   .X......X.   .X......X.",
    ".XXXX.....   .X.XXXX...   ......X...   ..X....X..   .X......X.",
    ".....XX...   .XX....X..   ......X...   ...XXXX...   ..X....XX.",
    ".......X..   .X......X.   .....X....   ..X....X..   ...XXXX.X.",
    ".......X..   .X......X.   .....X....   .X......X.   .......X..",
    ".......X..   .X......X.   ....X.....   .X......X.   .......X..",
    ".....XX...   ..X....X..   ....X.....   ..X....X..   .X....X...",
    ".XXXX.....   ...XXXX...   ....X.....   ...XXXX...   ..XXXX....",
};

// clang-format off
static_assert(block_ok(GHOST, SPRITE, 1) && block_ok(GHOST_FRIGHTENED, SPRITE, 1) &&
              block_ok(GHOST_EYES, SPRITE, 1) && block_ok(PLAYER_CLOSED, SPRITE, 1) &&
              block_ok(PLAYER_RIGHT, SPRITE, 1) && block_ok(PLAYER_DOWN, SPRITE, 1) &&
              block_ok(LABEL_YOU, SPRITE, 1) && block_ok(LABEL_TOP, SPRITE, 1),
              "every sprite is 20 rows of 20 pixels");
// The last argument is the number of pictures in the block. Adding a tile to a block makes each
// row 13 characters longer, so its count here has to go up by one or the build stops.
static_assert(block_ok(WALL_PIECES, TILE, 4) && block_ok(CORNERS, TILE, 4) &&
              block_ok(SMALL_TILES, TILE, 3) && block_ok(DIGITS_0_TO_4, TILE, 5) &&
              block_ok(DIGITS_5_TO_9, TILE, 5),
              "every tile is 10 rows of 10 pixels");
// clang-format on

// The ten digits as one table, digit d at d * 100.
constexpr int DIGITS_BYTES = 10 * img::TILE_BYTES;

// Joins the two digit blocks into one run, so that a digit's picture is found by multiplication
// alone, with no choice between blocks.
constexpr Bytes<DIGITS_BYTES> digit_table()
{
    // Each of the 1000 bytes is written by the loop below, five pairs of 100.
    Bytes<DIGITS_BYTES> b{};
    // One pass places two digits: d = 2 writes the 2 at byte 200 and the 7 at byte 700.
    for (int d = 0; d < 5; ++d) {
        // Here the digit and its place in the block are the same number.
        read_picture(b.px + d * img::TILE_BYTES, DIGITS_0_TO_4, d);
        // The second block begins with 5, so digit d + 5 is its picture number d. The offset
        // carries the 5 and the index doesn't.
        read_picture(b.px + (d + 5) * img::TILE_BYTES, DIGITS_5_TO_9, d);
    }
    return b;
}

// Only the outline and eyes are 1. Since sprites are ORed into the canvas, whatever was drawn
// there before still shows through the body.
constexpr Bytes<img::SPRITE_BYTES> GHOST_PX = picture(GHOST);
// The eyes are 0 bytes in a white body, which OR leaves as they were: they look black only where
// the canvas beneath is black.
constexpr Bytes<img::SPRITE_BYTES> GHOST_FRIGHTENED_PX = picture(GHOST_FRIGHTENED);
// The eyes take the same pixels in all three ghost pictures, rows 7 and 8, columns 7, 8, 11 and
// 12, so they stay in place when one picture replaces another at the same position.
constexpr Bytes<img::SPRITE_BYTES> GHOST_EYES_PX = picture(GHOST_EYES);
constexpr Bytes<img::SPRITE_BYTES> PLAYER_CLOSED_PX = picture(PLAYER_CLOSED);
// The mouth is widest at the right edge and narrows to the centre: in row 9, bytes 180 to 189 are
// 1 and 190 to 199 are 0. A mouth to the left comes from stamp_sprite_flipped with mirror_lr set.
constexpr Bytes<img::SPRITE_BYTES> PLAYER_RIGHT_PX = picture(PLAYER_RIGHT);
// With mirror_tb set, this picture gives the mouth opening upward.
constexpr Bytes<img::SPRITE_BYTES> PLAYER_DOWN_PX = picture(PLAYER_DOWN);
// Both words fill rows 6 to 16 of their sprites, so they line up when stamped at the same y.
constexpr Bytes<img::SPRITE_BYTES> LABEL_YOU_PX = picture(LABEL_YOU);
constexpr Bytes<img::SPRITE_BYTES> LABEL_TOP_PX = picture(LABEL_TOP);

// The four indices follow the order in the block. The lines lie one pixel in from the tile's edge:
// the left wall sets column 1 of each row, and the bottom wall sets row 8, bytes 80 to 89.
constexpr Bytes<img::TILE_BYTES> WALL_LEFT_PX = picture(WALL_PIECES, 0);
constexpr Bytes<img::TILE_BYTES> WALL_RIGHT_PX = picture(WALL_PIECES, 1);
constexpr Bytes<img::TILE_BYTES> WALL_TOP_PX = picture(WALL_PIECES, 2);
constexpr Bytes<img::TILE_BYTES> WALL_BOTTOM_PX = picture(WALL_PIECES, 3);
// The corners go clockwise from the top left, so index 2 is the bottom right and 3 the bottom
// left. Their ends meet the straight pieces on the same column or row, 1 or 8; moving a wall line
// means moving the corners too.
constexpr Bytes<img::TILE_BYTES> CORNER_TOP_LEFT_PX = picture(CORNERS, 0);
constexpr Bytes<img::TILE_BYTES> CORNER_TOP_RIGHT_PX = picture(CORNERS, 1);
constexpr Bytes<img::TILE_BYTES> CORNER_BOTTOM_RIGHT_PX = picture(CORNERS, 2);
constexpr Bytes<img::TILE_BYTES> CORNER_BOTTOM_LEFT_PX = picture(CORNERS, 3);
// The dot is the 2 x 2 square in the middle of its tile, at bytes 44, 45, 54 and 55. Tiles are
// copied with their black pixels, so putting one down replaces the whole 10 x 10 area.
constexpr Bytes<img::TILE_BYTES> DOT_PX = picture(SMALL_TILES, 0);
constexpr Bytes<img::TILE_BYTES> POWER_PELLET_PX = picture(SMALL_TILES, 1);
constexpr Bytes<img::TILE_BYTES> LIFE_ICON_PX = picture(SMALL_TILES, 2);

// A constexpr variable must be computed by the compiler, so the table is ready before any code
// runs.
constexpr Bytes<DIGITS_BYTES> DIGITS_PX = digit_table();

}  // namespace

namespace img {

// The constants above are private to this file, and these references are the way to reach them.
// They are bound at compile time to storage that lasts for the whole program, so they can be used
// even while other files' globals are being initialised.
const Sprite &ghost = GHOST_PX.px;
const Sprite &ghost_frightened = GHOST_FRIGHTENED_PX.px;
const Sprite &ghost_eyes = GHOST_EYES_PX.px;
const Sprite &player_closed = PLAYER_CLOSED_PX.px;
const Sprite &player_right = PLAYER_RIGHT_PX.px;
const Sprite &player_down = PLAYER_DOWN_PX.px;
const Sprite &label_you = LABEL_YOU_PX.px;
const Sprite &label_top = LABEL_TOP_PX.px;

// A Tile reference binds only to an array of the matching length, so naming a sprite's bytes here
// by mistake would not compile.
const Tile &wall_left = WALL_LEFT_PX.px;
const Tile &wall_right = WALL_RIGHT_PX.px;
const Tile &wall_top = WALL_TOP_PX.px;
const Tile &wall_bottom = WALL_BOTTOM_PX.px;
const Tile &corner_top_left = CORNER_TOP_LEFT_PX.px;
const Tile &corner_top_right = CORNER_TOP_RIGHT_PX.px;
const Tile &corner_bottom_right = CORNER_BOTTOM_RIGHT_PX.px;
const Tile &corner_bottom_left = CORNER_BOTTOM_LEFT_PX.px;
const Tile &dot = DOT_PX.px;
const Tile &power_pellet = POWER_PELLET_PX.px;
const Tile &life_icon = LIFE_ICON_PX.px;

// The picture of digit d starts at digits + d * TILE_BYTES and can go straight to put_tile. d must
// be 0 to 9, so a larger number has to be split into its decimal digits first.
const unsigned char (&digits)[10 * TILE_BYTES] = DIGITS_PX.px;

}  // namespace img
