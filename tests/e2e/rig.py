"""The end-to-end rig: the real programs under a real X server.

The standard library and python3-xlib (captures, in process over one X
connection a server), with the X tools Xvfb, xdotool and xwininfo.

    x = start_x(640, 480)                  # Xvfb, 24-bit, on a free display
    prog = launch(path, x, maps={"map00.txt": text})   # own temp directory
    win = find_window(x, 600, 400)         # Window: id, x, y, width, height
    pointer_over(x, win)                   # no window manager: focus follows it
    press(x, "Left", hold=0.2)             # XTEST keys; also key_down, key_up, held
    shot = capture(x, win)                 # Picture: width, height, rgb bytes
    check_golden(test, shot, "name")       # exact compare with golden/name.png
    prog.wait(10) / prog.end()             # exit status; SIGTERM then SIGKILL
    prog.stdout(), prog.stderr()
    x.stop()

Waiting on pictures rather than on the clock: wait_for(test), hold_until
(a key held until the picture passes a test), wait_stable (a picture that
holds still: a pause of the game), settle (two agreeing captures that pass
a test). Pictures: read_png, write_png, Picture.crop/pixel/colours/count,
mismatch, check_pixels, cell_area, dot_area, is_black, shows_maze.

XCase is a unittest case with its own X server; start() launches a
program on given maps and finds its display and game window; level_start()
ends the attract screen and returns the level-start picture. Servers and
programs are stopped when the case ends, however it ends, and when the
runner itself is killed.
"""

import atexit
import ctypes
import os
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import unittest
import zlib

try:
    from Xlib import X
    import Xlib.display
except ImportError as missing:
    raise ImportError("the end-to-end rig needs python3-xlib for /usr/bin/python3 "
                      "(bash tools/deps.sh test installs it)") from missing

# Filled in by run.py from its command line; the environment gives defaults
# so that the module can be used from other runners too.
config = {
    "dotwick": os.environ.get("DOTWICK", ""),
    "dotwick_con": os.environ.get("DOTWICK_CON", ""),
    "image_dump": os.environ.get("DOTWICK_IMAGE_DUMP", ""),  # see attract_rig.read_images
    "sleep_count": os.environ.get("DOTWICK_SLEEP_COUNT", ""),  # see test_soak
    "sanitized": os.environ.get("DOTWICK_SANITIZED", "") == "1",  # built with ASan and UBSan
    "source": os.environ.get("DOTWICK_SOURCE",
                             os.path.dirname(os.path.dirname(os.path.dirname(
                                 os.path.abspath(__file__))))),
    "out": os.environ.get("DOTWICK_E2E_OUT", os.path.join(tempfile.gettempdir(), "dotwick-e2e")),
    "regen": os.environ.get("DOTWICK_REGEN", "") == "1",
}

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN_DIR = os.path.join(HERE, "golden")
FIXTURE_DIR = os.path.join(HERE, "maps")

# Every process the rig started and has not yet ended; ended at exit.
_live = []


def _die_with_parent():
    """Child side of Popen: take SIGTERM when the runner dies, even by SIGKILL."""
    try:
        ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except OSError:
        pass


def _end_process(proc, grace=2.0):
    """SIGTERM, then SIGKILL after the grace time; returns the exit status."""
    if proc.poll() is None:
        try:
            proc.send_signal(signal.SIGTERM)
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        except ProcessLookupError:
            pass
    if proc in _live:
        _live.remove(proc)
    return proc.returncode


def _end_all():
    for proc in list(_live):
        _end_process(proc, grace=0.5)


atexit.register(_end_all)


def _on_sigterm(signum, frame):
    _end_all()
    raise SystemExit(128 + signum)


signal.signal(signal.SIGTERM, _on_sigterm)


# ---------------------------------------------------------------- X server

