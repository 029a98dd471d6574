// The desktop layer's display: the mode, the zoom and full screen, the
// start-up and the shut-down of the library.
//
// At zoom 1 in a window the program draws on the library's screen, as it
// always has. Zoomed, or in full screen, it draws the same picture on a
// memory bitmap of the display's own size, and sends every drawing on to the
// screen with each pixel an N x N block; the windows are sub-bitmaps of that
// picture, so what the game, the canvas and save_window see stays the 1x one.
#include <algorithm>
#include <cstdio>

#include "gfx/display.h"
#include "gfx/layer.h"
#include "gfx/platform.h"
#include "gfx/system.h"
#include "gfx/zoom.h"

DisplayOptions display_options = {1, 0, 0};

namespace {

constexpr const char *ALLEGRO_ADDRESS = "https://liballeg.org/";

// Room that a title bar and a panel take when the desktop names no work area.
constexpr int DESKTOP_MARGIN_W = 40;
constexpr int DESKTOP_MARGIN_H = 80;

struct Scaled {
    BITMAP *picture;    // the 1x picture; null when it is the screen itself
    BITMAP *target;     // where it is shown zoomed: the screen
    std::int32_t zoom;  // target pixels a side of one picture pixel
    std::int32_t left;  // where the picture's top-left corner lies on the target
    std::int32_t top;
};

Scaled scaled = {nullptr, nullptr, 1, 0, 0};

// The largest zoom whose display fits in width x height; 1 when none does.
int fitting_zoom(int width, int height)
{
    int zoom = ZOOM_MAX;
    while (zoom > 1 && (BUILD_VARIANT.width * zoom > width || BUILD_VARIANT.height * zoom > height))
        --zoom;
    return zoom;
}

// The part of the work area that lies on the desktop, as width x height;
// 0 when the work area is unknown, or the desktop's size is and the two do
// not meet. A window manager may name an area larger than the screen.
int usable_work_area(int *width, int *height)
{
    int x = 0, y = 0, w = 0, h = 0;
    if (!read_work_area(&x, &y, &w, &h))
        return 0;
    int desktop_w = 0, desktop_h = 0;
    if (get_desktop_resolution(&desktop_w, &desktop_h) == 0) {
        const int right = std::min(x + w, desktop_w);
        const int bottom = std::min(y + h, desktop_h);
        x = std::max(x, 0);
        y = std::max(y, 0);
        w = right - x;
        h = bottom - y;
    }
    if (w <= 0 || h <= 0)
        return 0;
    *width = w;
    *height = h;
    return 1;
}

// The zoom that --zoom auto stands for: the largest that fits the work area,
// or the desktop less room for a title bar and a panel.
int auto_zoom()
{
    int width = 0, height = 0;
    if (usable_work_area(&width, &height))
        return fitting_zoom(width, height);
    if (get_desktop_resolution(&width, &height) != 0)
        return 1;
    return fitting_zoom(width - DESKTOP_MARGIN_W, height - DESKTOP_MARGIN_H);
}

// Chooses the zoom and the screen's mode and size from the display options.
void choose_display(int *mode, int *width, int *height)
{
    *mode = BUILD_VARIANT.mode;
    if (display_options.fullscreen && get_desktop_resolution(width, height) == 0) {
        *mode = GFX_AUTODETECT_WINDOWED;  // a window of the desktop's size: no change of mode
        scaled.zoom = fitting_zoom(*width, *height);
        scaled.left = (*width - BUILD_VARIANT.width * scaled.zoom) / 2;
        scaled.top = (*height - BUILD_VARIANT.height * scaled.zoom) / 2;
        ask_full_screen();
        return;
    }
    scaled.zoom = display_options.zoom == ZOOM_AUTO ? auto_zoom() : display_options.zoom;
    *width = BUILD_VARIANT.width * scaled.zoom;
    *height = BUILD_VARIANT.height * scaled.zoom;
}

// Makes the 1x picture when the screen does not hold it itself; the screen
// is cleared to black around where it is shown.
void make_picture(int width, int height)
{
    if (scaled.zoom == 1 && !display_options.fullscreen)
        return;
    scaled.picture = create_bitmap(BUILD_VARIANT.width, BUILD_VARIANT.height);
    if (!scaled.picture)
        fatal("allegro:create_bitmap");
    scaled.target = screen;
    if (display_options.fullscreen)
        cover_desktop(width, height);
    clear_to_color(screen, black());
}

void delete_picture()
{
    if (scaled.picture)
        destroy_bitmap(scaled.picture);
    scaled = {nullptr, nullptr, 1, 0, 0};
}

// Sets the colour depth and the mode the options ask for, and makes the
// picture; any failure is fatal.
void open_display()
{
    set_color_depth(8);
    int depth = desktop_color_depth();
    if (depth != 0)
        set_color_depth(depth);
    int mode = 0, width = 0, height = 0;
    choose_display(&mode, &width, &height);
    if (set_gfx_mode(mode, width, height, 0, 0) != 0)
        fatal("allegro:set_gfx_mode");
    screen_mode_set();
    if (install_timer() != 0)
        fatal("allegro:install_timer");
    if (install_keyboard() != 0)
        fatal("allegro:install_keyboard");
    stop_key_repeats();
    open_pad();
    watch_focus();
    make_picture(width, height);
}

}  // namespace

