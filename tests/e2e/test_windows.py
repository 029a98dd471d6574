"""The Windows programs (dotwick.exe, dotwick_con.exe) under wine64 on Xvfb.

The Linux cases run again here with the programs started by wine64: the
banner, the console display, the level-start and attract golden pictures,
play by held keys, the next level by eating and by F5, a clean quit by
Escape and by a close request, the zoomed picture, full screen. Then what only the
Windows build has: its resources and PE header read from the files
themselves, a map with CR LF line ends, the windowed program's message box
for --help and a bad command line, and the players' zip unpacked and run
from its folder, by the program and by its command files.

Wine runs in a prefix of the group's own (the option --wine-prefix; each
group has its own wineserver, so groups run side by side), copied from the
build's template prefix or made on first use with Direct3D drawing through
GDI (rig.wine), and kept for later runs.
"""

import collections
import glob
import hashlib
import os
import re
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
import zipfile

import attract_rig
import rig
import test_attract
import test_demo
import test_exhaustion
import test_level_start
import test_play
import test_quit
import test_start
import test_zoom

WINE64 = rig.wine.WINE64
WINESERVER = rig.wine.WINESERVER


def build_dir():
    """The Windows build folder: the one holding dotwick.exe."""
    return rig.config["build"] or os.path.dirname(rig.config["dotwick"])


def prefix_dir():
    return rig.config["wine_prefix"] or os.path.join(build_dir(), "wine-prefix")


def need_tool(path_or_name):
    found = shutil.which(path_or_name)
    if not found:
        raise RuntimeError("%s is missing: bash tools/deps.sh windows installs it" % path_or_name)
    return found


wine_ready = rig.wine.ready  # the prefix exists and draws Direct3D through GDI


