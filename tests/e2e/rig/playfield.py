"""What the rig knows of the game: the playfield's numbers (every other
figure of the rig is drawn from these), where each program shows its game
window, the banner, and the maps the cases start the programs on."""

import os

from .config import FIXTURE_DIR, config
from .picture import Picture

COLUMNS, ROWS = 30, 20   # cells of the maze
CELL = 20                # pixels a side of a cell
TILE = CELL // 2         # a maze tile, a status-row digit, a life icon
GAME_SIZE = (COLUMNS * CELL, ROWS * CELL)  # the game window: 600 x 400
STATUS_ROW = (0, 0, GAME_SIZE[0], TILE)    # the top half of row 0

# Size of each program's display, and where its game window lies on it.
DISPLAY_SIZE = {"dotwick": GAME_SIZE, "dotwick_con": (640, 480)}
GAME_ORIGIN = {"dotwick": (0, 0), "dotwick_con": (10, 20)}

BANNER = "Dotwick... Gulpo for Zorbs!"  # the first line of output, and the window's title


def cell_area(col, row):
    """(left, top, width, height) of a maze cell in the game window."""
    return (col * CELL, row * CELL, CELL, CELL)


def dot_area(col, row):
    """Where a cell's dot tile lies."""
    return (col * CELL + TILE // 2, row * CELL + TILE // 2, TILE, TILE)


def is_black(shot, area):
    rgb = shot.crop(*area).rgb
    return rgb.count(0) == len(rgb)


def shows_maze(shot):
    """True when the game window shows white between its pixel rows 40 and
    180, where the attract screen draws nothing, and no colour but black
    and white (the display's teal shows before the game window is made):
    a level is on."""
    band = shot.crop(0, 2 * CELL, shot.width, 141).rgb
    whites = band.count(255)
    return whites > 0 and whites + band.count(0) == len(band)


def map_names():
    """The map files the game reads, in its order, as the build wrote them."""
    if not config.get("maps"):
        raise RuntimeError("the build's e2e-rig.json names no maps: configure the tree again")
    return tuple(config["maps"])


def shipped_maps():
    """The three map files of data/ as a dict of name to text."""
    maps = {}
    for name in map_names():
        with open(os.path.join(config["source"], "data", name)) as f:
            maps[name] = f.read()
    return maps


def fixture(name):
    """The text of a fixture map under tests/maps/."""
    with open(os.path.join(FIXTURE_DIR, name)) as f:
        return f.read()


def level_maps(name="level.txt"):
    """The fixture map name as every level's map."""
    text = fixture(name)
    return {map_name: text for map_name in map_names()}


def build_tool(key, name):
    """A test program or library of the build, config[key] when given, else
    tests/e2e/name in the build that holds the windowed program; an error
    names it when it is missing."""
    path = config.get(key) or os.path.join(os.path.dirname(config["dotwick"]), "tests", "e2e", name)
    if not os.path.isfile(path):
        raise RuntimeError("no %s at %r: build the tree's test targets" % (name, path))
    return os.path.abspath(path)


_WHITE_UNLESS_ZERO = bytes([0]) + bytes([255]) * 255


def mono_picture(mono, width=GAME_SIZE[0], height=GAME_SIZE[1]):
    """A picture of bytes one a pixel (0 black, anything else white)."""
    plane = bytes(mono).translate(_WHITE_UNLESS_ZERO)
    rgb = bytearray(3 * len(plane))
    rgb[0::3] = rgb[1::3] = rgb[2::3] = plane
    return Picture(width, height, rgb)
