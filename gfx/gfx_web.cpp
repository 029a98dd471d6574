// The graphics and input layer in a web page, built with Emscripten. The
// display is the page's 600 x 400 canvas, kept here as an RGBA picture;
// the pixels changed since the last push reach the canvas in one
// putImageData before each sleep, which is where every flush of the game
// ends. Sleeps are emscripten_sleep under ASYNCIFY: the game keeps its own
// loops, and the browser runs (draws, takes keys) while the game sleeps.
//
// The page owns the keyboard and the touch screen: it keeps the set of keys
// held on the focused canvas (by their KeyboardEvent.code), touch's steering
// among them, which read_action asks about, and takes from the browser the
// keys that the layer names in Module.keptKeys, the keys of the actions in
// gfx/keys.cpp. The first gamepad is read here, through the browser's
// Gamepad API, and mapped by gfx/pad.cpp as on the desktop. The game's
// output lines go to the page through Module.print and printErr. What the
// page and this layer share is listed in web/CONTRACT.md, which both sides
// follow.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gfx/display.h"
#include "gfx/input.h"
#include "gfx/system.h"
#include "gfx/games.h"
#include "gfx/keys.h"
#include "gfx/pad.h"

// A window: a part of the display, as a sub-bitmap is on the desktop.
struct BITMAP {
    int x, y, width, height;
};

namespace {

constexpr int DISPLAY_W = 600;
constexpr int DISPLAY_H = 400;
constexpr const char *VARIANT_NOTICE = "Web variant: 600 x 400 canvas filled by the game window";
constexpr const char *EMSCRIPTEN_ADDRESS = "https://emscripten.org/";

struct Rgb {
    unsigned char r, g, b;
};
constexpr Rgb WHITE{255, 255, 255};
constexpr Rgb BLACK{0, 0, 0};
constexpr Rgb TEAL{0, 128, 128};

// The display as the canvas should show it, 4 bytes (R, G, B, A) a pixel,
// and the rows changed since the last push: [dirty_top, dirty_end).
unsigned char display[DISPLAY_H][DISPLAY_W][4];
int dirty_top = DISPLAY_H;
int dirty_end = 0;

}  // namespace

// ---------------------------------------------------------------- the page

// True when the page has a canvas to draw on.
EM_JS(int, page_has_canvas, (), { return Module.canvas ? 1 : 0; });

// Copies rows [top, top + rows) of the RGBA display at pixels to the canvas.
EM_JS(void, page_show_rows, (const unsigned char *pixels, int width, int top, int rows), {
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels + top * width * 4, rows * width * 4);
    Module.canvas.getContext("2d").putImageData(new ImageData(bytes, width, rows), 0, top);
    Module.picturesShown = (Module.picturesShown || 0) + 1;
});

// Hands a recorded game to the page's onGameRecorded (web/demo.js), which
// offers it as a download.
EM_JS(void, page_offer_game, (const unsigned char *bytes, int size), {
    if (Module.onGameRecorded) Module.onGameRecorded(HEAPU8.slice(bytes, bytes + size));
});

// The speed the page's player chose for the demo playing (web/demo.js), or 0.
EM_JS(int, page_watch_speed, (), { return Module.watchSpeed ? Module.watchSpeed() : 0; });

// The seed the page deals the game about to start (web/board_client.js,
// which keeps one fetched ahead): >= 0 the seed, PAGE_SEED_COMING while
// the page still waits for the board's answer, -1 when it deals
// none (no board serves it, or the board did not answer).
EM_JS(int, page_dealt_seed, (), { return Module.dealtSeed ? Module.dealtSeed() : -1; });

// Names the page after the window, as the desktop names its window.
EM_JS(void, page_set_title, (const char *title), { document.title = UTF8ToString(title); });

// True while the key with that KeyboardEvent.code is held on the canvas.
EM_JS(int, page_key_held, (const char *code), {
    return Module.keysHeld && Module.keysHeld.has(UTF8ToString(code)) ? 1 : 0;
});

// Tells the page which keys to take from the browser while the canvas has
// the focus: codes, by KeyboardEvent.code, separated by spaces.
EM_JS(void, page_keep_keys, (const char *codes), {
    Module.keptKeys = new Set(UTF8ToString(codes).split(" "));
});

