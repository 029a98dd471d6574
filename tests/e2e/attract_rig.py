"""Pictures the game ought to show, composed here from its own images, and
helpers for watching the real programs show them.

The images are the bytes linked into the programs, as printed by the build's
image_dump program, so a change of an image changes what the cases expect
with it. A composed picture is a Mono: 600 x 400 bytes, 0 black, 1 white,
rows top first.

    frames = attract_cycle(high=90, score=40)   # every picture of the animation
    mono_of(capture(x, game))                   # a capture as a Mono (None if not black and white)
    status_shows(shot, score=40, lives=3, level=1)
"""

import os
import signal
import subprocess
import time

import rig

WIDTH, HEIGHT = rig.GAME_SIZE
TILE = rig.TILE
SPRITE = 2 * TILE  # a sprite's side: 20
SCORE_UNITS_X = 6 * TILE           # the status row's score: seven squares, units at 60
LEVEL_UNITS_X = WIDTH - 2 * TILE   # the level number's units at 580
SPRITE_ROW = 190  # every attract sprite stands on it


# ---------------------------------------------------------------- images

def read_images():
    """Every built-in image as name -> bytes, one a pixel (0 black, 1 white)."""
    path = rig.build_tool("image_dump", "image_dump")
    # The Windows build's own image_dump.exe runs under Wine, in the prefix
    # that the Windows cases set up (WINEPREFIX); it ends its lines in CR LF.
    command = [rig.wine.WINE64, path] if path.endswith(".exe") else [path]
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=rig.patience(60))
    if done.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (path, done.returncode,
                                                   done.stderr.decode(errors="replace")))
    found = {}
    for line in done.stdout.decode().splitlines():
        name, size, pixels = line.split()
        if len(pixels) != int(size) ** 2 or set(pixels) - {"0", "1"}:
            raise RuntimeError("%s printed a malformed image %r" % (path, name))
        found[name] = bytes(int(p) for p in pixels)
    return found


class Images:
    def __init__(self):
        b = read_images()
        try:
            self.ghost = b["ghost"]
            self.player_closed = b["player_closed"]
            self.player_right = b["player_right"]
            self.label_you = b["label_you"]
            self.label_top = b["label_top"]
            self.life_icon = b["life_icon"]
            self.digits = [b["digit_%d" % d] for d in range(10)]
        except KeyError as missing:
            raise RuntimeError("the image dump holds no image %s" % missing) from None


_images = None


def images():
    global _images
    if _images is None:
        _images = Images()
    return _images


# ---------------------------------------------------------------- composing

class Canvas:
    """A 600 x 400 picture composed by the game's drawing rules."""

    def __init__(self):
        self.px = bytearray(WIDTH * HEIGHT)

    def stamp(self, sprite, x, y, mirror=False):
        """ORs a 20 x 20 sprite; mirrored left-right its column j lands at
        x + 20 - j. Pixels off the canvas are dropped."""
        for i in range(SPRITE):
            ty = y + i
            if not 0 <= ty < HEIGHT:
                continue
            for j in range(SPRITE):
                tx = x + SPRITE - j if mirror else x + j
                if 0 <= tx < WIDTH and sprite[i * SPRITE + j]:
                    self.px[ty * WIDTH + tx] = 1

    def tile(self, tile, x, y):
        """Copies a 10 x 10 tile, black included, clipped at the edges."""
        for i in range(TILE):
            for j in range(TILE):
                if 0 <= x + j < WIDTH and 0 <= y + i < HEIGHT:
                    self.px[(y + i) * WIDTH + x + j] = tile[i * TILE + j]

    def number(self, value, x, y):
        """Right-aligned digits, units at x; zero draws nothing."""
        while value > 0 and x >= 0:
            self.tile(images().digits[value % 10], x, y)
            value //= 10
            x -= TILE

    def mono(self):
        return bytes(self.px)


