"""The windows of an X server, as xwininfo lists them."""

import re

from Xlib import X
from Xlib.error import XError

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


# How xwininfo -root -tree lists a window (the rig now asks the server itself).
_TREE_LINE = re.compile(
    r'^\s*(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)):.*?\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$')


def windows(x):
    """Every viewable window of the server, nested ones too, outermost first
    (each window before its children, the topmost sibling first, as
    xwininfo -root -tree lists them), asked over the rig's own connection:
    no X client is started, so a loaded machine finds a new window as soon
    as it is mapped."""
    root = x.screen().root
    found = []

    def walk(window):
        try:
            children = window.query_tree().children
        except XError:  # gone meanwhile
            return
        for child in reversed(children):  # the server lists them bottom first
            try:
                if child.get_attributes().map_state == X.IsViewable:
                    geometry = child.get_geometry()
                    where = root.translate_coords(child, 0, 0)
                    name = child.get_wm_name()
                    if isinstance(name, bytes):
                        name = name.decode(errors="replace")
                    found.append(Window("0x%x" % child.id, where.x, where.y, geometry.width,
                                        geometry.height, name if name else None))
            except XError:
                continue
            walk(child)
    walk(root)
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
