"""Exhausted memory in the real programs: a test build of each (built
beside them as tests/e2e/dotwick_failing_alloc and _con) makes the N-th
request through xmalloc fail when DOTWICK_FAIL_ALLOC=N is set. Wherever it
fails (the game record, a row of a canvas, the last row of all), and every
time, the program must print the allocation message and end at once with
status 41: no shutdown line, no outstanding report, no exit handler run
(the graphics library's would use the display connection)."""

import os
import unittest

import rig

# The game's requests at start-up: the record, the maze (20 rows and their
# array), then the two canvases (400 rows and an array each): 824 in all.
FAILING_REQUESTS = (1, 22, 500, 824)
RUNS = 3
MESSAGE = "ERROR xmalloc\nYou may be out of memory\n\n"


class Exhaustion(rig.XCase):
    def failing_program(self, which):
        suffix = "_con" if which == "dotwick_con" else ""
        path = os.path.join(os.path.dirname(self.program(which)), "tests", "e2e",
                            "dotwick_failing_alloc" + suffix)
        if not os.path.exists(path):
            self.fail("no test build at %s" % path)
        return path

    def test_a_failed_request_ends_with_status_41_every_time(self):
        maps = {"map00.txt": rig.fixture("level.txt")}
        for which in ("dotwick", "dotwick_con"):
            path = self.failing_program(which)
            for request in FAILING_REQUESTS:
                for run in range(RUNS):
                    with self.subTest(which=which, request=request, run=run + 1):
                        prog = self.launch(path, maps, env={"DOTWICK_FAIL_ALLOC": str(request)})
                        self.assertEqual(prog.wait(20), 41)
                        out = prog.stdout()
                        self.assertTrue(out.startswith(rig.BANNER + "\n"), out)
                        self.assertTrue(out.endswith("\n" + MESSAGE), out)
                        self.assertNotIn("Closing GFX", out)
                        self.assertEqual(prog.stderr(), "")

    def test_the_test_build_plays_and_quits_when_nothing_fails(self):
        # Without the variable the test build is the game: its exit handlers
        # run after a normal quit, which is how the case above knows they
        # would be reported.
        prog = self.launch(self.failing_program("dotwick"), {"map00.txt": rig.fixture("level.txt")})
        game = rig.find_window(self.x, 600, 400)
        rig.pointer_over(self.x, game)
        with rig.held(self.x, "Escape"):
            self.assertEqual(prog.wait(20), 0)
        self.assertEqual(prog.stdout().splitlines()[-1], "Closing GFX...done")
        self.assertEqual(prog.stderr(), "exit handlers ran\n")


if __name__ == "__main__":
    unittest.main()