def wine(*args, timeout=120):
    subprocess.run([WINE64] + list(args), check=True, timeout=timeout,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def setUpModule():
    for tool in (WINE64, WINESERVER, "Xvfb", "xdotool", "wrestool"):
        need_tool(tool)
    prefix = prefix_dir()
    rig.wine.provide(prefix, rig.config["wine_template"])
    os.environ["WINEPREFIX"] = prefix
    os.environ["WINEDEBUG"] = "-all"
    os.environ.pop("DISPLAY", None)
    # One server for every case, so that each program starts quickly; it
    # ends by itself 30 s after the last program, should the run be killed.
    subprocess.run([WINESERVER, "-p30"], check=True, timeout=60)


def tearDownModule():
    subprocess.run([WINESERVER, "-k"], timeout=60)


class Wine:
    """Mixed into a rig case: its programs are started by wine64."""

    def launch(self, path, maps=None, with_display=True, **kw):
        kw["prefix"] = (WINE64,) + tuple(kw.get("prefix", ()))
        return super().launch(path, maps, with_display, **kw)

    def level_start(self, game, key="Left", timeout=60, **kw):
        # Under Wine a program starts more slowly than on Linux, and a loaded
        # machine slows Wine most: a generous wait costs nothing when all is well.
        return super().level_start(game, key, timeout, **kw)


def restart_wineserver():
    """Ends every Wine process of the prefix and starts its server again."""
    subprocess.run([WINESERVER, "-k"], timeout=60)
    subprocess.run([WINESERVER, "-w"], timeout=60)
    subprocess.run([WINESERVER, "-p30"], check=True, timeout=60)


class OtherScreenSize:
    """Mixed into a Wine case on a screen of another size than the others':
    Wine's desktop keeps the size of the X screen it was started on, and
    would refuse a window larger than that, so the case starts with a
    fresh server and leaves one for the next."""

    def setUp(self):
        restart_wineserver()
        self.addCleanup(restart_wineserver)
        super().setUp()


# The Linux cases, run on the Windows programs.

class Banner(Wine, test_start.Banner):
    e2e_seconds = 25


class ConsoleDisplay(Wine, test_start.ConsoleDisplay):
    pass


class LevelStart(Wine, test_level_start.LevelStart):
    e2e_seconds = 25


class AttractOpening(Wine, test_attract.Opening):
    pass


class EatingARow(Wine, test_play.EatingARow):
    pass


class HeldKeyRoutes(Wine, test_play.Play):
    """The Linux routes of single keys, judged only where the player ends:
    under Wine the maze takes a moment to draw, so the first picture with a
    maze is not yet the whole level start. The rows of keys held together
    are left to the Linux case: the action table is the same code in both
    builds, and XTEST keys pressed together do not always all reach Wine's
    keyboard state (two of three such rows failed in one run)."""
    e2e_seconds = 60

    def test_held_key_takes_the_player_along_its_route(self):
        for key, route in (row for row in test_play.KEYS if isinstance(row[0], str)):
            with self.subTest(key=key):
                end, eaten = test_play.ROUTES[route]
                arrived = test_play.route_arrived(end, eaten)
                prog, _, game = self.start("dotwick", test_play.maps("route.txt"))
                with rig.held(self.x, key):
                    shot = rig.settle(self.x, game, arrived, rig.STATUS_ROW)
                self.check_status(shot, "status_score_%d" % (10 * len(eaten)))
                prog.end()


class Levels(Wine, test_play.Levels):
    pass


class Endings(Wine, test_play.Endings):
    e2e_seconds = 35


class Zoom2(OtherScreenSize, Wine, test_zoom.ZoomCase):
    screen = (1280, 960)

    def test_zoom_2_reduced_is_the_zoom_1_picture(self):
        self.which = "dotwick"
        self.launch(self.program("dotwick"), test_zoom.level_maps(), args=["--zoom", "2"])
        display = rig.find_window(self.x, 1200, 800, timeout=60)
        # Fails unless the reduced picture becomes the golden level start.
        self.reduced_level_start((display.x, display.y, 1200, 800), 2, timeout=90)


class FullScreen(OtherScreenSize, Wine, test_zoom.FullScreen):
    pass


# What only the Windows build has.

class Notices(Wine, rig.XCase):
    """dotwick.exe has no console: its help and its command-line errors show
    in a message box (and go to its streams, for whoever redirects them);
    dotwick_con.exe writes them to its console alone."""

    BOX_TITLE = "Dotwick"

    def test_windowed_program_shows_help_and_errors_in_a_box(self):
        for args, status, stream in ((["--help"], 0, "stdout"), (["--zoom", "9"], 2, "stderr")):
            with self.subTest(args=args):
                prog = self.launch(self.program("dotwick"), rig.shipped_maps(), args=args)
                box = rig.find_window(self.x, name=self.BOX_TITLE, timeout=60)
                self.assertTrue(prog.running(), "the program waits for the box")
                rig.pointer_over(self.x, box)
                rig.press(self.x, "Return")
                self.assertEqual(prog.wait(60), status)
                self.assertIn("Usage: dotwick [OPTION]...", getattr(prog, stream)())

    def test_console_program_answers_on_its_console(self):
        for args, status in ((["--help"], 0), (["--zoom", "9"], 2)):
            with self.subTest(args=args):
                prog = self.launch(self.program("dotwick_con"), rig.shipped_maps(), args=args)
                self.assertEqual(prog.wait(60), status)
                text = prog.stdout() if status == 0 else prog.stderr()
                self.assertIn("Usage: dotwick_con [OPTION]...", text)
                self.assertEqual([w for w in rig.windows(self.x) if w.name == self.BOX_TITLE], [])


LAP_ROW = 3          # maps/lap.txt: the row that runs out at both edges
PLAYER_STEP_PX = 5   # the player's step a frame
LEVEL_1_SLEEP_MS = 35


def white_runs(shot):
    """The [first, last] column spans of a picture that hold any white."""
    white = [any(shot.pixel(col, row) == (255, 255, 255) for row in range(shot.height))
             for col in range(shot.width)]
    runs, start = [], None
    for col, lit in enumerate(white + [False]):
        if lit and start is None:
            start = col
        elif not lit and start is not None:
            runs.append((start, col - 1))
            start = None
    return runs


def player_back(shot):
    """Where the back of the player's head is in a capture of the lap row
    once its dots are eaten (moving left, its rightmost white column), or
    None while the row shows anything else or the player is cut by an edge."""
    runs = white_runs(shot)
    if len(runs) != 1 or runs[0][0] == 0 or runs[0][1] == shot.width - 1:
        return None
    return runs[0][1]


Spell = collections.namedtuple("Spell", "frame_ms work_ms")


def frame_spell(x, row, spell, pids=()):
    """A spell of about spell seconds of the player running round the lap
    row: the mean time of a frame, and the processor time (utime + stime)
    that pids took over it, a frame. The player steps 5 pixels a frame, so
    the pixels it covered count the frames. The captures' own timing hardly
    matters: the count is right to a frame at each end of the spell, and a
    capture that comes late only makes the spell longer. A frame takes at
    least its sleep, so the player needs 4.2 s for a lap: captures closer
    together than that tell its way unambiguously; a longer gap (a runner
    starved of the processor) starts the spell again."""
    lap_s = 600 / PLAYER_STEP_PX * LEVEL_1_SLEEP_MS / 1000
    deadline = time.monotonic() + 10 * spell

    def sample():
        before = time.monotonic()
        back = player_back(rig.capture(x, row))
        return (before + time.monotonic()) / 2, back

    def work_ms():
        return 1000 * sum(attract_rig.cpu_seconds(pid) for pid in pids)
    while True:
        if time.monotonic() > deadline:
            raise TimeoutError("no unbroken spell of %d s of the player's way" % spell)
        begun, last = sample()
        if last is None:
            time.sleep(0.02)
            continue
        now, way, work = begun, 0, work_ms()
        while now - begun < spell:
            time.sleep(0.1)
            when, back = sample()
            if back is None:
                continue
            if when - now >= 0.9 * lap_s:
                break
            way += (last - back) % 600
            now, last = when, back
        else:
            frames = way / PLAYER_STEP_PX
            if not frames:
                return Spell(float("inf"), float("inf"))
            return Spell(1000 * (now - begun) / frames, (work_ms() - work) / frames)


class FramePace(Wine, rig.XCase):
    """A level-1 frame costs the program under Wine, with its wineserver,
    little processor time beside its 35 ms sleep: at most 0.15 of it (about
    1.5 ms a frame on an idle machine, 1 ms beside other load). With the
    picture locked and sent for each pixel (the window not held by the
    flush), a frame took 12.8 ms of it windowed and 105 ms full screen. The
    processor time a frame takes hardly depends on what else the machine
    runs, where the frame's length does, so the case runs beside other
    tests; the frame's length is printed beside it. The console program
    runs full screen on this 640 x 480 screen."""

    WORK_LIMIT = 0.15
    SPELL_S = 10

    def test_level_one_frames_take_little_processor_time(self):
        for which in ("dotwick", "dotwick_con"):
            with self.subTest(which):
                prog, _, game = self.start(which, test_play.maps("lap.txt"))
                self.level_start(game)
                row = rig.Window(game.id, game.x, game.y + 20 * LAP_ROW, 600, 20, game.name)
                server = rig.wine.server_pid()
                self.assertIsNotNone(server, "the group's wineserver")
                with rig.held(self.x, "Left"):
                    # a first lap eats the row's dots
                    rig.wait_for(lambda: player_back(rig.capture(self.x, row)) is not None,
                                 timeout=60, what="the lap row cleared of dots")
                    spell = frame_spell(self.x, row, self.SPELL_S, (prog.pid, server))
                print("%s: %.1f ms a frame, %.2f ms of processor time a frame"
                      % (which, spell.frame_ms, spell.work_ms))
                self.assertLessEqual(spell.work_ms, self.WORK_LIMIT * LEVEL_1_SLEEP_MS, which)
                prog.end()


class CloseRequest(Wine, test_quit.Quit):
    """A close request ends dotwick.exe through its normal shutdown: Wine
    turns the WM_DELETE_WINDOW that a window manager's close button sends
    into the WM_CLOSE that Windows sends."""

    def test_close_request_ends_the_windowed_program(self):
        for place in ("attract", "pause", "play"):
            with self.subTest(place):
                prog = self.reach("dotwick", place)
                window = rig.find_window(self.x, name=test_quit.TITLE)
                asked_at = time.monotonic()
                test_quit.send_delete_window(self.x.display, int(window.id, 16))
                self.check_ended(prog, 0, asked_at, "close dotwick.exe %s" % place)


class CrLfMap(Wine, rig.XCase):
    def test_map_with_cr_lf_line_ends_gives_the_same_level(self):
        text = rig.fixture("level.txt").replace("\n", "\r\n")
        for which in ("dotwick", "dotwick_con"):
            with self.subTest(which):
                prog, _, game = self.start(which, {n: text for n in rig.map_names()})
                rig.check_golden(self, self.level_start(game), "level_start")
                prog.end()


# Allegro's settings file, found through the ALLEGRO variable, naming the
# DirectDraw overlay driver as the only one to try: Wine has no overlays, so
# the graphics mode cannot be set in either program.
OVERLAY_ONLY = "[graphics]\ngfx_card = DXOV\ngfx_cardw = DXOV\n"
BOX_TITLE = "Dotwick"


def find_box(x, timeout=30):
    """Waits for the message box's window. The program's other windows come
    and go meanwhile, so a window that vanished while the tree was read only
    means looking again."""
    def look():
        try:
            return next((w for w in rig.windows(x) if w.name == BOX_TITLE), None)
        except RuntimeError:
            return None
    return rig.wait_for(look, timeout, step=0.05, what="the message box")


class FatalErrorBox(Wine, rig.XCase):
    """A fatal error is shown in a message box too, since a program started
    from the desktop shows no console; closing the box (Return on its OK)
    ends the program with status 1 and its lines as on Linux."""

    def test_fatal_error_waits_in_a_box_then_ends_with_status_1(self):
        line = "Error - allegro:set_gfx_mode"
        for which in ("dotwick", "dotwick_con"):
            with self.subTest(which):
                prog = self.launch(self.program(which), {"allegro.cfg": OVERLAY_ONLY},
                                   env={"ALLEGRO": "."})
                box = find_box(self.x)
                rig.wait_for(lambda: line in prog.stdout(), what="the error line")
                self.assertTrue(prog.running(), "ended before the box was closed")
                rig.pointer_over(self.x, box)
                rig.press(self.x, "Return")
                self.assertEqual(prog.wait(20), 1)
                self.assertEqual(prog.stdout().splitlines()[-1], line)
                self.assertEqual(prog.stderr().splitlines()[-1], "allegro:set_gfx_mode")


class ExhaustionBox(Wine, rig.XCase):
    """Exhausted memory is shown in the same box: the test build of each
    program (tests/e2e/dotwick_failing_alloc, as on Linux) fails the
    request for the game record; closing the box ends it with status 41,
    the message on standard output and nothing else after it."""

    def test_exhausted_memory_waits_in_a_box_then_ends_with_status_41(self):
        for which in ("dotwick", "dotwick_con"):
            with self.subTest(which):
                suffix = "_con" if which == "dotwick_con" else ""
                path = os.path.join(build_dir(), "tests", "e2e",
                                    "dotwick_failing_alloc%s.exe" % suffix)
                if not os.path.exists(path):
                    self.fail("no test build at %s" % path)
                prog = self.launch(path, {"map00.txt": rig.fixture("level.txt")},
                                   env={"DOTWICK_FAIL_ALLOC": "1"})
                box = find_box(self.x)
                def out():  # written in text mode: CR LF line ends
                    return prog.stdout().replace("\r\n", "\n")
                rig.wait_for(lambda: test_exhaustion.MESSAGE in out(), what="the allocation message")
                self.assertTrue(prog.running(), "ended before the box was closed")
                rig.pointer_over(self.x, box)
                rig.press(self.x, "Return")
                self.assertEqual(prog.wait(20), 41)
                self.assertTrue(out().endswith("\n" + test_exhaustion.MESSAGE), out())
                self.assertNotIn("exit handlers ran", prog.stderr())


# ---------------------------------------------------------------- resources

def pe_subsystem(data):
    """The subsystem field of a PE file's optional header: 2 GUI, 3 console."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    return struct.unpack_from("<H", data, pe + 24 + 68)[0]


def pe_file_header(data):
    """The offset of a PE file's COFF file header."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    return pe + 4


def coff_symbols(data):
    """How many COFF symbols a PE file carries (0 once stripped)."""
    return struct.unpack_from("<I", data, pe_file_header(data) + 12)[0]


def pe_sections(data):
    """Each section of a PE file as name: (address, SHA-256 of its bytes as
    loaded). Names of more than eight letters (the debugging sections') read
    "/N"."""
    head = pe_file_header(data)
    count = struct.unpack_from("<H", data, head + 2)[0]
    table = head + 20 + struct.unpack_from("<H", data, head + 16)[0]
    sections = {}
    for i in range(count):
        name, size, address, raw_size, raw_at = struct.unpack_from("<8sIIII", data, table + 40 * i)
        body = data[raw_at:raw_at + min(size, raw_size)] if raw_at else b""
        sections[name.rstrip(b"\0").decode()] = (address, hashlib.sha256(body).hexdigest())
    return sections


def resource(exe, kind, name):
    """The raw bytes of one resource, extracted by wrestool."""
    done = subprocess.run(["wrestool", "-x", "--raw", "-t", str(kind), "-n", str(name), exe],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True, timeout=30)
    return done.stdout


def resource_list(exe):
    """(type, name) of every resource wrestool lists."""
    out = subprocess.run(["wrestool", "-l", exe], stdout=subprocess.PIPE, check=True,
                         timeout=30).stdout.decode()
    return [(m.group(1), m.group(2).strip("'"))
            for m in re.finditer(r"--type=(\S+) --name=(\S+)", out)]


def icon_group(data):
    """The entries of a group icon resource: (width, height, bits, icon id)."""
    _reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if kind != 1:
        raise ValueError("not an icon group")
    entries = []
    for i in range(count):
        w, h, _colours, _res, _planes, bits, _size, ident = struct.unpack_from(
            "<BBBBHHIH", data, 6 + 14 * i)
        entries.append((w or 256, h or 256, bits, ident))
    return entries


def icon_rows(dib):
    """A 32-bit icon picture (a DIB with its AND mask below) as rows of
    '#' white, '.' black and ' ' transparent, top row first."""
    size, width, height2, _planes, bits = struct.unpack_from("<IiiHH", dib, 0)
    if bits != 32:
        raise ValueError("icon of %d bits a pixel" % bits)
    height = height2 // 2
    rows = []
    for row in range(height - 1, -1, -1):  # stored bottom row first
        line = ""
        for col in range(width):
            b, g, r, a = dib[size + (row * width + col) * 4:size + (row * width + col) * 4 + 4]
            if a == 0:
                line += " "
            elif (r, g, b, a) == (255, 255, 255, 255):
                line += "#"
            elif (r, g, b, a) == (0, 0, 0, 255):
                line += "."
            else:
                line += "?"
        rows.append(line)
    return rows


def version_blocks(data, pos=0, end=None):
    """The blocks of a version resource as a dict of key to (value bytes,
    children dict); text values are UTF-16."""
    end = len(data) if end is None else end
    blocks = {}
    while pos + 6 <= end:
        length, value_length, kind = struct.unpack_from("<HHH", data, pos)
        if length == 0:
            break
        key_end = pos + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[pos + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if kind == 1 else value_length
        value = data[value_at:value_at + value_size]
        children_at = (value_at + value_size + 3) & ~3
        blocks[key] = (value, version_blocks(data, children_at, pos + length))
        pos = (pos + length + 3) & ~3
    return blocks


def version_strings(record):
    """The StringFileInfo texts of a version resource, and its fixed file version."""
    top, children = version_blocks(record)["VS_VERSION_INFO"]
    signature, _struct, ms, ls = struct.unpack_from("<IIII", top, 0)
    if signature != 0xFEEF04BD:
        raise ValueError("no fixed file information")
    texts = {}
    for table in children.get("StringFileInfo", (b"", {}))[1].values():
        for key, (value, _) in table[1].items():
            texts[key] = value.decode("utf-16-le").rstrip("\0")
    return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF), texts


# The DLLs that come with every Windows: nothing else may be needed.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "ole32.dll",
               "winmm.dll", "ddraw.dll", "dsound.dll", "dinput.dll", "advapi32.dll",
               "shell32.dll"}


