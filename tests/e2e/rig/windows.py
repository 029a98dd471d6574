"""The windows of an X server, as xwininfo lists them."""

import re

from .waits import wait_for


class Window:
    def __init__(self, wid, x, y, width, height, name):
        self.id = wid
        self.x = x  # top-left on the root window
        self.y = y
        self.width = width
        self.height = height
        self.name = name

    def __repr__(self):
        return "Window(%s %r %dx%d+%d+%d)" % (self.id, self.name, self.width, self.height,
                                              self.x, self.y)


_TREE_LINE = re.compile(
    r'^\s*(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)):.*?\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$')


def windows(x):
    """Every viewable window of the server, nested ones too, outermost first."""
    found = []
    tree = x.run("xwininfo", "-root", "-tree").decode(errors="replace")
    for line in tree.splitlines():
        m = _TREE_LINE.match(line)
        if not m:
            continue
        wid = m.group(1)
        info = x.run("xwininfo", "-id", wid).decode(errors="replace")
        if "IsViewable" not in info:
            continue
        found.append(Window(wid, int(m.group(5)), int(m.group(6)), int(m.group(3)),
                            int(m.group(4)), m.group(2)))
    return found


def find_window(x, width=None, height=None, name=None, timeout=10):
    """Waits for a viewable window of that size and/or name (the outermost
    one when several match)."""
    def look():
        for w in windows(x):
            if width is not None and w.width != width:
                continue
            if height is not None and w.height != height:
                continue
            if name is not None and w.name != name:
                continue
            return w
        return None
    described = "a %sx%s window" % (width, height) + (" named %r" % name if name else "")
    return wait_for(look, timeout, step=0.05, what=described, x=x)
