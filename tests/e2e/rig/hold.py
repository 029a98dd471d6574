"""Holding a program still while the rig looks at a picture that the game
shows once and briefly (the attract screen's opening for one second, a level
start): the program runs with hold_sleep.cpp preloaded, which stops it at
the start of a long sleep when asked to, after its drawing has reached the
X server, until the rig releases it. So a wait for such a picture cannot
miss it, however late the rig gets to look on a loaded machine.

    hold = Hold(asked=True)                # the program's first long sleep holds
    prog = launch(path, x, env=hold.env())
    hold.arm()                             # the next long sleep holds
    shot = hold.wait_picture(x, window, test, what="the level start")
    hold.end()                             # nothing holds any more

wait_picture looks at each long sleep's picture in turn, releasing those
that fail the test, until one passes; it then releases that one too.
"""

import mmap
import os
import struct
import tempfile
import time

from .config import config
from .playfield import build_tool
from .waits import patience, timed_out
from .xserver import capture

ASKED, REACHED, RELEASED = 0, 1, 2  # the counts of hold_sleep.cpp, in its order
_NEVER = 1 << 62  # released up to here: no hold ever waits


class Hold:
    """The counts file that a program's hold_sleep library shares with the rig."""

    def __init__(self, asked=False):
        fd, self.path = tempfile.mkstemp(prefix="dotwick-hold-")
        try:
            os.ftruncate(fd, 3 * 8)
            self._counts = mmap.mmap(fd, 3 * 8)
        finally:
            os.close(fd)
        if asked:
            self._set(ASKED, 1)

    def _get(self, which):
        return struct.unpack_from("=Q", self._counts, 8 * which)[0]

    def _set(self, which, value):
        struct.pack_into("=Q", self._counts, 8 * which, value)

    def env(self, env=None):
        """env (a dict, or none) with the library preloaded before any other
        it preloads, and its counts file named."""
        env = dict(env or {})
        library = build_tool("hold_sleep", "libhold_sleep.so")
        env["LD_PRELOAD"] = " ".join(filter(None, (library, env.get("LD_PRELOAD"))))
        env["DOTWICK_HOLD"] = self.path
        if config["sanitized"]:  # the runtime would refuse a library preloaded before it
            env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", os.environ.get("ASAN_OPTIONS", ""))
                                   + ":verify_asan_link_order=0")
        return env

    def holding(self):
        """True while the program is held."""
        return self._get(REACHED) > self._get(RELEASED)

    def arm(self):
        """Asks for a hold at the program's next long sleep (or its current
        one, when it is held now)."""
        self._set(ASKED, max(self._get(ASKED), self._get(REACHED) + (0 if self.holding() else 1)))

    def arm_next(self):
        """Asks for a hold at the long sleep after the one the program is
        held in (release lets it go on to there)."""
        self._set(ASKED, self._get(REACHED) + 1)

    def release(self):
        """Lets the held program go on, asking for no more holds than those
        asked for ahead."""
        self._set(RELEASED, self._get(REACHED))

    def end(self):
        """Releases every hold, now and to come: the program runs freely."""
        self._set(RELEASED, _NEVER)

    def wait_picture(self, x, window, test, timeout=20, what="a held picture", expected=None,
                     keep=False):
        """Arms a hold and looks at the window at each long sleep the
        program is held in, releasing it, until a capture passes test;
        returns that capture, the program released (still held with keep,
        for release() to let go). A timeout saves the last capture and says
        what was waited for."""
        deadline = time.monotonic() + patience(timeout)
        shot = None
        while True:
            self.arm()
            while not self.holding():
                if time.monotonic() > deadline:
                    timed_out("%s (the program held at a long sleep)" % what, timeout, x, shot,
                              expected)
                time.sleep(0.005)
            shot = capture(x, window)
            if test(shot):
                if not keep:
                    self.release()
                return shot
            self.arm_next()  # before this one goes
            self.release()
            if time.monotonic() > deadline:
                timed_out(what, timeout, x, shot, expected)

    def close(self):
        self.end()
        self._counts.close()
        try:
            os.remove(self.path)
        except OSError:
            pass
