"""Waiting for events: a picture, a window, an exit. Each wait polls for
its event; its time limit only bounds a failure, so it is generous
(patience) and the same under any load. A wait that times out saves the
last capture it saw (NAME.actual.png, and NAME.diff.png when it knows the
picture it expected) and says what it waited for."""

import re
import time

from .config import config
from .golden import save_failure
from .keys import held
from .xserver import capture, latest_server

# Every time limit is stretched by this much, twice more in a sanitized
# build: a limit is what a failure costs, never what a pass needs.
PATIENCE = 3.0

current_name = "e2e"  # the running case, set by XCase; names the saved captures
_saved = {}


def patience(seconds):
    """A wait's time limit for one given in seconds at an idle machine's pace."""
    return seconds * PATIENCE * (2.0 if config["sanitized"] else 1.0)


def _capture_name():
    base = re.sub(r"[^A-Za-z0-9_.-]+", "_", current_name)
    _saved[base] = _saved.get(base, 0) + 1
    return "%s.timeout%d" % (base, _saved[base]) if _saved[base] > 1 else base + ".timeout"


def timed_out(what, timeout, x=None, shot=None, expected=None, since=None):
    """Raises TimeoutError for a wait of timeout seconds for what, after
    saving its last capture: shot, else the server's latest capture when it
    was taken during the wait (begun at since), else one of the whole
    screen taken now."""
    x = x or latest_server()
    if shot is None and x is not None:
        if x.last_capture is not None and since is not None and x.last_capture[0] >= since:
            shot = x.last_capture[1]
        else:
            try:
                shot = capture(x)
            except Exception:  # the server may be gone; say so below
                shot = None
    where = "no capture: no X server was running"
    if shot is not None:
        if expected is not None and (expected.width, expected.height) != (shot.width, shot.height):
            expected = None
        where = "last capture: " + save_failure(_capture_name(), shot, expected)
    raise TimeoutError("timed out after %.0f s waiting for %s (%s)" % (patience(timeout), what, where))


def wait_for(test, timeout=10, step=0.02, what="condition", x=None):
    """Polls test() until it gives a true value, which is returned. x is
    the server whose screen a timeout saves (default: the latest started)."""
    since = time.monotonic()
    deadline = since + patience(timeout)
    while True:
        value = test()
        if value:
            return value
        if time.monotonic() > deadline:
            timed_out(what, timeout, x, since=since)
        time.sleep(step)


def wait_stable(x, window, test=lambda shot: True, timeout=10, gap=0.06, what=None,
                expected=None):
    """Waits for a capture that passes test and equals the next capture
    taken gap seconds later; returns it. In play the player's mouth changes
    every frame, so a picture that holds still is a pause of the game."""
    deadline = time.monotonic() + patience(timeout)
    before = None
    while True:
        shot = capture(x, window)
        if before is not None and shot == before and test(shot):
            return shot
        before = shot if test(shot) else None
        if time.monotonic() > deadline:
            timed_out(what or "the window to settle on the expected picture", timeout, x, shot,
                      expected)
        time.sleep(gap)


def hold_until(x, window, name, test, timeout=15):
    """Holds a key until a capture of the window passes test; returns it."""
    with held(x, name):
        return wait_for(lambda: (lambda shot: shot if test(shot) else None)(capture(x, window)),
                        timeout, step=0.02, what="the picture after holding " + name, x=x)


def settle(x, window, test, area=None, timeout=20, gap=0.03, what=None, expected=None):
    """Waits for two captures in a row that pass test and agree on area
    ((left, top, width, height) of the window, or all of it); returns the
    second. This skips a capture taken while a frame was half sent."""
    def part(shot):
        return shot.crop(*area) if area else shot
    deadline = time.monotonic() + patience(timeout)
    before = None
    while True:
        shot = capture(x, window)
        ok = test(shot)
        if ok and before is not None and part(shot) == part(before):
            return shot
        before = shot if ok else None
        if time.monotonic() > deadline:
            timed_out(what or "the window to show the expected picture", timeout, x, shot,
                      expected)
        time.sleep(gap)