def imported_dlls(exe):
    out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", exe], stdout=subprocess.PIPE,
                         check=True, timeout=30).stdout.decode()
    return {name.lower() for name in re.findall(r"DLL Name: (\S+)", out)}


class Demos(Wine, rig.XCase):
    """A file that is no demo is named, with status 2. Each golden demo has
    a group of its own below."""

    def test_a_bad_demo_file_is_named_with_status_2(self):
        prog = self.launch(self.program("dotwick_con"), {}, args=["--playdemo", test_demo.DEMOS])
        self.assertEqual(prog.wait(60), 2)
        self.assertEqual(prog.stderr().replace("\r", ""),
                         "Demo %s: cannot be read as a file\n" % test_demo.DEMOS)


class GoldenDemo:
    """Mixed into a group of one golden demo (recorded on Linux, under Wine
    or on the page) and one program, named by demo and which: the demo
    plays exactly in that Windows program, and --timedemo times it."""
    demo = ""
    which = ""
    e2e_seconds = 30

    def test_plays_exactly(self):
        path = os.path.join(test_demo.DEMOS, self.demo)
        for option, ending in (("--playdemo", ", played exactly"), ("--timedemo", " frames/s)")):
            with self.subTest(option=option):
                prog = self.launch(self.program(self.which), {}, args=[option, path])
                self.assertEqual(prog.wait(180), 0, prog.stderr())
                line = test_demo.played_line(path, prog.stdout().replace("\r", ""))
                self.assertTrue((line or "").endswith(ending), prog.stdout())


