// The first gamepad's state, in plain numbers, and the action it gives.
// Kept apart from gamepad.cpp, with no library header, so the tests can try the
// mapping on its own.
#pragma once

#include <cstdint>

// One look at the pad.
struct PadState {
    std::int32_t stick_x, stick_y;  // left stick, -128 (left, up) to 127 (right, down)
    std::int32_t dpad_x, dpad_y;    // d-pad: -1, 0 or 1 on each axis
    std::uint32_t buttons;          // bit n set: button n held
};

// Which buttons are Start and Back (Select) on this pad; -1 for none.
struct PadLayout {
    std::int32_t start, back;
};

// Start and Back as an XInput pad numbers them (Back 6, Start 7), where the
// device's own map cannot be read.
constexpr PadLayout XINPUT_LAYOUT = {7, 6};

// How far the stick must lean, of its 128 each way, to steer.
constexpr std::int32_t PAD_DEAD_ZONE = 64;

// -1, 0 or 1: an axis's leaning, past the dead zone either way.
std::int32_t pad_leaning(std::int32_t pos);

// The action code of the pad's state: the d-pad, or else the stick leaning
// past the dead zone, steers (the axis leaning further wins; ties and the
// d-pad's diagonals take left, up, down, right in that order, as the keys
// do); then Back quits; then any other button gives ACTION_PAD_BUTTON;
// ACTION_NONE at rest.
int pad_action(const PadState *pad, const PadLayout *layout);

// Non-zero while the pad's Start is held.
int pad_start_held(const PadState *pad, const PadLayout *layout);
