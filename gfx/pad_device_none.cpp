// The first pad's device where the system gives the layer none of its own
// (Windows): the library's pad, taken as DEFAULT_PAD_MAP, never unplugged.
#include "gfx/pad_device.h"

int open_pad_device(PadMap *map)
{
    *map = DEFAULT_PAD_MAP;
    return -1;
}

int pad_device_gone(int) { return 0; }

void close_pad_device(int) {}
