"""Start-up of both programs: banner lines, the console display, the
windowed display's size, and the fatal end with no X display."""

import ctypes
import os
import re
import unittest

import rig
from rig import check_pixels, windows

TEAL = (0, 128, 128)
GREY = (128, 128, 128)
BLUE = (0, 0, 255)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)

BANNER = rig.BANNER


level_maps = rig.level_maps  # level.txt as every level's map


def white_box(picture, left, top, width, height):
    """(min x, min y, max x, max y) of the white pixels in an area, or None."""
    xs, ys = [], []
    for py in range(top, top + height):
        for px in range(left, left + width):
            if picture.pixel(px, py) == WHITE:
                xs.append(px)
                ys.append(py)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


class Banner(rig.XCase):
    def run_to_quit(self, which):
        """A whole run: Escape held from the attract screen on ends the
        attract screen, and the game's first frame reads it as quit."""
        prog, display, _ = self.start(which, level_maps())
        with rig.held(self.x, "Escape"):
            status = prog.wait(20)
        return status, prog.stdout().splitlines(), prog.stderr()

    def test_banner_lines_in_order(self):
        for which in ("dotwick", "dotwick_con"):
            with self.subTest(which):
                status, lines, err = self.run_to_quit(which)
                self.assertEqual(status, 0)
                self.assertEqual(err, "")
                self.assertGreaterEqual(len(lines), 6, lines)
                self.assertEqual(lines[0], BANNER)
                self.assertEqual(lines[1], "Multi-Platform GFX Header")
                self.assertNotEqual(lines[2].strip(), "", "the notice line is empty")
                self.assertRegex(lines[3], r"^Using Allegro 4\.\d+\.\d+, \S.*$")
                self.assertRegex(lines[4], r"^Allegro created by the Allegro developers, see \S+$")
                self.assertEqual(lines[-1], "Closing GFX...done")


class ConsoleDisplay(rig.XCase):
    def setUp(self):
        super().setUp()
        self.prog, self.display, _ = self.start("dotwick_con", level_maps())
        # The opening picture of the attract screen stays for a second and
        # leaves most of the game window black; the teal shows that the
        # display has been drawn at all.
        self.shot = rig.wait_stable(self.x, self.display,
                                    lambda s: s.pixel(10, 20) == BLACK and s.pixel(0, 0) == TEAL)

    def test_display_is_640_by_480_at_origin(self):
        self.assertEqual((self.display.x, self.display.y, self.display.width, self.display.height),
                         (0, 0, 640, 480))

    def test_background_frame_title_bar_and_window(self):
        check_pixels(self, self.shot, {
            # teal background, outside the frame
            (0, 0): TEAL, (639, 0): TEAL, (0, 479): TEAL, (639, 479): TEAL,
            (8, 9): TEAL, (9, 8): TEAL, (611, 420): TEAL, (610, 421): TEAL, (300, 440): TEAL,
            # grey frame: its corners and the middle of each side
            (9, 9): GREY, (610, 9): GREY, (9, 420): GREY, (610, 420): GREY,
            (300, 9): GREY, (9, 200): GREY, (610, 200): GREY, (300, 420): GREY,
            # blue title bar, 10 rows above the window
            (10, 10): BLUE, (609, 10): BLUE, (10, 19): BLUE, (609, 19): BLUE, (100, 15): BLUE,
            # the game window's black corners
            (10, 20): BLACK, (609, 20): BLACK, (10, 419): BLACK, (609, 419): BLACK,
        }, "console_display")

    def test_title_bar_holds_only_blue_and_a_white_centred_title(self):
        bar = self.shot.crop(10, 10, 600, 10)
        self.assertEqual(bar.colours(), {bytes(BLUE), bytes(WHITE)})
        left, top, right, bottom = white_box(self.shot, 10, 10, 600, 10)
        # text top at y 11, eight rows of the built-in font, centred on x 310
        self.assertGreaterEqual(top, 11)
        self.assertLessEqual(bottom, 18)
        self.assertLessEqual(abs((left + right + 1) / 2 - 310), 4, (left, right))
        # 27 characters of 8 pixels
        self.assertGreater(right - left, 27 * 8 - 16)

    def test_frame_is_a_one_pixel_outline(self):
        self.assertEqual(self.shot.count(GREY), 2 * 602 + 2 * 410)

    def test_workspace_line_below_the_window(self):
        below = self.shot.crop(0, 421, 640, 59)
        self.assertEqual(below.colours(), {bytes(TEAL), bytes(WHITE)})
        left, top, right, bottom = white_box(self.shot, 0, 421, 640, 59)
        self.assertGreaterEqual(top, 466)
        self.assertLessEqual(bottom, 473)
        self.assertLessEqual(abs((left + right + 1) / 2 - 320), 4, (left, right))
        # "GFX workspace using " is 20 characters before the library's id
        self.assertGreater(right - left, 20 * 8)


