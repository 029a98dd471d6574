// Prints the game's built-in images as linked, for the end-to-end rig: one
// line an image, "NAME SIZE PIXELS", PIXELS being SIZE * SIZE of 0 (black)
// and 1 (white), rows top first. The ten digits are digit_0 to digit_9.
#include <cstdio>

#include "draw/images.h"

namespace {

struct Shown {
    const char *name;
    const unsigned char *px;
    int size;
};

constexpr int SPRITE = img::SPRITE_SIDE;
constexpr int TILE = img::TILE_SIDE;

const Shown IMAGES[] = {
    {"ghost", img::ghost, SPRITE},
    {"ghost_frightened", img::ghost_frightened, SPRITE},
    {"ghost_eyes", img::ghost_eyes, SPRITE},
    {"player_closed", img::player_closed, SPRITE},
    {"player_right", img::player_right, SPRITE},
    {"player_down", img::player_down, SPRITE},
    {"label_you", img::label_you, SPRITE},
    {"label_top", img::label_top, SPRITE},
    {"wall_left", img::wall_left, TILE},
    {"wall_right", img::wall_right, TILE},
    {"wall_top", img::wall_top, TILE},
    {"wall_bottom", img::wall_bottom, TILE},
    {"corner_top_left", img::corner_top_left, TILE},
    {"corner_top_right", img::corner_top_right, TILE},
    {"corner_bottom_right", img::corner_bottom_right, TILE},
    {"corner_bottom_left", img::corner_bottom_left, TILE},
    {"dot", img::dot, TILE},
    {"power_pellet", img::power_pellet, TILE},
    {"life_icon", img::life_icon, TILE},
};

// One image's line.
void print_image(const char *name, const unsigned char *px, int size)
{
    std::printf("%s %d ", name, size);
    for (int i = 0; i < size * size; ++i)
        std::putchar(px[i] ? '1' : '0');
    std::putchar('\n');
}

}  // namespace

int main()
{
    for (const Shown &image : IMAGES)
        print_image(image.name, image.px, image.size);
    for (int d = 0; d < 10; ++d) {
        char name[24];  // room for any int, as the compiler checks
        std::snprintf(name, sizeof name, "digit_%d", d);
        print_image(name, img::digits + d * img::TILE_BYTES, TILE);
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
