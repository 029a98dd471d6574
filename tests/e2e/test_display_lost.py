"""The X server lost under a running program: killed at a spread of moments
from the start (while the library opens the display, makes its window and
installs the keyboard), once the display shows, in the level-start pause and
in play. Each time the program must end by itself within a few seconds with
status 1; once it had its display, with the one line "Error - the display
was lost" on standard error. Xlib's own handler called exit(), whose
handlers waited for ever on a lock the same thread held.
"""

import os
import signal
import socket
import time
import unittest

import rig

LOST = "Error - the display was lost\n"
NO_DISPLAY = "allegro:allegro_init\n"  # the server was gone before the library reached it
END_TIMEOUT = 15   # far above the instant that ending takes
START_DELAYS = (0.0, 0.01, 0.02, 0.03, 0.045, 0.06, 0.08, 0.12, 0.2, 0.35)


def level_maps():
    text = rig.fixture("still.txt")
    return {name: text for name in rig.map_names()}


# Display numbers of this process's own, far above those that the other
# cases' servers pick (the lowest free ones): a killed server's number stays
# unused, so a program that had not yet reached that server reaches none.
OWN_NUMBERS = 10000 + os.getpid() % 1000 * 40
NUMBERS_PER_PROCESS = 40


def abstract_socket(number):
    """The server's socket in the abstract namespace, bound by this process:
    the address a program tries first, and the one Xvfb must bind."""
    held = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        held.bind("\0/tmp/.X11-unix/X%d" % number)
    except OSError:
        held.close()
        return None
    return held


def remove_stale_files(number):
    """A killed server leaves its lock file and socket file behind."""
    for path in ("/tmp/.X%d-lock" % number, "/tmp/.X11-unix/X%d" % number):
        try:
            os.unlink(path)
        except FileNotFoundError:
            pass


class DisplayLost(rig.XCase):
    next_number = OWN_NUMBERS

    def setUp(self):
        pass  # each run has a server of its own, killed under it

    def new_server(self):
        """A server on the next free number of this process's own."""
        while DisplayLost.next_number < OWN_NUMBERS + NUMBERS_PER_PROCESS:
            self.number = DisplayLost.next_number
            DisplayLost.next_number += 1
            probe = abstract_socket(self.number)
            if probe is None:
                continue  # another process has it
            probe.close()
            self.addCleanup(remove_stale_files, self.number)
            try:
                self.x = rig.start_x(*self.screen, number=self.number)
            except RuntimeError:
                continue  # another process took it in between
            self.addCleanup(self.x.stop)
            return
        self.fail("no free display number from %d to %d"
                  % (OWN_NUMBERS, OWN_NUMBERS + NUMBERS_PER_PROCESS - 1))

    def kill_server(self):
        """Kills the server, then holds its number until the case ends: a
        late program finds an address that takes no connection."""
        self.x.proc.send_signal(signal.SIGKILL)
        self.x.proc.wait()
        held = abstract_socket(self.number)
        self.assertIsNotNone(held, "display :%d was taken as its server was killed" % self.number)
        self.addCleanup(held.close)

    def check_end(self, prog, what, had_display):
        try:
            status = prog.wait(END_TIMEOUT)
        except Exception:
            self.fail("%s: still running %d s after the server went" % (what, END_TIMEOUT))
        err = prog.stderr()
        self.assertEqual(status, 1, "%s (standard error: %r, output: %r)" % (what, err, prog.stdout()))
        if had_display:
            self.assertEqual(err, LOST, what)
        else:
            self.assertIn(err, (LOST, NO_DISPLAY), what)

    def test_server_killed_during_start_up(self):
        for which in ("dotwick", "dotwick_con"):
            for delay in START_DELAYS:
                what = "%s, server killed %d ms after the start" % (which, delay * 1000)
                with self.subTest(what):
                    self.new_server()
                    prog = self.launch(self.program(which), level_maps())
                    time.sleep(delay)  # the moment is what is tried, not a wait
                    self.kill_server()
                    self.check_end(prog, what, had_display=False)

    def test_server_killed_on_a_shown_display(self):
        for which in ("dotwick", "dotwick_con"):
            for place in ("display", "pause", "play"):
                what = "%s, server killed in %s" % (which, place)
                with self.subTest(what):
                    self.new_server()
                    prog, _, game = self.start(which, level_maps())
                    if place != "display":
                        start = self.level_start(game)
                        if place == "play":
                            rig.wait_for(lambda: rig.capture(self.x, game) != start,
                                         what="play to begin")
                    self.kill_server()
                    self.check_end(prog, what, had_display=True)


if __name__ == "__main__":
    unittest.main()