# One group a golden demo and program (GoldenDemo_level1_dotwick,
# GoldenDemo_level1_dotwick_con, ...), each in a Wine prefix of its own, so
# that they play side by side.
for _name in test_demo.GOLDEN:
    for _which in test_demo.PROGRAMS:
        _group = "GoldenDemo_%s_%s" % (os.path.splitext(_name)[0], _which)
        globals()[_group] = type(_group, (GoldenDemo, Wine, rig.XCase),
                                 {"demo": _name, "which": _which, "__module__": __name__})
del _name, _which, _group


class Resources(unittest.TestCase):
    PROGRAMS = (("dotwick", 2), ("dotwick_con", 3))

    def exe(self, which):
        path = rig.config[which]
        if not path.endswith(".exe") or not os.path.exists(path):
            self.fail("no Windows program at %r" % path)
        return path

    def test_subsystem_gui_and_console(self):
        for which, subsystem in self.PROGRAMS:
            with self.subTest(which):
                with open(self.exe(which), "rb") as f:
                    self.assertEqual(pe_subsystem(f.read()), subsystem)

    def test_one_icon_group_whose_picture_is_the_game_icon(self):
        xpm = test_start.xpm_rows(os.path.join(rig.config["source"], "gfx", "dotwick.xpm"))
        for which, _ in self.PROGRAMS:
            with self.subTest(which):
                exe = self.exe(which)
                groups = [name for kind, name in resource_list(exe) if kind == "14"]
                self.assertEqual(groups, ["ALLEGRO_ICON"])
                entries = icon_group(resource(exe, 14, "ALLEGRO_ICON"))
                self.assertEqual([e[:2] for e in entries], [(32, 32)])
                self.assertEqual(icon_rows(resource(exe, 3, entries[0][3])), xpm)

    def test_version_record_1_00_dotwick(self):
        for which, _ in self.PROGRAMS:
            with self.subTest(which):
                fixed, texts = version_strings(resource(self.exe(which), 16, 1))
                self.assertEqual(fixed, (1, 0, 0, 0))
                self.assertEqual(texts.get("FileVersion"), "1.00")
                self.assertEqual(texts.get("FileDescription"), "Dotwick")

    def test_only_system_dlls_are_needed(self):
        need_tool("x86_64-w64-mingw32-objdump")
        for which, _ in self.PROGRAMS:
            with self.subTest(which):
                dlls = imported_dlls(self.exe(which))
                self.assertIn("kernel32.dll", dlls)
                self.assertLessEqual(dlls, SYSTEM_DLLS)


