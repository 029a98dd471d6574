// The desktop layer's windows: the game's titled windows as sub-bitmaps of
// the picture, their pixels and lines, the pause sign and saving.
#include <cstdio>
#include <string>

#include "gfx/display.h"
#include "gfx/games.h"
#include "gfx/layer.h"

namespace {

// The windowed program's title, as new_window set it.
std::string window_title;
// What gfx_set_title_note gave, added after the windowed program's title.
std::string title_note;

// The sign shown over the middle of the window while play is paused.
constexpr const char *PAUSED_SIGN = "PAUSED";
constexpr int SIGN_W = 80;
constexpr int SIGN_H = 24;
BITMAP *under_sign = nullptr;  // what the sign covers, while it is shown

// Frame, title bar and title of a window at (x, y), drawn on the display around it.
void draw_window_frame(const char *title, int width, int height, int x, int y)
{
    BITMAP *target = picture();
    rect(target, x - 1, y - 11, x + width, y + height, makecol(128, 128, 128));
    rectfill(target, x, y - 10, x + width - 1, y - 1, makecol(0, 0, 255));
    textprintf_centre_ex(target, font, x + width / 2, y - 9, white(), -1, "%s", title);
    show_area(x - 1, y - 11, width + 2, height + 12);
}

// Draws the sign over the window at (x, y), keeping what it covers; 0 when
// there is no memory to keep it in, and no sign.
int put_sign(BITMAP *window, int x, int y)
{
    under_sign = create_bitmap(SIGN_W, SIGN_H);
    if (!under_sign)
        return 0;
    blit(window, under_sign, x, y, 0, 0, SIGN_W, SIGN_H);
    rectfill(window, x, y, x + SIGN_W - 1, y + SIGN_H - 1, black());
    rect(window, x, y, x + SIGN_W - 1, y + SIGN_H - 1, white());
    textprintf_centre_ex(window, font, x + SIGN_W / 2, y + (SIGN_H - text_height(font)) / 2, white(),
                         -1, "%s", PAUSED_SIGN);
    return 1;
}

// Puts back what the sign at (x, y) covered.
void take_sign(BITMAP *window, int x, int y)
{
    blit(under_sign, window, 0, 0, x, y, SIGN_W, SIGN_H);
    destroy_bitmap(under_sign);
    under_sign = nullptr;
}

}  // namespace

void gfx_set_title_note(const char *note) { title_note = note; }

int gfx_keeps_games() { return 0; }

void gfx_offer_game(const unsigned char *, int) {}

int gfx_watch_speed(int asked) { return asked; }

int gfx_dealt_seed(std::int32_t *) { return 0; }

BITMAP *new_window(const char *title, int width, int height, int x, int y)
{
    if (!BUILD_VARIANT.console) {
        x = 0;  // the game window fills the windowed display
        y = 0;
    }
    if (!screen)
        return nullptr;
    if (!BUILD_VARIANT.console) {
        window_title = title + title_note;
        set_window_title(window_title.c_str());  // the window that shows this one is named after it
    }
    if (x < 0 || y < 0 || x >= picture()->w || y >= picture()->h) {
        std::puts("New Window outside of range");
        return nullptr;
    }
    draw_window_frame(title, width, height, x, y);
    BITMAP *window = create_sub_bitmap(picture(), x, y, width, height);
    clear_window(window);
    return window;
}

void destroy_window(BITMAP *window)
{
    if (window)
        destroy_bitmap(window);
}

void window_pixel(BITMAP *window, int x, int y, int on)
{
    if (!window)
        return;
    const int colour = on ? white() : black();
    putpixel(window, x, y, colour);
    if (zoomed_screen())
        show_pixel(window, x, y, colour);
}

// Nothing but window_pixel may come between the two: the library keeps the
// surface locked until the release (on Windows inside its graphics critical
// section, which its window thread waits for). Zoomed, the window is in
// memory and the screen is what the blocks lock.
void hold_window(BITMAP *window)
{
    if (window)
        acquire_bitmap(zoomed_screen() ? zoomed_screen() : window);
}

void release_window(BITMAP *window)
{
    if (window)
        release_bitmap(zoomed_screen() ? zoomed_screen() : window);
}

void clear_window(BITMAP *window)
{
    if (!window)
        return;
    clear_to_color(window, black());
    show_window(window);
}

void window_line(BITMAP *window, int x1, int y1, int x2, int y2, int on)
{
    line(window, x1, y1, x2, y2, on ? white() : black());
    show_window(window);
}

int save_window(BITMAP *window, const char *name)
{
    // Built as a string, so a name of any length is safe.
    const std::string file = std::string(name) + ".bmp";
    std::printf("Now saving \"%s\"...", file.c_str());
    PALETTE palette;
    get_palette(palette);
    int result = save_bmp(file.c_str(), window, palette);
    if (result != 0)
        std::fputs("failed ", stdout);
    std::puts("done");
    return result;
}

void show_paused(BITMAP *window, int paused)
{
    if (!BUILD_VARIANT.console)
        set_window_title(paused ? (window_title + " (paused)").c_str() : window_title.c_str());
    if (!window)
        return;
    const int x = (window->w - SIGN_W) / 2;
    const int y = (window->h - SIGN_H) / 2;
    if (paused && !under_sign) {
        if (!put_sign(window, x, y))
            return;
    } else if (!paused && under_sign)
        take_sign(window, x, y);
    show_area(window->x_ofs + x, window->y_ofs + y, SIGN_W, SIGN_H);  // zoomed: on to the screen
}
