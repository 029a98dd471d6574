"""The Windows programs (dotwick.exe, dotwick_con.exe) under wine64 on Xvfb.

The Linux cases run again here with the programs started by wine64: the
banner, the console display, the level-start and attract golden pictures,
play by held keys, the next level by eating and by F5, a clean quit by
Escape and by a close request. Then what only the Windows build has:
its resources and PE header read from the files themselves, a map with
CR LF line ends, and the players' zip unpacked and run from its folder.

Wine runs in a prefix of the group's own (the option --wine-prefix; each
group has its own wineserver, so groups run side by side), copied from the
build's template prefix or made on first use with Direct3D drawing through
GDI (rig.wine), and kept for later runs.
"""

import os
import re
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
import zipfile

import rig
import test_attract
import test_level_start
import test_play
import test_quit
import test_start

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

    def level_start(self, game, key="Left", timeout=60):
        # The console build runs full-screen, where Wine sends the whole
        # display on for every pixel drawn: its maze takes some 20 s to show.
        return super().level_start(game, key, timeout)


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
                kept = [cell for cell in test_play.ROUTE_DOTS if cell not in eaten]

                def arrived(shot):
                    return (not rig.is_black(shot, rig.cell_area(*end))
                            and all(rig.is_black(shot, rig.cell_area(*cell))
                                    for cell in eaten if cell != end)
                            and all(test_play.has_dot(shot, *cell) for cell in kept))
                prog, _, game = self.start("dotwick", test_play.maps("route.txt"))
                with rig.held(self.x, key):
                    shot = rig.settle(self.x, game, arrived, rig.STATUS_ROW)
                self.check_status(shot, "status_score_%d" % (10 * len(eaten)))
                prog.end()


class Levels(Wine, test_play.Levels):
    pass


class Endings(Wine, test_play.Endings):
    e2e_seconds = 35


# What only the Windows build has.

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
                prog, _, game = self.start(which, {n: text for n in
                                                   ("map00.txt", "map01.txt", "map02.txt")})
                rig.check_golden(self, self.level_start(game), "level_start")
                prog.end()


# ---------------------------------------------------------------- resources

def pe_subsystem(data):
    """The subsystem field of a PE file's optional header: 2 GUI, 3 console."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    return struct.unpack_from("<H", data, pe + 24 + 68)[0]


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

ZIP_FILES = {"dotwick.exe", "dotwick_con.exe", "map00.txt", "map01.txt", "map02.txt", "keys.txt"}


class Zip(Wine, rig.XCase):
    def setUp(self):
        super().setUp()
        found = sorted(f for f in os.listdir(build_dir()) if re.match(r"dotwick-.*\.zip$", f))
        if len(found) != 1:
            self.fail("expected one dotwick-*.zip in %s, found %s: build the package target"
                      % (build_dir(), found))
        self.zip = zipfile.ZipFile(os.path.join(build_dir(), found[0]))
        self.addCleanup(self.zip.close)

    def members(self):
        """The zip's files: one folder, everything in it."""
        files = [i.filename for i in self.zip.infolist() if not i.is_dir()]
        folders = {name.split("/")[0] for name in files}
        self.assertEqual(len(folders), 1, files)
        self.assertTrue(all(name.count("/") == 1 for name in files), files)
        return folders.pop(), {name.split("/")[1]: name for name in files}

    def test_holds_the_programs_maps_and_keys_as_built(self):
        _, files = self.members()
        self.assertEqual(set(files), ZIP_FILES)
        for name in ("dotwick.exe", "dotwick_con.exe"):
            with open(rig.config[os.path.splitext(name)[0]], "rb") as f:
                self.assertEqual(self.zip.read(files[name]), f.read(), name)
        for name in ("map00.txt", "map01.txt", "map02.txt"):
            with open(os.path.join(rig.config["source"], "data", name), "rb") as f:
                self.assertEqual(self.zip.read(files[name]), f.read(), name)

    def test_keys_text_has_cr_lf_line_ends_and_names_every_key(self):
        _, files = self.members()
        text = self.zip.read(files["keys.txt"])
        self.assertTrue(text.endswith(b"\r\n"))
        self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), "a line end without CR")
        for key in (b"Arrow keys", b"A W S D", b"Escape", b"O ", b"F12", b"F5", b"F6"):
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

if __name__ == "__main__":
    unittest.main()