class WindowedDisplay(rig.XCase):
    def test_window_is_600_by_400_and_all_game(self):
        prog, display, game = self.start("dotwick", level_maps())
        outermost = rig.find_window(self.x, name=BANNER)  # named once the game window is made
        self.assertEqual((outermost.width, outermost.height), (600, 400))
        self.assertEqual(outermost.id, windows(self.x)[0].id)
        shot = rig.wait_stable(self.x, display, lambda s: s.pixel(0, 0) == BLACK)
        self.assertLessEqual(shot.colours(), {bytes(BLACK), bytes(WHITE)},
                             "the game window covers the whole display")


xpm_rows = rig.xpm_rows  # the icon's pixel rows, one character a pixel


def pixmap_rows(display, pixmap):
    """A pixmap read back from the X server, one string a row: '#' for a
    non-zero pixel, '.' for zero."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
    x11.XGetImage.restype = ctypes.c_void_p
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XGetPixel.restype = ctypes.c_ulong
    x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    x11.XDestroyImage.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
    width, height, border, depth = (ctypes.c_uint() for _ in range(4))
    x11.XGetGeometry(dpy, pixmap, *(ctypes.byref(v) for v in (root, x, y, width, height, border, depth)))
    image = x11.XGetImage(dpy, pixmap, 0, 0, width.value, height.value, 0xFFFFFFFF, 2)  # ZPixmap
    rows = ["".join("#" if x11.XGetPixel(image, i, j) else "." for i in range(width.value))
            for j in range(height.value)]
    x11.XDestroyImage(image)
    x11.XCloseDisplay(dpy)
    return rows


class Icon(rig.XCase):
    def test_both_windows_carry_the_game_icon(self):
        xpm = xpm_rows(os.path.join(rig.config["source"], "gfx", "dotwick.xpm"))
        shape = ["".join("." if c == " " else "#" for c in row) for row in xpm]
        white = ["".join("#" if c == "#" else "." for c in row) for row in xpm]
        for which in ("dotwick", "dotwick_con"):
            with self.subTest(which):
                prog, _, _ = self.start(which, level_maps())
                # The program's own top-level window, of its class; in the
                # console build it stays unmapped behind the full-screen one.
                tree = self.x.run("xwininfo", "-root", "-tree").decode()
                named = re.search(r'^\s*(0x[0-9a-f]+) "[^"]*": \("%s" ' % which, tree, re.M)
                self.assertIsNotNone(named, tree)
                hints = self.x.run("xprop", "-id", named.group(1), "WM_HINTS").decode()
                icon = re.search(r"bitmap id # to use for icon: (0x[0-9a-f]+)", hints)
                mask = re.search(r"bitmap id # of mask for icon: (0x[0-9a-f]+)", hints)
                self.assertTrue(icon and mask, hints)
                self.assertEqual(pixmap_rows(self.x.display, int(mask.group(1), 16)), shape)
                self.assertEqual(pixmap_rows(self.x.display, int(icon.group(1), 16)), white)
                prog.end()


def startup_wm_class(which):
    """The StartupWMClass of the program's desktop entry under data/."""
    path = os.path.join(rig.config["source"], "data", which + ".desktop")
    found = re.search(r"^StartupWMClass=(.*)$", open(path).read(), re.M)
    if not found:
        raise AssertionError("%s names no StartupWMClass" % path)
    return found.group(1)


class WindowNames(rig.XCase):
    def test_title_and_class_of_each_program_window(self):
        # What window managers, task bars and docks read: the windowed
        # program's title is the game window's; the console program's, whose
        # display shows the game window's title itself, is its own name. The
        # class (instance and class alike) is the one its desktop entry
        # expects, so that a dock groups the window under that entry's icon.
        for which, title in (("dotwick", BANNER), ("dotwick_con", "dotwick_con")):
            with self.subTest(which):
                prog, _, _ = self.start(which, level_maps())
                rig.wait_for(lambda: re.search(r'^\s*0x[0-9a-f]+ "%s":' % re.escape(title),
                                               self.x.run("xwininfo", "-root", "-tree").decode(),
                                               re.M),
                             what="a window titled %r" % title)
                tree = self.x.run("xwininfo", "-root", "-tree").decode()
                wid = re.search(r'^\s*(0x[0-9a-f]+) "%s":' % re.escape(title), tree, re.M).group(1)
                props = self.x.run("xprop", "-id", wid, "WM_NAME", "WM_CLASS").decode()
                self.assertIn('WM_NAME(STRING) = "%s"' % title, props)
                wm_class = startup_wm_class(which)
                self.assertIn('WM_CLASS(STRING) = "%s", "%s"' % (wm_class, wm_class), props)
                prog.end()


class NoDisplay(rig.XCase):
    def test_fatal_without_display(self):
        for which in ("dotwick", "dotwick_con"):
            with self.subTest(which):
                prog = self.launch(self.program(which), level_maps(), with_display=False)
                self.assertEqual(prog.wait(20), 1)
                lines = prog.stdout().splitlines()
                self.assertEqual(len(lines), 5, lines)
                self.assertEqual(lines[:2], [BANNER, "Multi-Platform GFX Header"])
                self.assertNotEqual(lines[2].strip(), "")
                self.assertEqual(lines[3:], ["", "Error - allegro:allegro_init"])
                self.assertEqual(prog.stderr(), "allegro:allegro_init\n")


if __name__ == "__main__":
    unittest.main()
