"""The maze editor and maze links, in headless Chromium: mazes drawn by
mouse and by touch and saved, the checker's verdicts beside the Linux
dotwick_mapcheck's on the same files, a set carried by a link through the
editor, the game page and dotwick_mapcheck --unpack, the first picture of a
set played by link beside the Linux program's on the unpacked files, and
fragments that must be refused.
"""

import json
import os
import re
import shutil
import subprocess
import tempfile
import time
import urllib.parse

import rig
import web_rig
from phone_rig import Touch, phone
from web_rig import WebCase

FIXTURES = os.path.join(rig.config["source"], "tests", "maps")
DATA = os.path.join(rig.config["source"], "data")
CELL_IN_LINE = re.compile(r"cell \((\d+), (\d+)\)")


def linux_program(*parts):
    """A program of the Linux build that the web cases compare with."""
    path = os.path.join(rig.config["linux_build"], *parts)
    if not os.path.isfile(path):
        raise RuntimeError("no %s: build the normal tree (build/) first" % path)
    return path


def mapcheck(*args, cwd=None):
    done = subprocess.run([linux_program("mapcheck", "dotwick_mapcheck")] + list(args),
                          cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=rig.patience(60))
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def read(path):
    with open(path, "rb") as f:
        return f.read()


class EditorCase(WebCase):
    def setUp(self):
        super().setUp()
        self.downloads = tempfile.mkdtemp(prefix="dotwick-web-saved-")
        self.addCleanup(shutil.rmtree, self.downloads, True)

    def open_editor(self, fragment="", state="ready"):
        """Loads the editor afresh (its address ending in fragment) and waits
        until it is ready."""
        self.page.call("Page.enable")
        self.page.navigate("about:blank")
        self.page.wait(lambda: self.page.evaluate("location.href") == "about:blank", "a blank page")
        self.page.navigate(self.server.url("editor.html") + fragment)
        self.page.wait(lambda: self.page.evaluate("document.body && document.body.dataset.state")
                       in ("ready", "failed"), "the editor to load")
        self.assertEqual(self.page.evaluate("document.body.dataset.state"), state,
                         self.editor_status())
        self.page.call("Browser.setDownloadBehavior", behavior="allow",
                       downloadPath=self.downloads)

    def editor_status(self):
        return self.page.evaluate("document.getElementById('status').textContent")

    def click(self, selector):
        self.page.evaluate("document.querySelector(%s).click()" % json.dumps(selector))

    def choose_tool(self, value):
        self.click("input[name=tool][value=%s]" % json.dumps(value))

    def point_of(self, col, row):
        """The middle of a cell, in the page's CSS pixels."""
        box = self.page.evaluate("(() => { const r = document.getElementById('maze')"
                                 ".getBoundingClientRect(); return [r.x, r.y, r.width]; })()")
        scale = box[2] / 600
        return box[0] + (col * 20 + 10) * scale, box[1] + (row * 20 + 10) * scale

    def mouse_stroke(self, *cells):
        """Presses the mouse on the first cell, moves through the others and
        lets go on the last."""
        points = [self.point_of(*cell) for cell in cells]
        self.page.call("Input.dispatchMouseEvent", type="mousePressed", x=points[0][0],
                       y=points[0][1], button="left", buttons=1, clickCount=1)
        for x, y in points[1:]:
            self.page.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y,
                           button="left", buttons=1)
        self.page.call("Input.dispatchMouseEvent", type="mouseReleased", x=points[-1][0],
                       y=points[-1][1], button="left", buttons=0, clickCount=1)

    def touch_stroke(self, *cells):
        touch = Touch(self.page)
        points = [self.point_of(*cell) for cell in cells]
        touch.down(*points[0])
        for point in points[1:]:
            touch.move(*point)
        touch.up()

    def verdict(self):
        """The editor's verdict: each line's words and the cell it marks (or None)."""
        return [(text, None if col is None else (int(col), int(row)))
                for text, col, row in self.page.evaluate(
                    "Array.from(document.querySelectorAll('#verdict li')).map(li =>"
                    " [li.textContent, li.dataset.col ?? null, li.dataset.row ?? null])")]

    def wait_verdict(self, last):
        """Waits for a verdict whose last line is last; returns it."""
        return self.page.wait(lambda: (lambda v: v if v and v[-1][0] == last else None)(
            self.verdict()), "the verdict %r" % last)

    def saved(self, name):
        """Waits for the download of name to end; returns its bytes and removes it."""
        path = os.path.join(self.downloads, name)

        def done():
            if not os.path.isfile(path) or any(f.endswith(".crdownload")
                                               for f in os.listdir(self.downloads)):
                return None
            return read(path)
        data = self.page.wait(done, "the saved file " + name)
        os.remove(path)
        return data

    def save_set(self):
        """Saves all three mazes; returns name -> bytes."""
        self.click("#save-set")
        return {name: self.saved(name) for name in rig.map_names()}

    def share(self):
        self.click("#share")
        return self.page.wait(lambda: self.page.evaluate(
            "document.getElementById('share-address').value"), "the shared address")


