"""Pictures: width x height pixels of three bytes, compared exactly."""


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


def picture_of_rgba(width, height, rgba):
    """A Picture of pixels given as 4 bytes each (R, G, B, A), alpha dropped."""
    rgb = bytearray(width * height * 3)
    for channel in range(3):
        rgb[channel::3] = rgba[channel::4]
    return Picture(width, height, rgb)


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
