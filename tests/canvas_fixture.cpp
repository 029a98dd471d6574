/*
 * Gives each drawing test its own game and inspects that game's canvas pixel by pixel.
 */
#include "tests/canvas_fixture.h"

#include "draw/images.h"
#include "game/game.h"
#include "tests/fake_gfx.h"

unsigned char stamped_pixel(const unsigned char *sprite, int x, int y, int mirror_lr,
                            int mirror_tb, int cx, int cy)
{
    constexpr int SIDE = img::SPRITE_SIDE;
    // Mirroring shifts the sprite one pixel: with side 20 and x = 5, cx = 5 gives j = 20, outside,
    // and cx = 6 gives 19, the last column.
    const int j = mirror_lr ? x + SIDE - cx : cx - x;
    const int i = mirror_tb ? y + SIDE - cy : cy - y;
    return (i < 0 || i >= SIDE || j < 0 || j >= SIDE) ? 0 : sprite[i * SIDE + j];
}

void CanvasFixture::SetUp()
{
    fake::reset();
    game = new_game(PLAYFIELD_COLS, PLAYFIELD_ROWS);
}

void CanvasFixture::TearDown() { delete_game(game); }

void CanvasFixture::fill_canvas(unsigned char v)
{
    fill_map(game->canvas, game->cols * CELL_SIZE, game->rows * CELL_SIZE, v);
}

int CanvasFixture::lit() const
{
    // Any nonzero byte counts as one lit pixel, whatever its value.
    int n = 0;
    for (int y = 0; y < game->rows * CELL_SIZE; ++y)
        for (int x = 0; x < game->cols * CELL_SIZE; ++x)
            n += game->canvas[y][x] != 0;
    return n;
}

bool CanvasFixture::square_is(const unsigned char *image, int size, int x, int y) const
{
    // No index is checked, so the caller must keep the whole square inside the canvas.
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j)
            if (game->canvas[y + i][x + j] != image[i * size + j])
                return false;
    return true;
}