def scores_canvas(high, score):
    """A canvas holding only the attract screen's labels and scores."""
    c = Canvas()
    im = images()
    c.stamp(im.label_top, 320, 0)
    c.number(high, 330, 20)
    c.stamp(im.label_you, 90, 0)
    c.number(score, 100, 20)
    return c


def opening(high=0, score=0):
    """The first attract picture: the scores and player_right at (300, 190)."""
    c = scores_canvas(high, score)
    c.stamp(images().player_right, 300, SPRITE_ROW)
    return c.mono()


def attract_cycle(high=0, score=0):
    """Every picture of the attract screen in the order shown, as a list of
    (label, Mono): the opening, then one cycle of the animation."""
    im = images()
    base = scores_canvas(high, score).px
    out = [("opening", opening(high, score))]
    for k, x in enumerate(range(0, WIDTH, 10), start=1):
        c = Canvas()
        c.px[:] = base
        c.stamp(im.player_closed if k % 2 else im.player_right, x, SPRITE_ROW)
        out.append(("run %d" % k, c.mono()))
    out += [("pause", bytes(base))] * 3
    for m, p in enumerate(range(WIDTH, -81, -10), start=1):
        c = Canvas()
        c.px[:] = base
        c.stamp(im.player_right if m % 2 else im.player_closed, p, SPRITE_ROW, mirror=True)
        c.stamp(im.ghost, p + 37, SPRITE_ROW)
        c.stamp(im.ghost, p + 60, SPRITE_ROW)
        out.append(("chase %d" % m, c.mono()))
    out += [("pause", bytes(base))] * 10
    return out


def first_difference(a, b):
    """Index of the first byte where two equal-length byte strings differ,
    or None when they are equal."""
    if a == b:
        return None
    row = 0
    while a[row:row + WIDTH] == b[row:row + WIDTH]:
        row += WIDTH
    i = row
    while a[i] == b[i]:
        i += 1
    return i


def torn_between(mono, before, after):
    """True when mono is after's pixels up to some point and before's from
    there on: a capture taken while the flush from before to after, which
    sends the changed pixels in reading order, was on its way."""
    i = first_difference(mono, after)
    return i is not None and mono[i:] == before[i:]


# ---------------------------------------------------------------- captures

def mono_of(shot):
    """A 600 x 400 capture of the game window as a Mono, or None when it holds
    any pixel that is neither pure black nor pure white."""
    red = shot.rgb[0::3]
    if red != shot.rgb[1::3] or red != shot.rgb[2::3]:
        return None
    if red.count(0) + red.count(255) != len(red):
        return None
    return red.replace(b"\xff", b"\x01")


def captures_for(x, window, seconds, step=0.01):
    """Captures the window for that long, step seconds apart (an animation
    frame shows for 50 ms, so each is captured a few times). Returns every
    picture it saw, in order, each once per showing (a capture equal to the
    one before it is not repeated), and how many captures were taken. A
    capture that fell in the middle of a flush is among them."""
    deadline = time.monotonic() + seconds
    seen = []
    taken = 0
    while time.monotonic() < deadline:
        shot = rig.capture(x, window)
        taken += 1
        if not seen or seen[-1] != shot:
            seen.append(shot)
        time.sleep(step)
    return seen, taken


def wait_mono(x, window, want, timeout=20, step=0.02, hold=None):
    """Waits for a capture that shows the Mono want and equals the capture
    taken right after it (so neither was taken in the middle of a flush),
    trying every step seconds; returns the capture. With the program's
    Hold, the picture of each long sleep is looked at, the program held,
    until one shows want: so a picture shown once (the opening) is never
    missed. On timeout the last capture is saved, with its difference from
    want, and the error names it."""
    expected = rig.mono_picture(want)
    if hold:
        return hold.wait_picture(x, window, lambda shot: shot == expected, timeout,
                                 what="the expected attract picture", expected=expected)
    deadline = time.monotonic() + rig.patience(timeout)
    while True:
        shot = rig.capture(x, window)
        if shot == expected and rig.capture(x, window) == shot:
            return shot
        if time.monotonic() > deadline:
            rig.timed_out("the expected attract picture", timeout, x, shot, expected)
        time.sleep(step)


