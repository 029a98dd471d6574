// The desktop layer's first gamepad, as the library reads it, with the
// button and axis maps of its kernel device where there is one (Linux).
#include <algorithm>

#include "gfx/layer.h"
#include "gfx/pad_device.h"

namespace {

// The first pad, when the library found one: which buttons and axes are which.
struct Pad {
    int present;
    int device;  // the kernel device watched for unplugging (Linux), or -1
    PadLayout layout;
    int stick_x, stick_y, dpad_x, dpad_y;  // axis numbers, -1 for none
};
Pad pad = {0, -1, XINPUT_LAYOUT, 0, 1, -1, -1};

// The position, -128 to 127, of the pad's axis numbered as its driver numbers
// them: the library pairs them into sticks in that order.
int axis_pos(int index)
{
    if (index < 0 || index / 2 >= joy[0].num_sticks)
        return 0;
    return joy[0].stick[index / 2].axis[index % 2].pos;
}

// The d-pad as -1, 0 or 1 on each axis: axes of its own where the device's
// map names them (Linux, whose driver makes every stick analogue), else the
// digital stick the library makes of a hat (Windows).
void read_dpad(PadState *state)
{
    if (pad.dpad_x >= 0 || pad.dpad_y >= 0) {
        state->dpad_x = pad_leaning(axis_pos(pad.dpad_x));
        state->dpad_y = pad_leaning(axis_pos(pad.dpad_y));
        return;
    }
    for (int s = 0; s < joy[0].num_sticks; ++s) {
        const JOYSTICK_STICK_INFO &stick = joy[0].stick[s];
        if ((stick.flags & JOYFLAG_ANALOGUE) || stick.num_axis != 2)
            continue;
        state->dpad_x = stick.axis[0].d1 ? -1 : (stick.axis[0].d2 ? 1 : 0);
        state->dpad_y = stick.axis[1].d1 ? -1 : (stick.axis[1].d2 ? 1 : 0);
    }
}

// The library keeps the device's button count in a char: a pad of 128
// buttons or more comes out negative, and the library then drops every
// button's event. The count the device itself gives (up to the library's
// MAX_JOYSTICK_BUTTONS) puts them back. The library named no button then,
// and its shutdown frees the names of as many as it counts: the names are
// cleared, so that it frees none.
void count_buttons(const PadMap *map)
{
    if (map->buttons < 0 || joy[0].num_buttons >= 0)
        return;
    const int count = std::min(static_cast<int>(map->buttons), MAX_JOYSTICK_BUTTONS);
    for (int b = 0; b < count; ++b)
        joy[0].button[b].name = nullptr;
    joy[0].num_buttons = count;
}

}  // namespace

void open_pad()
{
    if (install_joystick(JOY_TYPE_AUTODETECT) != 0 || num_joysticks == 0)
        return;
    PadMap map;
    const int device = open_pad_device(&map);
    count_buttons(&map);
    pad = {1, device, {map.start, map.back}, map.stick_x, map.stick_y, map.dpad_x, map.dpad_y};
}

void forget_pad()
{
    close_pad_device(pad.device);
    pad = {0, -1, {-1, -1}, -1, -1, -1, -1};
}

const PadLayout *pad_layout() { return &pad.layout; }

PadState read_pad()
{
    PadState state = {0, 0, 0, 0, 0};
    if (!pad.present)
        return state;
    if (pad_device_gone(pad.device)) {
        forget_pad();
        return state;
    }
    poll_joystick();
    state.stick_x = axis_pos(pad.stick_x);
    state.stick_y = axis_pos(pad.stick_y);
    read_dpad(&state);
    for (int b = 0; b < joy[0].num_buttons && b < 32; ++b)
        if (joy[0].button[b].b)
            state.buttons |= 1u << b;
    return state;
}