class XServer:
    """One Xvfb server; display is the ":N" name. The rig's own connection
    to it, for captures, is opened on first use and kept until stop()."""

    def __init__(self, proc, display, width, height):
        self.proc = proc
        self.display = display
        self.width = width
        self.height = height
        self._connection = None
        self._screen = None

    def connection(self):
        """The rig's X connection to this server."""
        if self._connection is None:
            self._connection = Xlib.display.Display(self.display)
        return self._connection

    def screen(self):
        """Screen 0's root window and pixel layout."""
        if self._screen is None:
            self._screen = _Screen(self.connection())
        return self._screen

    def env(self, **extra):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.update(extra)
        return env

    def run(self, *args, timeout=20):
        """Runs an X client to its end; returns its stdout as bytes."""
        done = subprocess.run(list(args), env=self.env(), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=timeout)
        if done.returncode != 0:
            raise RuntimeError("%s failed (%d): %s" % (" ".join(args), done.returncode,
                                                       done.stderr.decode(errors="replace")))
        return done.stdout

    def stop(self):
        if self._connection is not None:
            try:
                self._connection.close()
            except Exception:  # the server may be gone already
                pass
            self._connection = None
            self._screen = None
        _end_process(self.proc)


def start_x(width=800, height=600, timeout=10):
    """Starts Xvfb at 24 bits on a free display it picks itself."""
    read_end, write_end = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
         "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        preexec_fn=_die_with_parent)
    os.close(write_end)
    _live.append(proc)
    number = b""
    deadline = time.monotonic() + timeout
    with os.fdopen(read_end, "rb", buffering=0) as pipe:
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or proc.poll() is not None:
                _end_process(proc)
                raise RuntimeError("Xvfb did not start")
            chunk = pipe.read(16)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        _end_process(proc)
        raise RuntimeError("Xvfb gave no display number")
    return XServer(proc, ":" + number.decode().strip(), width, height)


# ---------------------------------------------------------------- programs

class Program:
    """A program the rig started, in its own temporary working directory."""

    def __init__(self, proc, workdir, stdout_path, stderr_path, path=""):
        self.path = path
        self.proc = proc
        self.workdir = workdir
        self._stdout_path = stdout_path
        self._stderr_path = stderr_path

    @property
    def pid(self):
        return self.proc.pid

    def running(self):
        return self.proc.poll() is None

    def wait(self, timeout=10):
        """Waits for the program to end by itself; returns its exit status."""
        self.proc.wait(timeout)
        if self.proc in _live:
            _live.remove(self.proc)
        return self.proc.returncode

    def end(self):
        """Ends the program (SIGTERM, then SIGKILL); returns its exit status."""
        return _end_process(self.proc)

    def stdout(self):
        with open(self._stdout_path, "rb") as f:
            return f.read().decode(errors="replace")

    def stderr(self):
        with open(self._stderr_path, "rb") as f:
            return f.read().decode(errors="replace")

    def cleanup(self):
        self.end()
        shutil.rmtree(self.workdir, ignore_errors=True)


def shipped_maps():
    """The three map files of data/ as a dict of name to text."""
    maps = {}
    for name in ("map00.txt", "map01.txt", "map02.txt"):
        with open(os.path.join(config["source"], "data", name)) as f:
            maps[name] = f.read()
    return maps


def build_tool(key, name):
    """A test program or library of the build, config[key] when given, else
    tests/e2e/name in the build that holds the windowed program; an error
    names it when it is missing."""
    path = config.get(key) or os.path.join(os.path.dirname(config["dotwick"]), "tests", "e2e", name)
    if not os.path.isfile(path):
        raise RuntimeError("no %s at %r: build the tree's test targets" % (name, path))
    return os.path.abspath(path)


def fixture(name):
    """The text of a fixture map under tests/e2e/maps/."""
    with open(os.path.join(FIXTURE_DIR, name)) as f:
        return f.read()