# ---------------------------------------------------------------- the zip

ZIP_PROGRAMS_AND_TEXTS = {"dotwick.exe", "dotwick_con.exe", "keys.txt", "dotwick-zoom.cmd",
                          "dotwick-fullscreen.cmd"}
ZIP_TEXTS = ("keys.txt", "dotwick-zoom.cmd", "dotwick-fullscreen.cmd")


def open_zip(test):
    """The one dotwick-*.zip of the build, closed when the test ends."""
    found = sorted(f for f in os.listdir(build_dir()) if re.match(r"dotwick-.*\.zip$", f))
    if len(found) != 1:
        test.fail("expected one dotwick-*.zip in %s, found %s: build the package target"
                  % (build_dir(), found))
    opened = zipfile.ZipFile(os.path.join(build_dir(), found[0]))
    test.addCleanup(opened.close)
    return opened


class Zip(Wine, rig.XCase):
    def setUp(self):
        super().setUp()
        self.zip = open_zip(self)

    def members(self):
        """The zip's files: one folder, everything in it."""
        files = [i.filename for i in self.zip.infolist() if not i.is_dir()]
        folders = {name.split("/")[0] for name in files}
        self.assertEqual(len(folders), 1, files)
        self.assertTrue(all(name.count("/") == 1 for name in files), files)
        return folders.pop(), {name.split("/")[1]: name for name in files}

    def test_holds_the_programs_stripped_and_the_maps_and_keys_as_built(self):
        _, files = self.members()
        self.assertEqual(set(files), ZIP_PROGRAMS_AND_TEXTS | set(rig.map_names()))
        for name in ("dotwick.exe", "dotwick_con.exe"):
            with self.subTest(name):
                with open(rig.config[os.path.splitext(name)[0]], "rb") as f:
                    built = f.read()
                zipped = self.zip.read(files[name])
                # the build keeps the symbols; the zip has none, and the same program
                self.assertGreater(coff_symbols(built), 0)
                self.assertEqual(coff_symbols(zipped), 0)
                self.assertEqual([n for n in pe_sections(zipped) if n.startswith("/")], [])
                self.assertEqual(pe_sections(zipped), {n: body for n, body in
                                                       pe_sections(built).items()
                                                       if not n.startswith("/")})
                self.assertLess(len(zipped), len(built) * 0.6)
        for name in rig.map_names():
            with open(os.path.join(rig.config["source"], "data", name), "rb") as f:
                self.assertEqual(self.zip.read(files[name]), f.read(), name)

    def test_its_name_and_folder_carry_the_programs_version(self):
        folder, _ = self.members()
        _, texts = version_strings(resource(rig.config["dotwick"], 16, 1))
        name = "dotwick-%s-windows" % texts.get("FileVersion")
        self.assertEqual((os.path.basename(self.zip.filename), folder), (name + ".zip", name))

    def test_texts_have_cr_lf_line_ends_and_keys_names_every_key_and_option(self):
        _, files = self.members()
        for name in ZIP_TEXTS:
            with self.subTest(name):
                text = self.zip.read(files[name])
                self.assertTrue(text.endswith(b"\r\n"))
                self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), "a line end without CR")
        text = self.zip.read(files["keys.txt"])
        for key in (b"Arrow keys", b"A W S D", b"Escape", b"O ", b"F12", b"F5", b"F6", b"--zoom N",
                    b"--zoom auto", b"--fullscreen", b"--maps DIR", b"dotwick-zoom.cmd",
                    b"dotwick-fullscreen.cmd"):
            self.assertIn(key, text)

    def test_unpacked_game_runs_from_its_folder(self):
        folder, _ = self.members()
        where = tempfile.mkdtemp(prefix="dotwick-zip-")
        self.addCleanup(shutil.rmtree, where, True)
        self.zip.extractall(where)
        home = os.path.join(where, folder)
        # Started in its own folder, as Explorer does, with nothing else there.
        in_folder = ("/bin/sh", "-c", 'cd "$0" && exec "$1" "$2"', home, WINE64)
        prog = rig.launch(os.path.join(home, "dotwick.exe"), self.x, prefix=in_folder)
        self.addCleanup(prog.cleanup)
        display = rig.find_window(self.x, 600, 400)
        rig.pointer_over(self.x, display)
        self.level_start(display)  # the maze of the shipped map00.txt
        with rig.held(self.x, "Escape"):
            self.assertEqual(prog.wait(20), 0)
        self.assertEqual(prog.stdout().splitlines()[-1], "Closing GFX...done")

