// The null graphics layer's additions to the face: what it was sent, and a
// watcher that hears its calls (the tests' recording double is one).
#pragma once

#include "gfx/display.h"
#include "gfx/games.h"
#include "gfx/input.h"
#include "gfx/places.h"
#include "gfx/system.h"

// How many pixels window_pixel has been sent into a window so far.
long null_pixels_sent();

// What the null layer tells a watcher. Each member may be null: it is then
// not called. A member hears its call once the null layer has done its own
// part, and only for a window that is not null, show_paused's excepted;
// show_notice's takes the text in place of its being printed, and
// read_action's, pause_request's and dealt_seed's give the call's answer.
struct NullWatcher {
    void (*set_options)(const DisplayOptions *options);
    void (*set_title_note)(const char *note);
    void (*new_window)(int width, int height);
    void (*destroy_window)();
    void (*window_pixel)(int x, int y, int on);
    void (*hold_window)();
    void (*release_window)();
    void (*clear_window)();
    void (*show_paused)(int paused);
    int (*read_action)();
    void (*bind_action_keys)(int action, const int *keys, int count);
    int (*pause_request)();
    void (*show_notice)(const char *text, int is_error);
    void (*delay)(int ms);
    int (*dealt_seed)(std::int32_t *seed);
};

// From now on the null layer tells watcher, which must outlive its use;
// null for none (the start).
void watch_null_layer(const NullWatcher *watcher);
