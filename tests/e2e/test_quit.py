"""Quitting from outside the game: the window's close button and the
signals SIGINT, SIGTERM and SIGHUP, on the attract screen, in play, during
a pause, in a demo's playback and while a map file that never ends is read,
for both programs; and
SIGQUIT and a crash signal, which end the program at once by the signal.

Each must end the program through its normal shutdown: "Closing GFX...done"
last on standard output, nothing on standard error (no outstanding blocks,
no library message), and the status of a quit (0 after a close request;
death by the signal after a signal, which a shell reports as 128 + its
number). How long each took from the request to the end is printed; it is
bounded only by a generous timeout, since a loaded machine may be slow.

The windowed program runs under evilwm, a small window manager, with its
"delete" command bound to Control+Alt+Q: pressing those keys makes the
window manager send WM_DELETE_WINDOW, as it does for its close button. The
console program's display is a full-screen window that no window manager
frames, so nothing offers a close button for it; the test sends its
top-level window the same WM_DELETE_WINDOW client message that a window
manager would.
"""

import os
import re
import signal
import subprocess
import time
import unittest

from Xlib import X, display, protocol

import rig

TITLE = rig.BANNER
CLOSE_KEYS = "ctrl+alt+q"
REPEATS = 3            # runs of each signal at each place, for each program
END_TIMEOUT = 10       # far above the second or two that a quit takes


def level_maps():
    """The player sealed in on its start cell, the ghosts behind their gates:
    play goes on unchanged for as long as the test needs."""
    return rig.level_maps("still.txt")


def on_attract(shot):
    """The game window holds the attract screen: black and white, scores
    drawn, no maze."""
    return shot.colours() <= {b"\x00\x00\x00", b"\xff\xff\xff"} and not rig.shows_maze(shot)


class Quit(rig.XCase):
    def reach(self, which, place):
        """Starts a program and brings it to place: "attract" (the attract
        screen), "pause" (the level-start pause) or "play" (frames running).
        Returns the program."""
        prog, _, game = self.start(which, level_maps())
        if which == "dotwick":
            # The window named after the game: under a window manager its
            # frame, also 600 x 400, lies around it.
            game = rig.find_window(self.x, name=TITLE)
        if place == "attract":
            rig.wait_for(lambda: on_attract(rig.capture(self.x, game)), what="the attract screen")
        else:
            start = self.level_start(game)
            if place == "play":
                rig.wait_for(lambda: rig.capture(self.x, game) != start, what="play to begin")
        return prog

    def check_ended(self, prog, status, asked_at, what):
        """The program ends by itself with status through its normal shutdown."""
        self.assertEqual(prog.wait(END_TIMEOUT), status, what)
        took = time.monotonic() - asked_at
        lines = prog.stdout().splitlines()
        self.assertTrue(lines, what)
        self.assertEqual(lines[-1], "Closing GFX...done", what)
        self.assertEqual(prog.stderr(), "", what)
        print("\n  %s: ended %.2f s after the request" % (what, took), end="")