// Counts one look of read_action (which 0) or of pause_request (1), so
// that the page can hold a short press until the game has seen it.
EM_JS(void, page_count_look, (int which), {
    if (which)
        Module.pauseLooks = (Module.pauseLooks || 0) + 1;
    else
        Module.actionLooks = (Module.actionLooks || 0) + 1;
});

// Fills out (stick x, stick y, d-pad x, d-pad y, buttons) from the first
// gamepad of the browser's standard mapping; 0, out untouched, for none.
EM_JS(int, page_read_pad, (std::int32_t *out), {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    let pad = null;
    for (let i = 0; i < pads.length && !pad; ++i)
        if (pads[i] && pads[i].connected !== false)
            pad = pads[i];
    if (!pad)
        return 0;
    const axis = i => Math.max(-128, Math.min(127, Math.round((pad.axes[i] || 0) * 128)));
    const held = i => pad.buttons[i] ? (pad.buttons[i].pressed ? 1 : 0) : 0;
    // Buttons 12 to 15 are the d-pad's up, down, left and right.
    let buttons = 0;
    for (let i = 0; i < pad.buttons.length && i < 32; ++i)
        if (held(i) && (i < 12 || i > 15))
            buttons |= 1 << i;
    HEAP32[out >> 2] = axis(0);
    HEAP32[(out >> 2) + 1] = axis(1);
    HEAP32[(out >> 2) + 2] = held(15) - held(14);
    HEAP32[(out >> 2) + 3] = held(13) - held(12);
    HEAP32[(out >> 2) + 4] = buttons;
    return 1;
});

// Whether the page is hidden: the player switched to another app or tab,
// or locked the screen (the page's visibility, as visibilitychange tells).
EM_JS(int, page_hidden, (), { return document.hidden ? 1 : 0; });

// Shows or takes away the pause sign laid over the canvas.
EM_JS(void, page_show_paused, (int paused), {
    document.body.dataset.paused = paused ? "yes" : "no";
});

