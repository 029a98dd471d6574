// The gamepad's mapping to action codes.
#include "gfx/pad.h"

#include "gfx/input.h"
#include "util/arith.h"

namespace {

// The range test must come before the shift: -1 stands for no button, and shifting a 32-bit value
// by a negative count or by 32 or more is undefined.
int button_held(const PadState *pad, std::int32_t index)
{
    return index >= 0 && index < 32 && (pad->buttons >> index & 1u);
}

// The direction of a pair of leanings (-1, 0 or 1 each), in the keys' order.
int direction(std::int32_t x, std::int32_t y)
{
    if (x < 0)
        return ACTION_LEFT;
    if (y < 0)
        return ACTION_UP;
    if (y > 0)
        return ACTION_DOWN;
    if (x > 0)
        return ACTION_RIGHT;
    return ACTION_NONE;
}

int stick_direction(const PadState *pad)
{
    std::int32_t x = pad_leaning(pad->stick_x);
    std::int32_t y = pad_leaning(pad->stick_y);
    const std::int32_t mx = abs32(pad->stick_x);
    const std::int32_t my = abs32(pad->stick_y);
    // Raw positions are compared, since leanings are only -1, 0 or 1: at (100, -70) both axes
    // lean, y is dropped and the result is right. At (80, 80) both stay, and direction picks down.
    if (mx > my)
        y = 0;
    else if (my > mx)
        x = 0;
    return direction(x, y);
}

}  // namespace

std::int32_t pad_leaning(std::int32_t pos)
{
    // The bounds are inclusive: 64 leans, 63 does not.
    return pos <= -PAD_DEAD_ZONE ? -1 : (pos >= PAD_DEAD_ZONE ? 1 : 0);
}

int pad_action(const PadState *pad, const PadLayout *layout)
{
    // Falling through to the stick relies on ACTION_NONE being zero.
    if (int dir = direction(pad->dpad_x, pad->dpad_y))
        return dir;
    if (int dir = stick_direction(pad))
        return dir;
    if (button_held(pad, layout->back))
        return ACTION_QUIT;
    // Start counts here too.
    if (pad->buttons != 0)
        return ACTION_PAD_BUTTON;
    return ACTION_NONE;
}

int pad_start_held(const PadState *pad, const PadLayout *layout)
{
    return button_held(pad, layout->start);
}
