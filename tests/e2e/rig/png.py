"""The rig's one PNG codec: 8-bit, non-interlaced pictures, every chunk's
CRC checked on reading."""

import struct
import zlib

from .picture import Picture

_SIGNATURE = b"\x89PNG\r\n\x1a\n"
_CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}  # grey, RGB, grey-alpha, RGBA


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


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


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
        rgb = bytearray(self.width * self.height * 3)
        for channel in range(3):
            rgb[channel::3] = self.rgba[channel::4]
        return Picture(self.width, self.height, rgb)


def read_png_image(path):
    """Reads an 8-bit, non-interlaced grey, grey-alpha, RGB or RGBA PNG,
    checking every chunk's CRC (and zlib the data's Adler-32)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != _SIGNATURE:
        raise ValueError(path + " is not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if crc != zlib.crc32(kind + body) & 0xFFFFFFFF:
            raise ValueError("%s: bad CRC on %s" % (path, kind))
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        raise ValueError(path + " has no IHDR")
    width, height, depth, colour_type, _comp, _filter, interlace = header
    channels = _CHANNELS.get(colour_type)
    if depth != 8 or channels is None or interlace:
        raise ValueError("%s: unsupported PNG (depth %d, type %d, interlace %d)"
                         % (path, depth, colour_type, interlace))
    raw = zlib.decompress(idat)
    stride = width * channels
    if len(raw) != height * (1 + stride):
        raise ValueError("%s: %d bytes of pixel data, expected %d"
                         % (path, len(raw), height * (1 + stride)))
    prev = bytearray(stride)
    pixels = bytearray()
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        if kind != 0:  # the rig writes its pictures unfiltered
            _unfilter(kind, line, prev, channels)
        pixels += line
        prev = line
    return PngImage(width, height, colour_type, _rgba(pixels, channels))


def _unfilter(kind, line, prev, channels):
    """Undoes a row's filter (1 Sub, 2 Up, 3 Average, 4 Paeth) in place."""
    for i in range(len(line)):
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


def _rgba(pixels, channels):
    """Pixels of 1 to 4 channels (grey, grey-alpha, RGB, RGBA) as RGBA."""
    count = len(pixels) // channels
    out = bytearray(b"\xff") * (4 * count)
    if channels <= 2:
        out[0::4] = out[1::4] = out[2::4] = pixels[0::channels]
        if channels == 2:
            out[3::4] = pixels[1::2]
    else:
        for channel in range(channels):
            out[channel::4] = pixels[channel::channels]
    return out


def read_png(path):
    """Reads a PNG (as read_png_image does) as a Picture of its colours."""
    return read_png_image(path).picture()
