"""The end-to-end rig: the real programs under a real X server.

The standard library, python3-xlib (captures, in process over one X
connection a server) and python3-pil (their pixels as RGB), with the X tools Xvfb, xdotool and xwininfo; pytest
runs the cases (conftest.py turns its options into config).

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

Waiting on events rather than on the clock: wait_for(test), hold_until
(a key held until the picture passes a test), wait_stable (a picture that
holds still: a pause of the game), settle (two agreeing captures that pass
a test), find_window, Program.wait. Their time limits only bound a failure
(patience); one that runs out saves the last capture in config["out"] and
says what it waited for. Pictures: read_png, write_png, read_xpm,
Picture.crop/pixel/colours/count, mismatch, check_pixels, golden. The
playfield: cell_area, dot_area, is_black, shows_maze, STATUS_ROW,
level_maps, fixture, BANNER.

Pictures shown once and briefly (the attract screen's opening, a level
start) are looked at with the program held still: Hold (hold.py, with the
preloaded hold_sleep library) stops it at the start of a long sleep until
the rig has looked.

XCase is a unittest case with its own X server; start() launches a
program on given maps and finds its display and game window; level_start()
ends the attract screen and returns the level-start picture. Servers and
programs are stopped when the case ends, however it ends, and when the
runner itself is killed.

This module only gathers the rig's parts, one file a concern: config,
process, xserver (servers and captures), windows, keys, picture, png, xpm,
golden, waits, hold, playfield, case, wine.
"""

from .config import CONFIG_FILE, FIXTURE_DIR, GOLDEN_DIR, HERE, config, configure
from .process import (Program, _SANITIZER_MARKS, _die_with_parent, _end_all, _end_process,
                      _live, _on_sigterm, launch, sanitizer_report)
from .picture import Picture, diff_picture, mismatch, picture_of_rgba
from .png import PngImage, read_png, read_png_image, write_png
from .xpm import Xpm, read_xpm, xpm_rows
from .xserver import (XServer, _mask_shift_bits, _Screen, capture, decode_pixels, latest_server,
                      start_x)
from .golden import _regenerated, check_golden, check_pixels, golden, save_failure
from .keys import held, key_down, key_up, pointer_over, press
from .waits import hold_until, patience, settle, timed_out, wait_for, wait_stable
from .windows import Window, _TREE_LINE, find_window, windows
from .playfield import (BANNER, CELL, COLUMNS, DISPLAY_SIZE, GAME_ORIGIN, GAME_SIZE,
                        ROWS, STATUS_ROW, TILE, build_tool, cell_area, dot_area, fixture,
                        is_black, level_maps, map_names, mono_picture, shipped_maps,
                        shows_maze)
from .hold import Hold
from .case import XCase
from . import wine
