"""PNG pictures: read by the imaging library that the captures already
need (python3-pil), every chunk's CRC checked; written by the rig itself,
8-bit RGB, unfiltered, at zlib's level 9, so that a golden picture written
again from the same pixels is the same file byte for byte."""

import struct
import zlib

import PIL.Image

from .picture import picture_of_rgba

_SIGNATURE = b"\x89PNG\r\n\x1a\n"
_COLOUR_TYPES = {"L": 0, "RGB": 2, "LA": 4, "RGBA": 6}  # the imaging library's modes


def _chunk(kind, body):
    return (struct.pack(">I", len(body)) + kind + body
            + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))


def write_png(path, picture):
    """Writes an 8-bit RGB PNG."""
    raw = bytearray()
    stride = picture.width * 3
    for row in range(picture.height):
        raw.append(0)
        raw += picture.rgb[row * stride:(row + 1) * stride]
    header = struct.pack(">IIBBBBB", picture.width, picture.height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(_SIGNATURE + _chunk(b"IHDR", header)
                + _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b""))


class PngImage:
    """A PNG as read: its colour type and its pixels as RGBA, 4 bytes each."""

    def __init__(self, width, height, colour_type, rgba):
        self.width = width
        self.height = height
        self.colour_type = colour_type
        self.rgba = bytes(rgba)

    def rows(self):
        """Rows of (r, g, b, a) tuples, top row first."""
        stride = self.width * 4
        return [[tuple(self.rgba[y * stride + i:y * stride + i + 4]) for i in range(0, stride, 4)]
                for y in range(self.height)]

    def picture(self):
        """The colour channels as a Picture (alpha dropped)."""
        return picture_of_rgba(self.width, self.height, self.rgba)


def read_png_image(path):
    """Reads a grey, grey-alpha, RGB or RGBA PNG with the imaging library,
    every chunk's CRC checked first."""
    with PIL.Image.open(path) as image:
        if image.format != "PNG":
            raise ValueError(path + " is not a PNG")
        image.verify()  # the chunks' CRCs; verify leaves the image unreadable
    with PIL.Image.open(path) as image:
        colour_type = _COLOUR_TYPES.get(image.mode)
        if colour_type is None:
            raise ValueError("%s: unsupported PNG (mode %s)" % (path, image.mode))
        return PngImage(image.width, image.height, colour_type, image.convert("RGBA").tobytes())


def read_png(path):
    """Reads a PNG (as read_png_image does) as a Picture of its colours."""
    return read_png_image(path).picture()