class Drawing(EditorCase):
    def test_mouse_and_touch_draw_the_fixture(self):
        self.open_editor()
        self.click("#empty")
        self.page.wait(lambda: not self.page.evaluate("document.getElementById('undo').disabled"),
                       "the empty frames")
        self.choose_tool("#")
        self.mouse_stroke((3, 3), (8, 3))          # a drag: a line of walls
        self.choose_tool("@")
        self.mouse_stroke((2, 2))                  # a click: one cell
        self.choose_tool("=")
        self.mouse_stroke((14, 10))
        self.choose_tool("<")
        self.mouse_stroke((20, 5))
        self.mouse_stroke((5, 12))                 # the start moves
        self.click("#mirror")
        self.choose_tool("#")
        self.mouse_stroke((4, 6))                  # and its twin at (25, 6)
        self.click("#undo")
        self.assertEqual(self.save_one()[6 * 31 + 4:6 * 31 + 26], b"." * 22)
        self.click("#redo")
        phone(self.page, 390, 844, 3)               # a phone: the maze drawn narrower
        self.page.wait(lambda: self.page.evaluate(
            "document.getElementById('maze').getBoundingClientRect().width") < 400,
            "the maze fitted to the phone")
        self.touch_stroke((10, 15), (10, 16), (10, 17))  # a drag by touch, mirrored
        self.click("#mirror")
        self.choose_tool("rub")
        self.touch_stroke((8, 3))                  # a tap by touch rubs a wall out
        self.click("#undo")
        self.click("#redo")
        self.assertEqual(self.save_one(), read(os.path.join(FIXTURES, "editor_drawn.txt")))

    def save_one(self):
        self.click("#save")
        return self.saved("map00.txt")


def checker_cells(lines):
    """The cell each of dotwick_mapcheck's lines names first, or None."""
    return [(line, (lambda m: (int(m[1]), int(m[2])) if m else None)(CELL_IN_LINE.search(line)))
            for line in lines]


class Verdicts(EditorCase):
    # The checker's own fixtures (each fault and warning), the shipped maps,
    # and the drawn fixture; each opened into the editor's first level.
    FILES = sorted(os.path.join(FIXTURES, n) for n in os.listdir(FIXTURES) if n.endswith(".txt")) \
        + [os.path.join(DATA, n) for n in sorted(os.listdir(DATA)) if re.match(r"map\d\d\.txt$", n)]

    def test_the_editor_says_what_dotwick_mapcheck_says_cell_for_cell(self):
        self.open_editor()
        for path in self.FILES:
            name = os.path.basename(path)
            with self.subTest(map=name):
                status, out, _ = mapcheck(name, cwd=os.path.dirname(path))
                want = checker_cells(out.splitlines())
                self.page.set_files("#open-files", [path])
                got = self.wait_verdict(want[-1][0])
                self.assertEqual(self.editor_status(), "Opened %s." % name)
                self.assertEqual(got, want)
                self.assertEqual(status, 0 if "fault" not in want[-1][0] else 1)
                # each marked cell is outlined on the marks layer
                for _, cell in got:
                    if cell:
                        x, y = cell[0] * 20 + 1, cell[1] * 20 + 10
                        self.assertNotEqual(self.page.evaluate(
                            "document.getElementById('marks').getContext('2d')"
                            ".getImageData(%d, %d, 1, 1).data[3]" % (x, y)), 0, cell)


class Links(EditorCase):
    def test_a_shared_set_opens_saves_and_unpacks_to_the_same_files(self):
        self.open_editor()
        self.click("input[name=level][value='1']")
        self.choose_tool("@")
        self.mouse_stroke((1, 1), (3, 1))
        self.click("input[name=level][value='2']")
        self.page.set_files("#open-files", [os.path.join(FIXTURES, "two_starts.txt")])
        self.wait_verdict("two_starts.txt: 1 fault")
        before = self.save_set()
        address = self.share()
        self.assertLess(len(urllib.parse.urlsplit(address).fragment), 2000)
        self.open_editor("#" + urllib.parse.urlsplit(address).fragment)
        self.assertEqual(self.editor_status(), "The set of the link: Play this set, or edit it.")
        self.assertEqual(self.save_set(), before)
        # the same link on the desktop, given as it is and in a file
        with open(os.path.join(self.scratch, "link.txt"), "w") as f:
            f.write(address + "\n")
        for given in (address, os.path.join(self.scratch, "link.txt")):
            with self.subTest(given=given[:40]):
                folder = os.path.join(self.scratch, "unpacked")
                shutil.rmtree(folder, ignore_errors=True)
                status, out, err = mapcheck("--link", given, "--unpack", folder)
                self.assertEqual(status, 1, err)  # two_starts.txt's fault
                self.assertIn("map02.txt: 1 fault", out)
                self.assertEqual({n: read(os.path.join(folder, n)) for n in rig.map_names()},
                                 before)

    def test_the_bundled_sets_fragment_is_the_length_the_readme_states(self):
        self.open_editor()
        fragment = urllib.parse.urlsplit(self.share()).fragment
        with open(os.path.join(rig.config["source"], "README.md")) as f:
            readme = f.read()
        phrase = "the bundled set's fragment has %d characters" % len(fragment)
        self.assertTrue(phrase in readme, "README.md does not say: " + phrase)
        self.assertLess(len(fragment), 2000)


# Fragments a page must refuse, and what each line says of it; the words
# are dotwick_mapcheck's on the fragment as the page holds it.
HOSTILE = [
    ("maze=1.AfJxJAQkEnCUIwjEw", "cut short"),
    ("maze=7.AfJx", "of version 7"),
    ("maze=.AfJx", "names no version"),
    ("maze=1.AfJ*x", "at place 11"),
    ("maze=1." + "A" * 5000, "too long"),
    ("maze=1.<img src=x onerror=window.hostile=1>", "at place 8"),
    ("maze=1.AAAA", "damaged"),
] + [("maze=1.Af%%%02X" % code, "at place 10") for code in list(range(32)) + [127]]


def checker_words(fragment):
    """dotwick_mapcheck's words on a fragment it refuses."""
    status, _, err = mapcheck("--link", "#" + fragment)
    if status != 1 or not err.startswith("dotwick_mapcheck: the link "):
        raise AssertionError("dotwick_mapcheck took %r: %d %s" % (fragment, status, err))
    return err[len("dotwick_mapcheck: "):].rstrip("\n")


class HostileFragments(EditorCase):
    def test_each_gets_its_line_and_the_bundled_maps(self):
        bundled = {name: read(os.path.join(DATA, name)) for name in rig.map_names()}
        for fragment, kind in HOSTILE:
            with self.subTest(fragment=fragment[:40]):
                self.page.navigate("about:blank")
                self.page.wait(lambda: self.page.evaluate("location.href") == "about:blank",
                               "a blank page")
                self.open("#" + fragment)
                held = self.page.evaluate("location.hash").lstrip("#")
                words = checker_words(held)
                self.assertIn(kind, words)
                line = "page: " + words + "; playing the bundled maps"
                self.page.wait(lambda: line in self.page.console_lines(), "the line " + line)
                self.assertEqual(self.page.evaluate("document.getElementById('maps-used')"
                                                    ".textContent"),
                                 "Playing the bundled maps: the address's maze link could not "
                                 "be read.")
                files = self.page.evaluate("JSON.stringify(Object.fromEntries(%s.map(n =>"
                                           " [n, Array.from(lastRun.FS.readFile(n))])))"
                                           % json.dumps(list(bundled)))
                self.assertEqual({n: bytes(v) for n, v in json.loads(files).items()}, bundled)
                self.assertIsNone(self.page.evaluate("window.hostile"))
                self.assertEqual(self.page.evaluate("document.querySelectorAll('img').length"), 0)
        for fragment, kind in HOSTILE[:6]:
            with self.subTest(editor=fragment[:40]):
                self.open_editor("#" + fragment)
                words = checker_words(self.page.evaluate("location.hash").lstrip("#"))
                self.assertEqual(self.editor_status(), words + "; the bundled maps are shown.")
                self.assertEqual(self.verdict()[-1][0], "map00.txt: sound")
                self.assertIsNone(self.page.evaluate("window.hostile"))


class PlayByLink(EditorCase):
    def test_a_set_played_by_link_starts_as_the_linux_program_on_its_files(self):
        self.open_editor()
        self.choose_tool("#")
        self.mouse_stroke((1, 1), (7, 1))
        self.choose_tool("@")
        self.mouse_stroke((9, 1))
        fragment = urllib.parse.urlsplit(self.share()).fragment
        folder = os.path.join(self.scratch, "set")
        status, _, err = mapcheck("--link", "#" + fragment, "--unpack", folder)
        self.assertEqual(status, 0, err)
        self.page.navigate("about:blank")
        self.page.wait(lambda: self.page.evaluate("location.href") == "about:blank", "a blank page")
        self.open("#" + fragment)
        self.page.wait_line("page: playing the maze set of the address's link")
        self.page.click_canvas()
        web_start = self.level_start()
        self.assertEqual(linux_level_start(folder), web_start)


def linux_level_start(folder):
    """The level-start picture of the Linux dotwick on the maps in folder
    (--maps), held still while the rig looks."""
    rig.config["hold_sleep"] = linux_program("tests", "e2e", "libhold_sleep.so")
    x = rig.start_x(640, 480)
    hold = rig.Hold()
    prog = None
    try:
        prog = rig.launch(linux_program("dotwick"), x, env=hold.env(),
                          args=("--maps", folder))
        display = rig.find_window(x, *rig.DISPLAY_SIZE["dotwick"], timeout=rig.patience(20))
        rig.pointer_over(x, display)
        rig.wait_for(lambda: b"\xff\xff\xff" in rig.capture(x, display).rgb, rig.patience(20),
                     what="the Linux program's first picture", x=x)
        with rig.held(x, "Left"):
            return hold.wait_picture(x, display, rig.shows_maze, rig.patience(20),
                                     what="the Linux program's level start")
    finally:
        if prog:
            prog.end()
            prog.cleanup()
        hold.close()
        x.stop()