int white() { return makecol(255, 255, 255); }

int black() { return makecol(0, 0, 0); }

BITMAP *picture() { return scaled.picture ? scaled.picture : screen; }

BITMAP *zoomed_screen() { return scaled.picture ? scaled.target : nullptr; }

void show_area(int x, int y, int width, int height)
{
    if (!scaled.picture)
        return;
    const int right = std::min(x + width, static_cast<int>(BUILD_VARIANT.width));
    const int bottom = std::min(y + height, static_cast<int>(BUILD_VARIANT.height));
    x = std::max(x, 0);
    y = std::max(y, 0);
    width = right - x;
    height = bottom - y;
    if (width > 0 && height > 0)
        stretch_blit(scaled.picture, scaled.target, x, y, width, height, scaled.left + x * scaled.zoom,
                     scaled.top + y * scaled.zoom, width * scaled.zoom, height * scaled.zoom);
}

void show_window(BITMAP *window) { show_area(window->x_ofs, window->y_ofs, window->w, window->h); }

void show_pixel(BITMAP *window, int x, int y, int colour)
{
    if (x < 0 || y < 0 || x >= window->w || y >= window->h)
        return;
    const int n = scaled.zoom;
    const int left = scaled.left + (window->x_ofs + x) * n;
    const int top = scaled.top + (window->y_ofs + y) * n;
    rectfill(scaled.target, left, top, left + n - 1, top + n - 1, colour);
}

void show_zoomed(BITMAP *picture, BITMAP *target, int zoom, int left, int top)
{
    scaled = {picture, target, zoom, left, top};
}

void gfx_set_options(const DisplayOptions *options) { display_options = *options; }

int gfx_init()
{
    prepare_process();
    std::puts("Multi-Platform GFX Header");
    std::puts(BUILD_VARIANT.notice);
    prepare_library();
    if (allegro_init() != 0)
        fatal("allegro:allegro_init");
    take_quit_requests();
    std::printf("Using %s\n", allegro_id);
    std::printf("Allegro created by the Allegro developers, see %s\n", ALLEGRO_ADDRESS);
    open_display();

    BITMAP *target = picture();
    clear_to_color(target, makecol(0, 128, 128));
    textprintf_centre_ex(target, font, target->w / 2, target->h - 14, white(), -1,
                         "GFX workspace using %s", allegro_id);
    show_area(0, 0, target->w, target->h);
    return 0;
}

void gfx_exit()
{
    std::fputs("Closing GFX...", stdout);
    forget_pad();
    delete_picture();
    allegro_exit();
    std::puts("done");
}