def launch(path, x=None, maps=None, prefix=(), env=None, args=()):
    """Starts the program at path in a new temporary directory holding maps.

    x is the XServer to show on, or None to run with no DISPLAY at all.
    maps maps file names to their text. prefix goes before the program
    (e.g. a valgrind command line), args after it. stdout and stderr go to
    files.
    """
    workdir = tempfile.mkdtemp(prefix="dotwick-e2e-")
    for name, text in (maps or {}).items():
        with open(os.path.join(workdir, name), "w") as f:
            f.write(text)
    run_env = x.env() if x else {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    run_env.update(env or {})
    stdout_path = os.path.join(workdir, "stdout.txt")
    stderr_path = os.path.join(workdir, "stderr.txt")
    with open(stdout_path, "wb") as out, open(stderr_path, "wb") as err:
        proc = subprocess.Popen(list(prefix) + [os.path.abspath(path)] + list(args), cwd=workdir, env=run_env,
                                stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                preexec_fn=_die_with_parent)
    _live.append(proc)
    return Program(proc, workdir, stdout_path, stderr_path, path)


# How AddressSanitizer, LeakSanitizer and UBSan begin a report.
_SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")


def sanitizer_report(stderr):
    """The sanitizer report in a program's stderr, from its first line on,
    or None when there is none."""
    starts = [stderr.find(mark) for mark in _SANITIZER_MARKS if mark in stderr]
    if not starts:
        return None
    begin = stderr.rfind("\n", 0, min(starts)) + 1
    return stderr[begin:begin + 4000]


def wait_for(test, timeout=10, step=0.02, what="condition"):
    """Polls test() until it gives a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = test()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError("timed out waiting for " + what)
        time.sleep(step)


# ---------------------------------------------------------------- windows

class Window:
    def __init__(self, wid, x, y, width, height, name):
        self.id = wid
        self.x = x  # top-left on the root window
        self.y = y
        self.width = width
        self.height = height
        self.name = name

    def __repr__(self):
        return "Window(%s %r %dx%d+%d+%d)" % (self.id, self.name, self.width, self.height,
                                              self.x, self.y)


_TREE_LINE = re.compile(
    r'^\s*(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)):.*?\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$')


def windows(x):
    """Every viewable window of the server, nested ones too, outermost first."""
    found = []
    tree = x.run("xwininfo", "-root", "-tree").decode(errors="replace")
    for line in tree.splitlines():
        m = _TREE_LINE.match(line)
        if not m:
            continue
        wid = m.group(1)
        try:
            info = x.run("xwininfo", "-id", wid).decode(errors="replace")
        except RuntimeError:
            continue  # gone since the tree was read (Wine makes and drops windows of its own)
        if "IsViewable" not in info:
            continue
        found.append(Window(wid, int(m.group(5)), int(m.group(6)), int(m.group(3)),
                            int(m.group(4)), m.group(2)))
    return found


def find_window(x, width=None, height=None, name=None, timeout=10):
    """Waits for a viewable window of that size and/or name (the outermost
    one when several match)."""
    def look():
        for w in windows(x):
            if width is not None and w.width != width:
                continue
            if height is not None and w.height != height:
                continue
            if name is not None and w.name != name:
                continue
            return w
        return None
    return wait_for(look, timeout, step=0.05, what="a %sx%s window" % (width, height))


# ---------------------------------------------------------------- input

def pointer_over(x, window):
    """Puts the pointer in the middle of the window; with no window manager
    the keyboard focus follows it."""
    x.run("xdotool", "mousemove", str(window.x + window.width // 2),
          str(window.y + window.height // 2))


def key_down(x, *names):
    x.run("xdotool", "keydown", *names)


def key_up(x, *names):
    x.run("xdotool", "keyup", *names)


def press(x, name, hold=0.2):
    """Holds a key for hold seconds (at least 0.15, so a poll sees it)."""
    key_down(x, name)
    try:
        time.sleep(max(hold, 0.15))
    finally:
        key_up(x, name)


class held:
    """with held(x, "Left"): ... keeps the key down for the block."""

    def __init__(self, x, *names):
        self.x = x
        self.names = names

    def __enter__(self):
        key_down(self.x, *self.names)
        return self

    def __exit__(self, *exc):
        key_up(self.x, *self.names)
        return False


# ---------------------------------------------------------------- pictures

class Picture:
    """width x height pixels, 3 bytes (R, G, B) each, rows top to bottom."""

    def __init__(self, width, height, rgb):
        assert len(rgb) == width * height * 3
        self.width = width
        self.height = height
        self.rgb = bytes(rgb)

    def pixel(self, px, py):
        i = (py * self.width + px) * 3
        return tuple(self.rgb[i:i + 3])

    def crop(self, left, top, width, height):
        rows = []
        for row in range(top, top + height):
            start = (row * self.width + left) * 3
            rows.append(self.rgb[start:start + width * 3])
        return Picture(width, height, b"".join(rows))

    def colours(self):
        """The set of distinct colours."""
        return {self.rgb[i:i + 3] for i in range(0, len(self.rgb), 3)}

    def count(self, colour, left=0, top=0, width=None, height=None):
        """How many pixels of the area have that colour."""
        width = self.width - left if width is None else width
        height = self.height - top if height is None else height
        want = bytes(colour)
        n = 0
        for row in range(top, top + height):
            start = (row * self.width + left) * 3
            line = self.rgb[start:start + width * 3]
            n += sum(1 for i in range(0, len(line), 3) if line[i:i + 3] == want)
        return n

    def __eq__(self, other):
        return (isinstance(other, Picture) and self.width == other.width
                and self.height == other.height and self.rgb == other.rgb)

    def __hash__(self):
        return hash((self.width, self.height, self.rgb))


def _mask_shift_bits(mask):
    shift = 0
    while mask and not mask & 1:
        mask >>= 1
        shift += 1
    bits = 0
    while mask & 1:
        mask >>= 1
        bits += 1
    return shift, bits


def decode_pixels(pixels, width, height, bpp, bytes_per_line, msb_first, masks):
    """Z-format pixel data (TrueColor, 16, 24 or 32 bits a pixel; masks is
    (red, green, blue)) as a Picture."""
    if bpp not in (16, 24, 32):
        raise ValueError("%d bits per pixel" % bpp)
    if len(pixels) < bytes_per_line * height:
        raise ValueError("pixel data cut short")
    step = bpp // 8

    # The usual case, 8 bits a channel on byte boundaries: slice whole planes.
    if bpp in (24, 32) and all(_mask_shift_bits(m)[1] == 8 and _mask_shift_bits(m)[0] % 8 == 0
                               for m in masks):
        if bytes_per_line != width * step:
            pixels = b"".join(pixels[row * bytes_per_line:row * bytes_per_line + width * step]
                              for row in range(height))
        pixels = pixels[:width * height * step]
        out = bytearray(width * height * 3)
        for channel, mask in enumerate(masks):
            byte = _mask_shift_bits(mask)[0] // 8  # byte within the pixel value
            index = step - 1 - byte if msb_first else byte
            out[channel::3] = pixels[index::step]
        return Picture(width, height, out)

    order = "big" if msb_first else "little"
    channels = [_mask_shift_bits(m) + (m,) for m in masks]
    out = bytearray()
    for row in range(height):
        start = row * bytes_per_line
        for col in range(width):
            value = int.from_bytes(pixels[start + col * step:start + col * step + step], order)
            for shift, bits, mask in channels:
                level = (value & mask) >> shift
                out.append(level * 255 // ((1 << bits) - 1) if bits else 0)
    return Picture(width, height, out)


class _Screen:
    """The pixel layout of a server's screen 0, read once from its set-up."""

    def __init__(self, connection):
        info = connection.display.info
        screen = connection.screen()
        self.root = screen.root
        self.depth = screen.root_depth
        visual = next(v for d in screen.allowed_depths if d.depth == self.depth
                      for v in d.visuals if v.visual_id == screen.root_visual)
        if visual.visual_class not in (X.TrueColor, X.DirectColor):
            raise RuntimeError("the screen's visual is not TrueColor")
        self.masks = (visual.red_mask, visual.green_mask, visual.blue_mask)
        form = next(f for f in info.pixmap_formats if f.depth == self.depth)
        self.bpp = form.bits_per_pixel
        self.pad = form.scanline_pad
        self.msb_first = info.image_byte_order == X.MSBFirst


def capture(x, window=None):
    """The screen as shown, pixel for pixel: the whole root window, or the
    part that a window covers."""
    left, top, width, height = ((0, 0, x.width, x.height) if window is None else
                                (window.x, window.y, window.width, window.height))
    screen = x.screen()
    reply = screen.root.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF)
    bytes_per_line = (width * screen.bpp + screen.pad - 1) // screen.pad * screen.pad // 8
    return decode_pixels(reply.data, width, height, screen.bpp, bytes_per_line,
                         screen.msb_first, screen.masks)