class ZipCommands(OtherScreenSize, Wine, rig.XCase):
    """The zip's command files, double-clicked (run by cmd in their folder),
    start the game zoomed to fit the desktop, and over the whole desktop."""

    screen = (1920, 1080)

    def test_command_files_start_the_game_zoomed_and_full_screen(self):
        opened = open_zip(self)
        where = tempfile.mkdtemp(prefix="dotwick-zip-")
        self.addCleanup(shutil.rmtree, where, True)
        opened.extractall(where)
        home = os.path.join(where, opened.namelist()[0].split("/")[0])
        for command, size in (("dotwick-zoom.cmd", (1200, 800)),
                              ("dotwick-fullscreen.cmd", (1920, 1080))):
            with self.subTest(command):
                in_folder = ("/bin/sh", "-c", 'cd "$0" && exec "$1" cmd /c "${2##*/}"', home, WINE64)
                starter = rig.launch(os.path.join(home, command), self.x, prefix=in_folder)
                self.addCleanup(starter.cleanup)
                display = rig.find_window(self.x, *size, timeout=60)
                if size == self.screen:
                    self.assertEqual((display.x, display.y), (0, 0))
                rig.pointer_over(self.x, display)
                with rig.held(self.x, "Escape"):
                    rig.wait_for(lambda: not any((w.width, w.height) == size for w in rig.windows(self.x)),
                                 30, what="the game started by %s to end" % command)
                self.assertEqual(starter.wait(30), 0)


