// The first pad's joystick device, through the kernel's joystick interface.
#include "gfx/pad_device.h"

#include <fcntl.h>
#include <linux/joystick.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Fills map from the device's maps, when it answers for them.
void read_maps(int fd, PadMap *map)
{
    unsigned char axes = 0, buttons = 0;
    __u8 axis_codes[ABS_CNT] = {};
    __u16 button_codes[KEY_MAX - BTN_MISC + 1] = {};
    // The map is replaced only after all four queries succeed, so a partial answer leaves the
    // defaults from open_pad_device whole.
    if (ioctl(fd, JSIOCGAXES, &axes) < 0 || ioctl(fd, JSIOCGBUTTONS, &buttons) < 0 ||
        ioctl(fd, JSIOCGAXMAP, axis_codes) < 0 || ioctl(fd, JSIOCGBTNMAP, button_codes) < 0)
        return;
    *map = {-1, -1, -1, -1, -1, -1, buttons};
    // Bounded by the array as well as by the device's own count. An axis that is not found keeps
    // its -1.
    for (int a = 0; a < axes && a < ABS_CNT; ++a) {
        switch (axis_codes[a]) {
        case ABS_X: map->stick_x = a; break;
        case ABS_Y: map->stick_y = a; break;
        case ABS_HAT0X: map->dpad_x = a; break;
        case ABS_HAT0Y: map->dpad_y = a; break;
        default: break;
        }
    }
    for (int b = 0; b < buttons && b < KEY_MAX - BTN_MISC + 1; ++b) {
        if (button_codes[b] == BTN_START)
            map->start = b;
        else if (button_codes[b] == BTN_SELECT)
            map->back = b;
    }
}

}  // namespace

int open_pad_device(PadMap *map)
{
    *map = DEFAULT_PAD_MAP;
    // Opened without blocking; failing here leads to the older path, and failing at both returns
    // -1 with the default map.
    int fd = open("/dev/input/js0", O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        fd = open("/dev/js0", O_RDONLY | O_NONBLOCK);
    if (fd >= 0)
        read_maps(fd, map);
    return fd;
}

int pad_device_gone(int fd)
{
    // No events are requested because poll reports hang-up, error and invalid descriptor
    // regardless. The zero timeout makes it return at once, and a descriptor of -1 is ignored,
    // giving 0.
    pollfd watch = {fd, 0, 0};
    return poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL));
}

void close_pad_device(int fd)
{
    if (fd >= 0)
        close(fd);
}
