"""A whole run of the windowed program under valgrind's memcheck: start-up,
a game with play over two levels, its end by F12, a second game ended by
Escape. The library and X11 may keep blocks of their own, so leaks count
only when a frame of the report lies in this source tree; invalid reads,
writes and frees count wherever they are."""

import os
import unittest
import xml.etree.ElementTree as ElementTree

import rig
from rig import capture, cell_area, is_black

# Faults that are never the library's business to have.
ALWAYS_WRONG = {"InvalidRead", "InvalidWrite", "InvalidFree", "MismatchedFree", "InvalidJump",
                "Overlap", "InvalidMemPool", "FishyValue"}
# Faults judged by where they come from.
OURS_IF_IN_TREE = {"Leak_DefinitelyLost", "UninitCondition", "UninitValue", "SyscallParam"}


def frames(error):
    """The frames of the place where the error was found: its first stack.
    Another one, where there is one, is where the block was allocated: the
    library's own screen buffer, say, allocated in a call from gfx_init and
    sent to X by the library's own thread, is no fault of the tree's."""
    stack = error.find("./stack")
    return stack.findall("./frame") if stack is not None else []


def in_tree(frame, source, program):
    # a relative folder (the C library's own, "./misc", say) is no place of
    # the tree's, however it would resolve from the case's working folder
    where = frame.findtext("dir") or ""
    if os.path.isabs(where) and os.path.realpath(where).startswith(os.path.realpath(source) + os.sep):
        return True
    return os.path.realpath(frame.findtext("obj") or "/") == os.path.realpath(program)


def describe(error):
    lines = [error.findtext("kind") + ": " + (error.findtext("what")
                                               or error.findtext("xwhat/text") or "")]
    for frame in frames(error)[:12]:
        lines.append("    %s %s:%s (%s)" % (frame.findtext("fn") or "?", frame.findtext("file") or "?",
                                             frame.findtext("line") or "?", frame.findtext("obj") or "?"))
    return "\n".join(lines)


def faults(xml_path, source, program):
    """The reported errors that tell of a fault in the program."""
    found = []
    for error in ElementTree.parse(xml_path).getroot().iter("error"):
        kind = error.findtext("kind")
        if kind in ALWAYS_WRONG or (kind in OURS_IF_IN_TREE and any(
                in_tree(f, source, program) for f in frames(error))):
            found.append(describe(error))
    return found


class WholeRunUnderValgrind(rig.XCase):
    e2e_seconds = 15
    e2e_slots = 2  # memcheck keeps a core busy
    def test_no_fault_and_nothing_outstanding(self):
        xml_path = os.path.join(rig.config["out"], "valgrind.xml")
        os.makedirs(rig.config["out"], exist_ok=True)
        if os.path.exists(xml_path):
            os.remove(xml_path)
        program = self.program("dotwick")
        maps = {"map00.txt": rig.fixture("route.txt"), "map01.txt": rig.fixture("level.txt"),
                "map02.txt": rig.fixture("level.txt")}
        prefix = ["valgrind", "--tool=memcheck", "--leak-check=full",
                  "--show-leak-kinds=definite", "--num-callers=40", "--xml=yes",
                  "--xml-file=" + xml_path]
        prog, _, game = self.start("dotwick", maps, prefix=prefix, timeout=120)

        # Down held: through the tunnel and down column 25, eating 12 dots.
        with rig.held(self.x, "Down"):
            rig.wait_for(lambda: rig.shows_maze(capture(self.x, game)), timeout=120,
                         what="the first level")
            rig.settle(self.x, game, lambda s: not is_black(s, cell_area(25, 6))
                       and is_black(s, cell_area(25, 5)), rig.STATUS_ROW, timeout=120)
        # The next level, a few frames of it, then the end of the game.
        rig.press(self.x, "F5", hold=0.2)
        # level.txt has walls in pixel rows 300 to 319, route.txt none
        walls = (0, 300, 600, 20)
        level_two = rig.settle(self.x, game, lambda s: not is_black(s, walls), walls,
                               timeout=120, what="level 2")
        rig.wait_for(lambda: capture(self.x, game) != level_two, timeout=120, what="level 2 play")
        rig.press(self.x, "F12", hold=0.2)
        rig.wait_for(lambda: not rig.shows_maze(capture(self.x, game)), timeout=120,
                     what="the attract screen")
        # Escape: a new game, whose first frame quits.
        with rig.held(self.x, "Escape"):
            self.assertEqual(prog.wait(120), 0)

        self.assertEqual(prog.stdout().splitlines()[-1], "Closing GFX...done")
        self.assertNotIn("Outstanding Memory", prog.stderr())
        self.assertEqual(prog.stderr(), "")
        found = faults(xml_path, rig.config["source"], program)
        self.assertEqual(found, [], "\n" + "\n\n".join(found))


if __name__ == "__main__":
    unittest.main()