# Kept scores under Wine: the store lives in %APPDATA%\Dotwick.

def appdata_store():
    """scores.txt in %APPDATA%\\Dotwick of the group's prefix, as Wine maps it."""
    users = os.path.join(prefix_dir(), "drive_c", "users")
    roaming = [os.path.join(users, name, "AppData", "Roaming") for name in sorted(os.listdir(users))
               if os.path.isdir(os.path.join(users, name, "AppData", "Roaming"))
               and name != "Public"]
    if len(roaming) != 1:
        raise RuntimeError("no single user's AppData\\Roaming under %s: %r" % (users, roaming))
    return os.path.join(roaming[0], "Dotwick", "scores.txt")


class KeptScores(Wine, test_attract.Attract):
    """--keep-scores on dotwick_con.exe: the game is written to
    %APPDATA%\\Dotwick\\scores.txt, TOP shows it after a restart, and --scores
    prints it; the settings file %APPDATA%\\Dotwick\\dotwick.conf is read, and
    dotwick.exe shows its bad line in a box."""

    e2e_seconds = 60

    def test_the_store_is_in_appdata_and_top_comes_back(self):
        store = appdata_store()
        shutil.rmtree(os.path.dirname(store), ignore_errors=True)
        self.addCleanup(shutil.rmtree, os.path.dirname(store), True)
        maps = rig.level_maps("attract_nine.txt")
        prog, _, game = self.start("dotwick_con", maps, timeout=60, args=["--keep-scores"])
        self.wait_opening(game, timeout=60)
        self.press_in_animation(game, "Left")
        rig.settle(self.x, game, lambda s: test_attract.attract_rig.status_shows(s, 90, 3, 1),
                   rig.STATUS_ROW, timeout=60)
        rig.press(self.x, "F12", hold=0.2)
        self.wait_opening(game, 90, 90, timeout=60)
        with rig.held(self.x, "Escape"):
            self.assertEqual(prog.wait(60), 0)
        with open(store, "rb") as f:
            text = f.read().decode()
        self.assertTrue(text.startswith("dotwick-scores 1\n"), text)
        self.assertRegex(text, r"\nbest 90\r?\ngame 90 1 \d{4}-\d\d-\d\d\r?\n")
        self.assertEqual(glob.glob(store + ".*.new"), [], "no temporary file is left")

        prog, _, game = self.start("dotwick_con", maps, timeout=60, args=["--keep-scores"])
        self.wait_opening(game, 90, 0, timeout=60)
        with rig.held(self.x, "Escape"):
            self.assertEqual(prog.wait(60), 0)

        prog = self.launch(self.program("dotwick_con"), with_display=False, args=["--scores"])
        self.assertEqual(prog.wait(60), 0)
        self.assertRegex(prog.stdout().replace("\r\n", "\n"),
                         r"^Best score: 90\nLast games, newest first:\n"
                         r"  \d{4}-\d\d-\d\d  level 1  score 90\n$")

    def test_scores_makes_no_folder(self):
        folder = os.path.dirname(appdata_store())
        shutil.rmtree(folder, ignore_errors=True)
        # on the display: a Wine started without one would serve the later boxes none
        prog = self.launch(self.program("dotwick_con"), args=["--scores"])
        self.assertEqual(prog.wait(60), 0)
        self.assertEqual(prog.stdout().replace("\r\n", "\n"), "Best score: 0\nNo games kept yet.\n")
        self.assertFalse(os.path.exists(folder))

    def test_the_settings_file_in_appdata_and_its_bad_line_in_a_box(self):
        folder = os.path.dirname(appdata_store())
        os.makedirs(folder, exist_ok=True)
        self.addCleanup(shutil.rmtree, folder, True)
        with open(os.path.join(folder, "dotwick.conf"), "w") as f:
            f.write("pace = 50\r\nzoom = 9\r\n")
        prog = self.launch(self.program("dotwick"), rig.shipped_maps())
        box = rig.find_window(self.x, name=Notices.BOX_TITLE, timeout=60)
        rig.pointer_over(self.x, box)
        rig.press(self.x, "Return")
        # the game starts all the same, at the pace the file gave
        display = rig.find_window(self.x, name="Dotwick... Gulpo for Zorbs! (pace 50%)", timeout=60)
        self.assertEqual((display.width, display.height), (600, 400))
        self.assertRegex(prog.stderr(), r"^dotwick: C:\\.*\\Dotwick\\dotwick\.conf:2: zoom takes "
                         r"1 to 8 or auto, not '9'; the line is ignored\r?\n$")
        rig.pointer_over(self.x, display)
        with rig.held(self.x, "Escape"):
            self.assertEqual(prog.wait(60), 0)


if __name__ == "__main__":
    unittest.main()