namespace {

// The pause keys and the pad's Start as the last look at them found them,
// so that a press counts once.
int pause_was_down = 0;

// Start and Back in the browser's standard gamepad mapping.
constexpr PadLayout STANDARD_LAYOUT = {9, 8};

// The first gamepad as it is now; all at rest without one.
PadState read_pad()
{
    std::int32_t fields[5] = {0, 0, 0, 0, 0};
    page_read_pad(fields);
    return PadState{fields[0], fields[1], fields[2], fields[3], static_cast<std::uint32_t>(fields[4])};
}

// Whether the key with that KeyboardEvent.code is held on the canvas.
int page_holds(const char *code) { return page_key_held(code); }

// Names the keys that some action has to the page, which then keeps them
// from the browser: F5 would reload the page, F12 open the developer
// tools, the arrows scroll.
void keep_bound_keys()
{
    int keys[MAX_KEYS];
    const int n = bound_keys(keys);
    std::string codes;
    for (int i = 0; i < n; ++i)
        codes += std::string(i ? " " : "") + platform_key(keys[i]);
    page_keep_keys(codes.c_str());
}

// The game window's title, which the page's title follows.
std::string window_title;
// What gfx_set_title_note gave, added after the title.
std::string title_note;

// Sends the changed rows to the canvas, if any changed.
void push_changes()
{
    if (dirty_end <= dirty_top)
        return;
    page_show_rows(&display[0][0][0], DISPLAY_W, dirty_top, dirty_end - dirty_top);
    dirty_top = DISPLAY_H;
    dirty_end = 0;
}

void mark_rows(int top, int end)
{
    if (top < dirty_top)
        dirty_top = top;
    if (end > dirty_end)
        dirty_end = end;
}

// Sets one display pixel; (x, y) must lie on the display.
void put_display(int x, int y, Rgb colour)
{
    unsigned char *p = display[y][x];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = 255;
}

// Fills a rectangle of the display, clipped to it.
void fill_display(int x, int y, int width, int height, Rgb colour)
{
    const int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    const int x1 = x + width > DISPLAY_W ? DISPLAY_W : x + width;
    const int y1 = y + height > DISPLAY_H ? DISPLAY_H : y + height;
    if (x1 <= x0 || y1 <= y0)
        return;
    for (int row = y0; row < y1; ++row)
        for (int col = x0; col < x1; ++col)
            put_display(col, row, colour);
    mark_rows(y0, y1);
}

// Sets a pixel of the window, dropped when it lies outside it, as a
// sub-bitmap clips its drawing.
void put_window(BITMAP *window, int x, int y, Rgb colour)
{
    if (x < 0 || y < 0 || x >= window->width || y >= window->height)
        return;
    put_display(window->x + x, window->y + y, colour);
    mark_rows(window->y + y, window->y + y + 1);
}

Rgb colour_of(int on) { return on ? WHITE : BLACK; }

// One little-endian field of a BMP header.
void put_le(std::string *out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The window as a 24-bit BMP file: bottom row first, rows padded to 4 bytes.
std::string bmp_of(const BITMAP *window)
{
    const std::uint32_t stride = (static_cast<std::uint32_t>(window->width) * 3 + 3) & ~3u;
    const std::uint32_t size = stride * static_cast<std::uint32_t>(window->height);
    std::string out = "BM";
    put_le(&out, 54 + size, 4);
    put_le(&out, 0, 4);
    put_le(&out, 54, 4);
    put_le(&out, 40, 4);
    put_le(&out, static_cast<std::uint32_t>(window->width), 4);
    put_le(&out, static_cast<std::uint32_t>(window->height), 4);
    put_le(&out, 1, 2);
    put_le(&out, 24, 2);
    for (int i = 0; i < 6; ++i)
        put_le(&out, 0, 4);
    for (int row = window->height - 1; row >= 0; --row) {
        const unsigned char *p = display[window->y + row][window->x];
        for (int col = 0; col < window->width; ++col, p += 4) {
            out.push_back(static_cast<char>(p[2]));
            out.push_back(static_cast<char>(p[1]));
            out.push_back(static_cast<char>(p[0]));
        }
        out.append(stride - static_cast<std::uint32_t>(window->width) * 3, '\0');
    }
    return out;
}

// With autopause, a hidden page asks for a pause, as a window that lost the
// focus does on the desktop (the page starts the game with it unless the
// player turned it off).
std::int32_t autopause = 0;

}  // namespace

// The page itself zooms the canvas (to fit, or as the player chose, in
// web/keep.js): the zoom of the command line or the settings is not used.
void gfx_set_options(const DisplayOptions *options) { autopause = options->autopause; }

const char *program_name() { return "dotwick"; }

void gfx_set_title_note(const char *note) { title_note = note; }

int gfx_keeps_games() { return 1; }

void gfx_offer_game(const unsigned char *bytes, int size) { page_offer_game(bytes, size); }

int gfx_watch_speed(int asked)
{
    const int chosen = page_watch_speed();
    return chosen > 0 ? chosen : asked;
}

namespace {

constexpr int PAGE_SEED_COMING = -2;
// How often, and how many times at most (five seconds), the page's seed is
// looked for; the game waits only for a seed the board has not dealt yet.
constexpr int SEED_LOOK_MS = 5;
constexpr int SEED_LOOKS = 1000;

}  // namespace

// Looked for between direct sleeps (never one through a function pointer,
// which ASYNCIFY_IGNORE_INDIRECT cannot unwind), so that the page's fetch
// goes on meanwhile.
int gfx_dealt_seed(std::int32_t *seed)
{
    for (int look = 0; look < SEED_LOOKS; ++look) {
        const int answer = page_dealt_seed();
        if (answer >= 0) {
            *seed = answer;
            return 1;
        }
        if (answer != PAGE_SEED_COMING)
            return 0;  // the page deals none
        emscripten_sleep(SEED_LOOK_MS);
    }
    return 0;
}

void show_notice(const char *text, int is_error) { std::fputs(text, is_error ? stderr : stdout); }

int gfx_init()
{
    std::puts("Multi-Platform GFX Header");
    std::puts(VARIANT_NOTICE);
    if (!page_has_canvas())
        fatal("web:canvas");
    std::printf("Using the page's canvas, Emscripten %d.%d.%d\n", __EMSCRIPTEN_major__,
                __EMSCRIPTEN_minor__, __EMSCRIPTEN_tiny__);
    std::printf("Built with Emscripten, see %s\n", EMSCRIPTEN_ADDRESS);
    keep_bound_keys();
    fill_display(0, 0, DISPLAY_W, DISPLAY_H, TEAL);
    return 0;
}

void gfx_exit()
{
    std::fputs("Closing GFX...", stdout);
    push_changes();
    std::puts("done");
}

void gfx_reraise_signal() {}  // no signal reaches a page

BITMAP *new_window(const char *title, int width, int height, int, int)
{
    // The game window fills the canvas, as in the windowed desktop build.
    window_title = title + title_note;
    page_set_title(window_title.c_str());
    BITMAP *window = static_cast<BITMAP *>(std::malloc(sizeof(BITMAP)));
    if (!window)
        fatal("web:new_window");
    *window = BITMAP{0, 0, width < DISPLAY_W ? width : DISPLAY_W, height < DISPLAY_H ? height : DISPLAY_H};
    clear_window(window);
    return window;
}

void destroy_window(BITMAP *window) { std::free(window); }

void window_pixel(BITMAP *window, int x, int y, int on)
{
    if (window)
        put_window(window, x, y, colour_of(on));
}

// The page's canvas takes no lock; a released window's changes go on to it,
// once for each picture the game flushes.
void hold_window(BITMAP *) {}

void release_window(BITMAP *) { push_changes(); }

void clear_window(BITMAP *window)
{
    if (window)
        fill_display(window->x, window->y, window->width, window->height, BLACK);
}

void window_line(BITMAP *window, int x1, int y1, int x2, int y2, int on)
{
    // Bresenham's line, both ends included.
    const int dx = x2 > x1 ? x2 - x1 : x1 - x2, sx = x1 < x2 ? 1 : -1;
    const int dy = y2 > y1 ? y1 - y2 : y2 - y1, sy = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        put_window(window, x1, y1, colour_of(on));
        if (x1 == x2 && y1 == y2)
            return;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x1 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y1 += sy;
        }
    }
}

