"""Input: XTEST keys, sent on the rig's own X connection, and the pointer
(with no window manager the keyboard focus follows it)."""

import time

from Xlib import X, XK
from Xlib.ext import xtest


def pointer_over(x, window):
    """Puts the pointer in the middle of the window; with no window manager
    the keyboard focus follows it."""
    x.run("xdotool", "mousemove", str(window.x + window.width // 2),
          str(window.y + window.height // 2))


def _keycode(connection, name):
    keysym = XK.string_to_keysym(name)
    code = connection.keysym_to_keycode(keysym) if keysym else 0
    if not code:
        raise ValueError("no key for the key name %r" % name)
    return code


def _send(x, kind, names):
    """One XTEST event of kind for each key, in order, seen by the server
    when this returns. No program is started for it: on a loaded machine
    starting one can take longer than the game's pauses."""
    connection = x.connection()
    for name in names:
        xtest.fake_input(connection, kind, _keycode(connection, name))
    connection.sync()


def key_down(x, *names):
    _send(x, X.KeyPress, names)


def key_up(x, *names):
    _send(x, X.KeyRelease, names)


def press(x, name, hold=0.2):
    """Holds a key for hold seconds (at least 0.15, so a poll sees it)."""
    key_down(x, name)
    try:
        time.sleep(max(hold, 0.15))
    finally:
        key_up(x, name)


class held:
    """with held(x, "Left"): ... keeps the key down for the block."""

    def __init__(self, x, *names):
        self.x = x
        self.names = names

    def __enter__(self):
        key_down(self.x, *self.names)
        return self

    def __exit__(self, *exc):
        key_up(self.x, *self.names)
        return False
