// The drawing tests' one fixture: a fresh 30 x 20 game over the test layer,
// and the ways the tests look at its drawing canvas.
#pragma once

#include <gtest/gtest.h>

struct Game;

// The sprite byte that a stamp at (x, y), mirrored as the flags say, leaves
// at canvas pixel (cx, cy); 0 where the sprite does not reach. Mirrored,
// column j lands at x + 20 - j and row i at y + 20 - i.
unsigned char stamped_pixel(const unsigned char *sprite, int x, int y, int mirror_lr,
                            int mirror_tb, int cx, int cy);

class CanvasFixture : public testing::Test {
protected:
    // Resets the test layer and makes the game; its window and canvases are black.
    void SetUp() override;
    void TearDown() override;

    // Sets every pixel of the drawing canvas to v.
    void fill_canvas(unsigned char v);

    // How many pixels of the drawing canvas are white.
    int lit() const;

    // True when the size x size square of the canvas at (x, y) holds exactly image.
    bool square_is(const unsigned char *image, int size, int x, int y) const;

    Game *game = nullptr;
};
