"""The command line on the real programs: --maps plays the maps of another
folder; --help and --version answer on stdout with status 0; a bad command
line gives the usage on stderr and status 2 before any display is opened."""

import os
import shutil
import tempfile
import unittest

import rig

WHITE = (255, 255, 255)

# Every option --help lists.
OPTIONS = ("--zoom N", "--zoom auto", "--fullscreen", "--autopause", "--maps DIR", "--help",
           "--version")

# Command lines that are refused, and a word of what the error line names.
BAD = (
    (["--zoom", "9"], "'9'"),
    (["--zoom=0"], "'0'"),
    (["--zoom"], "--zoom"),
    (["--fullscreen=yes"], "--fullscreen"),
    (["--bogus"], "--bogus"),
    (["--maps="], "--maps"),
    (["map00.txt"], "map00.txt"),
)


def maps_folder(test, text):
    """A folder of its own holding the three maps, all of the same text."""
    folder = tempfile.mkdtemp(prefix="dotwick-maps-")
    test.addCleanup(shutil.rmtree, folder, True)
    for name in rig.map_names():
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)
    return folder


class Maps(rig.XCase):
    def test_maps_are_read_from_the_named_folder(self):
        folder = maps_folder(self, rig.fixture("level.txt"))
        # The working directory holds other maps, which must not be read.
        other = rig.fixture("row.txt")
        decoys = {n: other for n in rig.map_names()}
        for which in ("dotwick", "dotwick_con"):
            with self.subTest(which):
                prog = self.launch(self.program(which), decoys, args=["--maps", folder])
                display = rig.find_window(self.x, *rig.DISPLAY_SIZE[which])
                rig.pointer_over(self.x, display)
                ox, oy = rig.GAME_ORIGIN[which]
                game = rig.Window(display.id, display.x + ox, display.y + oy, *rig.GAME_SIZE, "")
                rig.check_golden(self, self.level_start(game), "level_start")
                prog.end()

    def test_a_missing_map_is_named_with_its_folder(self):
        folder = maps_folder(self, rig.fixture("level.txt"))
        os.remove(os.path.join(folder, "map00.txt"))
        prog = self.launch(self.program("dotwick"), rig.shipped_maps(), args=["--maps=" + folder])
        display = rig.find_window(self.x, 600, 400)
        rig.pointer_over(self.x, display)
        line = "Error with file %s\n" % os.path.join(folder, "map00.txt")
        with rig.held(self.x, "Left"):
            rig.wait_for(lambda: line in prog.stderr(), 20, what="the line " + line.strip())


class Refusals(rig.XCase):
    def test_bad_command_lines_give_status_2_usage_and_no_window(self):
        for which in ("dotwick", "dotwick_con"):
            for args, named in BAD:
                with self.subTest(which=which, args=args):
                    prog = self.launch(self.program(which), rig.shipped_maps(), args=args)
                    self.assertEqual(prog.wait(20), 2)
                    err = prog.stderr()
                    first = err.splitlines()[0] if err else ""
                    self.assertTrue(first.startswith(which + ": "), err)
                    self.assertIn(named, first)
                    self.assertIn("Usage: %s [OPTION]..." % which, err)
                    self.assertEqual(prog.stdout(), "", "nothing starts: no banner")
                    self.assertEqual(rig.windows(self.x), [], "no window was made")

    def test_help_and_version_answer_on_stdout_with_status_0(self):
        for which in ("dotwick", "dotwick_con"):
            with self.subTest(which=which):
                prog = self.launch(self.program(which), rig.shipped_maps(), args=["--help"])
                self.assertEqual(prog.wait(20), 0)
                out = prog.stdout()
                self.assertTrue(out.startswith("Usage: %s [OPTION]...\n" % which), out)
                for option in OPTIONS:
                    self.assertIn("  " + option, out)
                self.assertEqual(prog.stderr(), "")
                prog = self.launch(self.program(which), rig.shipped_maps(), args=["--version"])
                self.assertEqual(prog.wait(20), 0)
                self.assertEqual(prog.stdout(), "%s 1.00\n" % which)
                self.assertEqual(rig.windows(self.x), [])


if __name__ == "__main__":
    unittest.main()