def write_png(path, picture):
    """Writes an 8-bit RGB PNG."""
    raw = bytearray()
    stride = picture.width * 3
    for row in range(picture.height):
        raw.append(0)
        raw += picture.rgb[row * stride:(row + 1) * stride]

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", picture.width, picture.height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """Reads an 8-bit, non-interlaced RGB, RGBA, grey or grey-alpha PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    width, height, depth, colour_type, _comp, _filter, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour_type)
    if depth != 8 or channels is None or interlace:
        raise ValueError("%s: unsupported PNG (depth %d, type %d, interlace %d)"
                         % (path, depth, colour_type, interlace))
    raw = zlib.decompress(idat)
    stride = width * channels
    prev = bytearray(stride)
    out = bytearray()
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + _paeth(a, b, c)) & 0xFF
        for i in range(0, stride, channels):
            if channels < 3:
                out += bytes((line[i],)) * 3
            else:
                out += line[i:i + 3]
        prev = line
    return Picture(width, height, out)


def diff_picture(actual, expected):
    """Differing pixels in red, the rest of the actual picture dimmed."""
    out = bytearray()
    for i in range(0, len(actual.rgb), 3):
        a = actual.rgb[i:i + 3]
        if a == expected.rgb[i:i + 3]:
            out += bytes(v // 3 for v in a)
        else:
            out += b"\xff\x00\x00"
    return Picture(actual.width, actual.height, out)


def mismatch(actual, expected):
    """None when the pictures are equal, else a short account of the difference."""
    if (actual.width, actual.height) != (expected.width, expected.height):
        return "size %dx%d, expected %dx%d" % (actual.width, actual.height,
                                               expected.width, expected.height)
    if actual.rgb == expected.rgb:
        return None
    wrong = [i // 3 for i in range(0, len(actual.rgb), 3)
             if actual.rgb[i:i + 3] != expected.rgb[i:i + 3]]
    first = wrong[0]
    fx, fy = first % actual.width, first // actual.width
    return "%d pixels differ; first at (%d, %d): %s, expected %s" % (
        len(wrong), fx, fy, actual.pixel(fx, fy), expected.pixel(fx, fy))


def save_failure(name, actual, expected=None):
    """Writes name.actual.png (and name.diff.png) to the output directory."""
    os.makedirs(config["out"], exist_ok=True)
    actual_path = os.path.join(config["out"], name + ".actual.png")
    write_png(actual_path, actual)
    if expected is not None and (actual.width, actual.height) == (expected.width, expected.height):
        write_png(os.path.join(config["out"], name + ".diff.png"), diff_picture(actual, expected))
    return actual_path


_regenerated = set()


def check_golden(test, actual, name):
    """Compares a capture with golden/name.png pixel for pixel; with regen
    set, writes the golden picture instead."""
    path = os.path.join(GOLDEN_DIR, name + ".png")
    if config["regen"] and name not in _regenerated:
        # Written once a run; later captures of the same name compare with it.
        os.makedirs(GOLDEN_DIR, exist_ok=True)
        write_png(path, actual)
        _regenerated.add(name)
        return
    if not os.path.exists(path):
        saved = save_failure(name, actual)
        test.fail("no golden picture %s (actual written to %s)" % (path, saved))
    expected = read_png(path)
    problem = mismatch(actual, expected)
    if problem:
        saved = save_failure(name, actual, expected)
        test.fail("%s differs from its golden picture: %s (see %s)" % (name, problem, saved))


def check_pixels(test, picture, expected, name="pixels"):
    """expected maps (x, y) to (r, g, b); fails listing every wrong pixel."""
    wrong = ["(%d, %d): %s, expected %s" % (px, py, picture.pixel(px, py), tuple(rgb))
             for (px, py), rgb in sorted(expected.items())
             if picture.pixel(px, py) != tuple(rgb)]
    if wrong:
        saved = save_failure(name, picture)
        test.fail("%d wrong pixels (picture in %s):\n  %s" % (len(wrong), saved, "\n  ".join(wrong)))


def wait_stable(x, window, test=lambda shot: True, timeout=10, gap=0.06):
    """Waits for a capture that passes test and equals the next capture
    taken gap seconds later; returns it. In play the player's mouth changes
    every frame, so a picture that holds still is a pause of the game."""
    deadline = time.monotonic() + timeout
    before = None
    while True:
        shot = capture(x, window)
        if before is not None and shot == before and test(shot):
            return shot
        before = shot if test(shot) else None
        if time.monotonic() > deadline:
            raise TimeoutError("the window did not settle on the expected picture")
        time.sleep(gap)


def hold_until(x, window, name, test, timeout=15):
    """Holds a key until a capture of the window passes test; returns it."""
    with held(x, name):
        return wait_for(lambda: (lambda shot: shot if test(shot) else None)(capture(x, window)),
                        timeout, step=0.02, what="the picture after holding " + name)


def shows_maze(shot):
    """True when the game window shows white between its pixel rows 40 and
    180, where the attract screen draws nothing, and no colour but black
    and white (the display's teal shows before the game window is made):
    a level is on."""
    band = shot.crop(0, 40, shot.width, 141).rgb
    whites = band.count(255)
    return whites > 0 and whites + band.count(0) == len(band)


def settle(x, window, test, area=None, timeout=20, gap=0.03):
    """Waits for two captures in a row that pass test and agree on area
    ((left, top, width, height) of the window, or all of it); returns the
    second. This skips a capture taken while a frame was half sent."""
    def part(shot):
        return shot.crop(*area) if area else shot
    deadline = time.monotonic() + timeout
    before = None
    while True:
        shot = capture(x, window)
        ok = test(shot)
        if ok and before is not None and part(shot) == part(before):
            return shot
        before = shot if ok else None
        if time.monotonic() > deadline:
            raise TimeoutError("the window did not show the expected picture")
        time.sleep(gap)


def cell_area(col, row):
    """(left, top, width, height) of a maze cell in the game window."""
    return (col * 20, row * 20, 20, 20)


def dot_area(col, row):
    """Where a cell's dot tile lies."""
    return (col * 20 + 5, row * 20 + 5, 10, 10)


def is_black(shot, area):
    rgb = shot.crop(*area).rgb
    return rgb.count(0) == len(rgb)


STATUS_ROW = (0, 0, 600, 10)


# Size of each program's display, and where its game window lies on it.
DISPLAY_SIZE = {"dotwick": (600, 400), "dotwick_con": (640, 480)}
GAME_ORIGIN = {"dotwick": (0, 0), "dotwick_con": (10, 20)}
GAME_SIZE = (600, 400)


class XCase(unittest.TestCase):
    """A test case with its own X server, stopped after the test however it
    ends; the server's screen is the console program's 640 x 480."""

    screen = (640, 480)

    def setUp(self):
        self.x = start_x(*self.screen)
        self.addCleanup(self.x.stop)

    def launch(self, path, maps=None, with_display=True, **kw):
        prog = launch(path, self.x if with_display else None, maps=maps, **kw)
        self.addCleanup(self._end_and_judge, prog)
        return prog

    def _end_and_judge(self, prog):
        """Ends the program and removes its directory; in a sanitized build,
        first fails the case on any sanitizer report in its stderr."""
        prog.end()
        report = sanitizer_report(prog.stderr()) if config["sanitized"] else None
        prog.cleanup()
        if report:
            self.fail("a sanitizer reported on %s:\n%s" % (os.path.basename(prog.path), report))

    def program(self, which):
        path = config[which]
        if not path or not os.path.exists(path):
            self.fail("no %s program at %r" % (which, path))
        return path

    def start(self, which, maps, prefix=(), timeout=10, env=None, args=()):
        """Starts "dotwick" or "dotwick_con" on the maps, with args on its
        command line, waits for its display and puts the pointer over it.
        Returns the program, the display's window and the game window's
        area on the screen."""
        prog = self.launch(self.program(which), maps, prefix=prefix, env=env, args=args)
        display = find_window(self.x, *DISPLAY_SIZE[which], timeout=timeout)
        pointer_over(self.x, display)
        ox, oy = GAME_ORIGIN[which]
        game = Window(display.id, display.x + ox, display.y + oy, GAME_SIZE[0], GAME_SIZE[1],
                      display.name)
        return prog, display, game

    def level_start(self, game, key="Left", timeout=15):
        """Ends the attract screen by holding key until a maze shows, then
        returns the level-start picture (maze and status row, no actors)."""
        hold_until(self.x, game, key, shows_maze, timeout)
        return wait_stable(self.x, game, shows_maze, timeout=timeout)
