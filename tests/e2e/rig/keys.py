"""Input: XTEST keys by xdotool, and the pointer (with no window manager
the keyboard focus follows it)."""

import time


def pointer_over(x, window):
    """Puts the pointer in the middle of the window; with no window manager
    the keyboard focus follows it."""
    x.run("xdotool", "mousemove", str(window.x + window.width // 2),
          str(window.y + window.height // 2))


def key_down(x, *names):
    x.run("xdotool", "keydown", *names)


def key_up(x, *names):
    x.run("xdotool", "keyup", *names)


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
