"""Both programs started with one of their standard streams closed, as
`dotwick >&-`, `dotwick 2>&-` or `dotwick <&-` do, or with standard output
or standard error a pipe whose reader has gone, as in `dotwick | head -1`:
the game must start, play and end with status 0 on Escape. Output meant for
a closed stream or a lost reader is lost, as when it goes to /dev/full; it
must never reach the connection to the X server, which would otherwise be
opened on the free descriptor, and a lost reader must not end the game by
SIGPIPE.

With standard error closed the second level's map is missing, so that
"Error with file" is written to the closed stream in the middle of a game.
"""

import unittest

import rig

# How each case starts the program: a shell closes the stream, then runs it.
CLOSED = {"stdout": ">&-", "stderr": "2>&-", "stdin": "<&-"}

# Puts a pipe whose read end is already closed on descriptor argv[1], then
# runs the program with SIGPIPE at its default, as a shell would.
LOST_READER = """
import os, signal, sys
read_end, write_end = os.pipe()
os.close(read_end)
os.dup2(write_end, int(sys.argv[1]))
signal.signal(signal.SIGPIPE, signal.SIG_DFL)
os.execv(sys.argv[2], sys.argv[2:])
"""
LOST = {"stdout to a lost reader": ("stdout", 1), "stderr to a lost reader": ("stderr", 2)}


def prefix(case):
    """The command line before the program's path for a case."""
    if case in LOST:
        return ("/usr/bin/python3", "-c", LOST_READER, str(LOST[case][1]))
    return ("sh", "-c", 'exec "$0" %s' % CLOSED[case])


def stream_of(case):
    """The standard stream that a case takes away."""
    return LOST[case][0] if case in LOST else case


def maps(stream):
    level = rig.fixture("level.txt")
    found = {"map00.txt": level, "map01.txt": level, "map02.txt": level}
    if stream == "stderr":
        del found["map01.txt"]
    return found


class ClosedStreams(rig.XCase):
    def play_and_quit(self, which, case):
        stream = stream_of(case)
        prog, _, game = self.start(which, maps(stream), prefix=prefix(case))
        try:
            start = self.level_start(game)
            rig.wait_for(lambda: rig.capture(self.x, game) != start, what="play to begin")
            if stream == "stderr":
                # The next level's map cannot be opened: its error goes to
                # the closed stream, and the level starts on the maze as it was.
                rig.press(self.x, "F5", hold=0.3)
            # Held across the level-start pause, so that a frame reads it.
            with rig.held(self.x, "Escape"):
                self.assertEqual(prog.wait(20), 0)
        finally:
            prog.end()  # a program left running could keep the keyboard grabbed
        return prog

    def test_the_game_plays_and_quits_with_a_stream_closed(self):
        for which in ("dotwick", "dotwick_con"):
            for case in ("stdout", "stderr", "stdin") + tuple(LOST):
                with self.subTest(which=which, closed=case):
                    prog = self.play_and_quit(which, case)
                    stream = stream_of(case)
                    if stream != "stdout":
                        self.assertEqual(prog.stdout().splitlines()[-1], "Closing GFX...done")
                    if stream != "stderr":
                        self.assertEqual(prog.stderr(), "")


if __name__ == "__main__":
    unittest.main()