class CloseButton(Quit):
    def start_window_manager(self):
        """evilwm on the test's server, its delete command on CLOSE_KEYS."""
        wm = subprocess.Popen(["evilwm", "-fn", "fixed", "--bind", "q+mask1=delete"],
                              env=self.x.env(), stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
        self.addCleanup(lambda: (wm.terminate(), wm.wait()))

        def running():
            if wm.poll() is not None:
                self.fail("evilwm ended: %s" % wm.stderr.read().decode(errors="replace"))
            root = self.x.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").decode()
            return "window id" in root
        rig.wait_for(running, what="the window manager")

    def test_window_manager_close_ends_the_windowed_program(self):
        self.start_window_manager()
        for place in ("attract", "pause", "play"):
            with self.subTest(place):
                prog = self.reach("dotwick", place)
                window = rig.find_window(self.x, name=TITLE)
                tree = self.x.run("xwininfo", "-children", "-id", window.id).decode()
                root = re.search(r"Root window id: (0x[0-9a-f]+)", tree).group(1)
                parent = re.search(r"Parent window id: (0x[0-9a-f]+)", tree).group(1)
                self.assertNotEqual(parent, root, "the window manager frames the window")
                rig.pointer_over(self.x, window)  # evilwm's commands act on the window under it
                asked_at = time.monotonic()
                self.x.run("xdotool", "key", CLOSE_KEYS)
                self.check_ended(prog, 0, asked_at, "close %s" % place)

    def test_close_request_ends_the_console_program(self):
        for place in ("attract", "pause", "play"):
            with self.subTest(place):
                prog = self.reach("dotwick_con", place)
                asked_at = time.monotonic()
                send_delete_window(self.x.display, top_level(self.x, "dotwick_con"))
                self.check_ended(prog, 0, asked_at, "close dotwick_con %s" % place)


def top_level(x, name):
    """The id of the program's own top-level window, which carries its
    name and protocols (mapped or not)."""
    tree = x.run("xwininfo", "-root", "-tree").decode()
    found = re.search(r'^\s*(0x[0-9a-f]+) "%s":' % re.escape(name), tree, re.M)
    if not found:
        raise AssertionError("no top-level window named %r:\n%s" % (name, tree))
    return int(found.group(1), 16)


def send_delete_window(display_name, window_id):
    """Sends the window the WM_PROTOCOLS / WM_DELETE_WINDOW client message
    that a window manager sends when its close button is pressed."""
    connection = display.Display(display_name)
    try:
        window = connection.create_resource_object("window", window_id)
        message = protocol.event.ClientMessage(
            window=window, client_type=connection.intern_atom("WM_PROTOCOLS"),
            data=(32, [connection.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        connection.sync()  # a round trip: closing at once may drop the request
    finally:
        connection.close()


class Signals(Quit):
    """Each signal, REPEATS times, at one place in both programs."""

    place = None

    def run_signals(self):
        for which in ("dotwick", "dotwick_con"):
            for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
                for attempt in range(REPEATS):
                    what = "%s %s %s #%d" % (which, sig.name, self.place, attempt + 1)
                    with self.subTest(what):
                        prog = self.reach(which, self.place)
                        asked_at = time.monotonic()
                        os.kill(prog.pid, sig)
                        self.check_ended(prog, -sig, asked_at, what)


class SignalsOnAttract(Signals):
    place = "attract"

    def test_signals_on_the_attract_screen(self):
        self.run_signals()


class SignalsInPause(Signals):
    place = "pause"

    def test_signals_during_the_level_start_pause(self):
        self.run_signals()


class SignalsInPlay(Signals):
    e2e_seconds = 35
    place = "play"

    def test_signals_in_play(self):
        self.run_signals()


class SignalsInPlayback(Quit):
    """A quit signal stops a demo's playback as Escape does, with its line,
    and the program then ends by that signal."""
    e2e_seconds = 25

    def test_signals_in_a_playback(self):
        demo = os.path.join(rig.config["source"], "tests", "demos", "level1.dwd")  # one long level
        for which in ("dotwick", "dotwick_con"):
            for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
                what = "%s %s in a playback" % (which, sig.name)
                with self.subTest(what):
                    prog, _, game = self.start(which, {}, args=["--playdemo", demo])
                    rig.wait_for(lambda: rig.shows_maze(rig.capture(self.x, game)), 20,
                                 what="the demo's first level", x=self.x)
                    asked_at = time.monotonic()
                    os.kill(prog.pid, sig)
                    self.check_ended(prog, -sig, asked_at, what)
                    self.assertRegex(prog.stdout(), r"\nDemo %s: stopped at frame \d+\n" % re.escape(demo))


def bytes_read(prog):
    """How many bytes the program has read so far (its rchar)."""
    with open("/proc/%d/io" % prog.pid) as f:
        return int(next(line for line in f if line.startswith("rchar:")).split()[1])


class EndlessMap(Quit):
    """map00.txt a regular file that never ends (/proc/self/pagemap, mostly
    bytes that are no map character): the first level's read must give way
    to Escape and to SIGTERM, which end the program through its shutdown."""

    READING = 64 << 20  # bytes read once the program is surely in the map

    def test_quit_while_the_first_map_is_read(self):
        for which in ("dotwick", "dotwick_con"):
            for how in ("Escape", "SIGTERM"):
                what = "%s %s while map00.txt is read" % (which, how)
                with self.subTest(what):
                    maps = level_maps()
                    del maps["map00.txt"]
                    prog, _, _ = self.start(which, maps)
                    os.symlink("/proc/self/pagemap", os.path.join(prog.workdir, "map00.txt"))
                    with rig.held(self.x, "Left"):  # until the attract screen gives way
                        rig.wait_for(lambda: bytes_read(prog) > self.READING, timeout=30,
                                     what="the program to read deep into map00.txt")
                    asked_at = time.monotonic()
                    if how == "Escape":
                        with rig.held(self.x, "Escape"):
                            self.check_ended(prog, 0, asked_at, what)
                    else:
                        os.kill(prog.pid, signal.SIGTERM)
                        self.check_ended(prog, -signal.SIGTERM, asked_at, what)


def shared_segments(creator=None):
    """The ids of the System V shared memory segments on the machine, or of
    those that process creator made."""
    with open("/proc/sysvipc/shm") as f:
        rows = [line.split() for line in f.readlines()[1:]]
    return {int(row[1]) for row in rows if creator is None or int(row[4]) == creator}


class FatalSignals(Quit):
    """SIGQUIT and SIGSEGV end the program by that very signal, at once,
    without the library's shutdown message and without a second fault
    (drawing into the freed screen used to turn either into a SIGSEGV).
    The shared memory through which the program shows its screen on a local
    X server goes with it, although its shutdown never ran."""

    def test_quit_and_crash_signals_end_by_the_signal(self):
        for which in ("dotwick", "dotwick_con"):
            for place in ("attract", "play"):
                for sig in (signal.SIGQUIT, signal.SIGSEGV):
                    what = "%s %s %s" % (which, sig.name, place)
                    with self.subTest(what):
                        prog = self.reach(which, place)
                        made = shared_segments(prog.pid)
                        self.assertTrue(made, "%s: no shared memory with the X server (has the "
                                        "machine run out of segments? ipcs -m)" % what)
                        os.kill(prog.pid, sig)
                        self.assertEqual(prog.wait(END_TIMEOUT), -sig, what)
                        self.assertNotIn("Shutting down", prog.stderr(), what)
                        rig.wait_for(lambda: made.isdisjoint(shared_segments()), x=self.x,
                                     what="%s: its shared memory to be freed" % what)

    def start(self, which, maps, **kw):
        # No core file in the working directory: the end is what is judged.
        return super().start(which, maps, prefix=("sh", "-c", 'ulimit -c 0; exec "$0"'), **kw)


if __name__ == "__main__":
    unittest.main()