void gfx_delay(int ms)
{
    std::fflush(stdout);
    push_changes();  // the flush that came before reaches the page
    emscripten_sleep(static_cast<unsigned>(ms < 0 ? 0 : ms));
}

int save_window(BITMAP *window, const char *name)
{
    const std::string file = std::string(name) + ".bmp";
    std::printf("Now saving \"%s\"...", file.c_str());
    const std::string bytes = bmp_of(window);
    std::FILE *out = std::fopen(file.c_str(), "wb");
    int result = 1;
    if (out) {
        result = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() ? 0 : 1;
        result |= std::fclose(out) != 0;
    }
    if (result != 0)
        std::fputs("failed ", stdout);
    std::puts("done");
    return result;
}

void fatal(const char *message)
{
    std::printf("\nError - %s\n", message);
    std::fprintf(stderr, "%s\n", message);
    std::exit(1);
}

int read_action()
{
    page_count_look(0);
    if (int action = held_action(page_holds))
        return action;
    const PadState pad = read_pad();
    if (int action = pad_action(&pad, &STANDARD_LAYOUT))
        return action;
    // A finger on the canvas that steers nowhere yet: the tap that starts a game.
    return page_holds("Touch") ? ACTION_PAD_BUTTON : ACTION_NONE;
}

void bind_action_keys(int action, const int *keys, int count)
{
    set_action_keys(action, keys, count);
    keep_bound_keys();
}

int pause_request()
{
    page_count_look(1);
    const PadState pad = read_pad();
    const int down = pause_key_held(page_holds) || pad_start_held(&pad, &STANDARD_LAYOUT);
    const int pressed = down && !pause_was_down;
    pause_was_down = down;
    if (pressed)
        return PAUSE_TOGGLE;
    return autopause && page_hidden() ? PAUSE_FOCUS_LOST : PAUSE_NONE;
}

void show_paused(BITMAP *, int paused)
{
    page_set_title(paused ? (window_title + " (paused)").c_str() : window_title.c_str());
    page_show_paused(paused);
}