# ---------------------------------------------------------------- status row

def status_tiles(score, lives, level):
    """The status row's tiles as (left, Mono of 10 x 10) for every tile square
    that draw_status fills: seven score squares, the spare-life icons and
    the level's squares. Squares with no digit are black."""
    im = images()
    black = bytes(TILE * TILE)
    tiles = {}
    value, x = score, SCORE_UNITS_X
    for sx in range(0, SCORE_UNITS_X + TILE, TILE):
        tiles[sx] = black
    while value > 0 and x >= 0:
        tiles[x] = im.digits[value % 10]
        value //= 10
        x -= TILE
    for i in range(1, lives):
        tiles[SCORE_UNITS_X + TILE * (i + 1)] = im.life_icon
    value, x = level, LEVEL_UNITS_X
    while value > 0 and x >= 0:
        tiles[x] = im.digits[value % 10]
        value //= 10
        x -= TILE
    return tiles


def tile_mono(shot, left, top=0):
    """The 10 x 10 square at (left, top) of a capture, 0 black and 1 white
    (any other colour counts as neither)."""
    red = shot.crop(left, top, TILE, TILE).rgb[0::3]
    return red.replace(b"\xff", b"\x01")


def status_shows(shot, score, lives, level):
    """True when the status row's tile squares hold that score, that many
    lives and that level number."""
    return all(tile_mono(shot, left) == want
               for left, want in status_tiles(score, lives, level).items())


def level_number(shot):
    """The level number the status row shows (units at x 580), or None when
    its squares hold anything but digits and then black."""
    im = images()
    value, scale, x = 0, 1, LEVEL_UNITS_X
    while x >= 0:
        tile = tile_mono(shot, x)
        if tile == bytes(TILE * TILE):
            break
        if tile not in im.digits:
            return None
        value += im.digits.index(tile) * scale
        scale *= 10
        x -= TILE
    return value if scale > 1 else None


def level_number_is(shot, level):
    """True when the level number's squares, units at x 580, show level."""
    im = images()
    value, x = level, LEVEL_UNITS_X
    while value > 0:
        if tile_mono(shot, x) != im.digits[value % 10]:
            return False
        value //= 10
        x -= TILE
    return True


# ---------------------------------------------------------------- processes

SLEEP_SYSCALLS = {7, 23, 35, 230, 270}  # poll, select, nanosleep, clock_nanosleep, pselect6


def main_thread_sleeping(pid):
    """True when the program's main thread is blocked in a sleep, that is
    between two frames and not in the middle of sending one."""
    try:
        with open("/proc/%d/task/%d/syscall" % (pid, pid)) as f:
            first = f.read().split()[0]
    except (OSError, IndexError):
        return False
    return first.isdigit() and int(first) in SLEEP_SYSCALLS


def frozen_capture(x, window, pid, tries=50):
    """A capture of a whole frame of a moving picture: the program is
    stopped while its main thread sleeps between frames, the window
    captured twice (the two must agree), and the program continued."""
    shot = None
    for _ in range(tries):
        os.kill(pid, signal.SIGSTOP)
        try:
            if main_thread_sleeping(pid):
                time.sleep(0.05)
                first = rig.capture(x, window)
                shot = second = rig.capture(x, window)
                if first == second:
                    return first
        finally:
            os.kill(pid, signal.SIGCONT)
        time.sleep(0.013)
    if shot is None:
        shot = rig.capture(x, window)
    raise TimeoutError("no whole frame could be caught in %d tries (last capture: %s)"
                       % (tries, rig.save_failure("frozen_capture", shot)))


def vm_rss_kib(pid):
    """The resident set size of a process in KiB, from /proc."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS for %d" % pid)


TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """utime + stime of a process in seconds, from /proc/PID/stat."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS
