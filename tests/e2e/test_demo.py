"""Demos in the real programs: the golden demos (tests/demos) play exactly in
both programs, with no map file beside them; a game recorded with --record
plays back exactly; a build with one ghost rule changed goes out of step at
the frame where the rule first acts; Escape stops a playback; bad demo files
get one line and status 2 before any display opens."""

import os
import shutil
import tempfile
import time

import rig

DEMOS = os.path.join(rig.config["source"], "tests", "demos")
# Recorded on Linux, by the Windows program under Wine (wine_*) and on the
# page (web_*).
GOLDEN = ("level1.dwd", "level4.dwd", "level14.dwd", "wine_level4.dwd", "web_level4.dwd")
PROGRAMS = ("dotwick", "dotwick_con")
# The console program's header: magic, format, version 1.0, the name's length, the name.
CON_HEADER = 8 + 3 + 1 + len("dotwick_con")


def golden_bytes(name):
    with open(os.path.join(DEMOS, name), "rb") as f:
        return f.read()


def played_line(path, text):
    """The line that ends a playback, or None."""
    lines = [line for line in text.splitlines() if line.startswith("Demo %s: " % path)]
    return lines[-1] if lines else None


class Golden(rig.XCase):
    """Each golden demo in both programs at once, each to its end."""
    e2e_seconds = 60

    def test_each_golden_demo_plays_exactly_in_both_programs(self):
        for name in GOLDEN:
            path = os.path.join(DEMOS, name)
            progs = [(which, self.launch(self.program(which), {}, args=["--playdemo", path]))
                     for which in PROGRAMS]
            for which, prog in progs:
                with self.subTest(demo=name, program=which):
                    self.assertEqual(prog.wait(180), 0, prog.stderr())
                    line = played_line(path, prog.stdout())
                    self.assertIsNotNone(line, prog.stdout())
                    self.assertTrue(line.endswith(", played exactly"), line)
                    self.assertNotIn("Error with file", prog.stderr())

    def test_timedemo_times_each_golden_demo(self):
        for name in GOLDEN:
            path = os.path.join(DEMOS, name)
            for which in PROGRAMS:
                with self.subTest(demo=name, program=which):
                    prog = self.launch(self.program(which), {}, args=["--timedemo", path])
                    self.assertEqual(prog.wait(120), 0, prog.stderr())
                    line = played_line(path, prog.stdout())
                    self.assertRegex(line or "", r": \d+ frames in \d+\.\d{3} s \(\d+ frames/s\)$")


class Recorded(rig.XCase):
    """A game recorded by one program plays exactly in the other."""
    e2e_seconds = 30

    def test_a_recorded_game_plays_back_in_the_other_program(self):
        # Two levels of three dots, eaten by Left, then one that never ends
        # (row.txt keeps a dot out of reach), where F12 ends the game.
        maps = {"map00.txt": rig.fixture("last.txt"), "map01.txt": rig.fixture("last.txt"),
                "map02.txt": rig.fixture("row.txt")}
        prog, display, game = self.start("dotwick", maps, args=["--record", "game.dwd"])
        growth = Growth(os.path.join(prog.workdir, "game.dwd"))
        recorded = growth.path
        with rig.held(self.x, "Left"):
            rig.wait_for(lambda: growth.poll() >= 3, 60, step=0.02,
                         what="level 3's start in the recording", x=self.x)
        time.sleep(2)  # past the level start's pause, which reads no key
        rig.press(self.x, "F12", hold=0.3)
        rig.wait_for(lambda: attract_shown(self.x, game), 30, what="the attract screen", x=self.x)
        self.assertTrue(prog.running(), "the program goes on after the recorded game")
        copy = os.path.join(tempfile.mkdtemp(prefix="dotwick-demo-"), "game.dwd")
        self.addCleanup(shutil.rmtree, os.path.dirname(copy), True)
        shutil.copyfile(recorded, copy)
        prog.end()
        back = self.launch(self.program("dotwick_con"), {}, args=["--playdemo", copy])
        self.assertEqual(back.wait(120), 0, back.stderr())
        self.assertTrue((played_line(copy, back.stdout()) or "").endswith(", played exactly"),
                        back.stdout())


class Growth:
    """Counts the times a recording grew: it is written at each level start
    and at the end of the game, and at no other time."""

    def __init__(self, path):
        self.path = path
        self.size = 0
        self.count = 0

    def poll(self):
        size = os.path.getsize(self.path) if os.path.exists(self.path) else 0
        if size != self.size:
            self.size = size
            self.count += 1
        return self.count


def attract_shown(x, game):
    """The attract screen (no maze) in two captures a second apart."""
    if rig.shows_maze(rig.capture(x, game)):
        return False
    time.sleep(1)
    return not rig.shows_maze(rig.capture(x, game))


class OutOfStep(rig.XCase):
    """The build whose first ghost that would keep its way turns round
    instead says where it turned; the demo is out of step at that frame."""
    e2e_seconds = 20

    def test_a_changed_rule_is_out_of_step_where_it_first_acts(self):
        path = os.path.join(DEMOS, "level1.dwd")
        prog = self.launch(self.program("dotwick_turned"), {}, args=["--timedemo", path])
        self.assertEqual(prog.wait(60), 1, prog.stderr())
        turned = [line for line in prog.stdout().splitlines() if line.startswith("Turned round at")]
        self.assertEqual(len(turned), 1, prog.stdout())
        frame = int(turned[0].split()[-1])
        self.assertEqual(prog.stderr().splitlines(),
                         ["Demo %s: out of step at frame %d (level 1)" % (path, frame)])


class Stopped(rig.XCase):
    """Escape stops a playback in both programs: status 0, its line says where."""
    e2e_seconds = 20

    def test_escape_stops_a_playback(self):
        path = os.path.join(DEMOS, "level1.dwd")  # one long level
        for which in PROGRAMS:
            with self.subTest(which):
                prog, display, game = self.start(which, {}, args=["--playdemo", path])
                rig.wait_for(lambda: rig.shows_maze(rig.capture(self.x, game)), 20,
                             what="the demo's first level", x=self.x)
                time.sleep(2)  # past the level start's pause, which reads no key
                rig.press(self.x, "Escape", hold=0.3)
                self.assertEqual(prog.wait(20), 0, prog.stderr())
                self.assertRegex(played_line(path, prog.stdout()) or "", r": stopped at frame \d+$")


class BadFiles(rig.XCase):
    """Each bad file: one line naming it and the reason, status 2, no banner
    and no window."""
    e2e_seconds = 20

    def bad_files(self, folder):
        sound = golden_bytes("level4.dwd")
        assert sound[CON_HEADER] == 0xF0
        first_frame = CON_HEADER + 5 + 600
        cases = []

        def write(name, data, reason):
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(data)
            cases.append((path, reason))

        write("map.dwd", rig.fixture("level.txt").encode(), "not a demo file")
        write("newer.dwd", sound[:8] + b"\x02" + sound[9:], "made in a newer demo format")
        write("cut.dwd", sound[:-1], "cut short")
        write("long_map.dwd", sound[:CON_HEADER + 3] + b"\xd9" + sound[CON_HEADER + 4:],
              "a map record too long")
        write("frame.dwd", sound[:first_frame] + b"\xc8" + sound[first_frame + 1:],
              "a corrupted frame record")
        huge = os.path.join(folder, "huge.dwd")
        with open(huge, "wb") as f:
            f.write(sound)
            f.truncate(65 << 20)  # sparse: past the bound, costing no disk
        cases.append((huge, "too large for a demo"))
        cases.append(("/proc/self/pagemap", "too large for a demo"))  # endless
        os.mkdir(os.path.join(folder, "folder.dwd"))
        cases.append((os.path.join(folder, "folder.dwd"), "cannot be read as a file"))
        fifo = os.path.join(folder, "fifo.dwd")
        os.mkfifo(fifo)
        cases.append((fifo, "cannot be read as a file"))
        cases.append((os.path.join(folder, "missing.dwd"), "cannot be read as a file"))
        return cases

    def test_bad_demo_files_get_one_line_and_status_2(self):
        folder = tempfile.mkdtemp(prefix="dotwick-bad-demos-")
        self.addCleanup(shutil.rmtree, folder, True)
        for path, reason in self.bad_files(folder):
            for which in PROGRAMS:
                for option in ("--playdemo", "--timedemo"):
                    with self.subTest(path=os.path.basename(path), program=which, option=option):
                        prog = self.launch(self.program(which), {}, args=[option, path])
                        self.assertEqual(prog.wait(30), 2)
                        self.assertEqual(prog.stderr(), "Demo %s: %s\n" % (path, reason))
                        self.assertEqual(prog.stdout(), "", "nothing starts: no banner")
                        self.assertEqual(rig.windows(self.x), [], "no window was made")

    def test_a_demo_option_needs_a_file_and_goes_alone_with_record(self):
        for args, named in ((["--playdemo="], "--playdemo"), (["--record", "a", "--timedemo", "b"], "--record")):
            prog = self.launch(self.program("dotwick"), {}, args=args)
            self.assertEqual(prog.wait(20), 2)
            self.assertIn(named, prog.stderr().splitlines()[0])
            self.assertEqual(rig.windows(self.x), [])

