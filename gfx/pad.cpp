// The gamepad's mapping to action codes.
#include "gfx/pad.h"

#include "gfx/gfx.h"

namespace {

int button_held(const PadState *pad, std::int32_t index)
{
    return index >= 0 && index < 32 && (pad->buttons >> index & 1u);
}

std::int32_t magnitude(std::int32_t v) { return v < 0 ? -v : v; }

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

// -1, 0 or 1: the stick's leaning on one axis, past the dead zone.
std::int32_t leaning(std::int32_t pos)
{
    return pos <= -PAD_DEAD_ZONE ? -1 : (pos >= PAD_DEAD_ZONE ? 1 : 0);
}

int stick_direction(const PadState *pad)
{
    std::int32_t x = leaning(pad->stick_x);
    std::int32_t y = leaning(pad->stick_y);
    const std::int32_t mx = magnitude(pad->stick_x);
    const std::int32_t my = magnitude(pad->stick_y);
    if (mx > my)
        y = 0;
    else if (my > mx)
        x = 0;
    return direction(x, y);
}

}  // namespace

int pad_action(const PadState *pad, const PadLayout *layout)
{
    if (int dir = direction(pad->dpad_x, pad->dpad_y))
        return dir;
    if (int dir = stick_direction(pad))
        return dir;
    if (button_held(pad, layout->back))
        return ACTION_QUIT;
    if (pad->buttons != 0)
        return ACTION_PAD_BUTTON;
    return ACTION_NONE;
}

int pad_start_held(const PadState *pad, const PadLayout *layout)
{
    return button_held(pad, layout->start);
}
