"""The rig's one XPM reader, for the game's icon (one character a pixel)."""

import re


class Xpm:
    """The pixel rows of an XPM file as its characters, and its colour table."""

    def __init__(self, path):
        with open(path) as f:
            strings = re.findall(r'"([^"]*)"', f.read())
        width, height, colours, chars = (int(v) for v in strings[0].split()[:4])
        if chars != 1:
            raise ValueError("%s: %d characters a pixel" % (path, chars))
        self.colours = {}
        for line in strings[1:1 + colours]:
            value = line[4:]
            self.colours[line[0]] = ((0, 0, 0, 0) if value == "None" else
                                     tuple(int(value[i:i + 2], 16) for i in (1, 3, 5)) + (255,))
        self.rows = strings[1 + colours:1 + colours + height]
        if len(self.rows) != height or any(len(row) != width for row in self.rows):
            raise ValueError("%s: rows do not match its %d x %d" % (path, width, height))

    def rgba_rows(self):
        """Rows of (r, g, b, a) tuples; None is transparent (0, 0, 0, 0)."""
        return [[self.colours[c] for c in row] for row in self.rows]


def read_xpm(path):
    return Xpm(path)


def xpm_rows(path):
    """The pixel rows of an XPM file: the quoted strings after its colours."""
    return Xpm(path).rows
