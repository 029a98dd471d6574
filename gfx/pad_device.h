// The kernel's joystick device of the first pad (Linux): how many buttons it
// has, which of them are Start and Back and which of its axes steer, read
// from its button and axis maps, and whether it is still plugged in. Kept
// out of gamepad.cpp, whose library header clashes with the kernel's key
// names. Where there is no such device (pad_device_none.cpp) the defaults
// stand and no pad is ever gone.
#pragma once

#include <cstdint>

#include "gfx/pad.h"

// Indices of the pad's buttons and axes as its driver numbers them; -1 for none.
struct PadMap {
    std::int32_t start, back;       // buttons
    std::int32_t stick_x, stick_y;  // the left stick's axes
    std::int32_t dpad_x, dpad_y;    // the d-pad's axes
    std::int32_t buttons;           // how many buttons the device has, -1 unknown
};

// What a pad whose maps cannot be read is taken for: Start and Back of
// XINPUT_LAYOUT, the stick on axes 0 and 1, no d-pad axes, as many buttons
// as the library counts.
constexpr PadMap DEFAULT_PAD_MAP = {XINPUT_LAYOUT.start, XINPUT_LAYOUT.back, 0, 1, -1, -1, -1};

// Opens the device the library reads as the first pad (/dev/input/js0, else
// /dev/js0), without reading from it, and fills map from its maps (keeping
// DEFAULT_PAD_MAP where they cannot be read); returns the descriptor, or -1.
int open_pad_device(PadMap *map);

// Non-zero once the device behind fd has gone (unplugged).
int pad_device_gone(int fd);

// Closes what open_pad_device opened; -1 is ignored.
void close_pad_device(int fd);
