"""Xvfb servers, and captures of their screens in process over one X
connection a server: python3-xlib's GetImage, or the same request of the
MIT-SHM extension, which leaves the pixels in memory shared with the server
instead of sending them over the connection."""

import ctypes
import ctypes.util
import os
import subprocess
import time

try:
    from Xlib import X
    import Xlib.display
    import Xlib.error
    from Xlib.protocol import rq
except ImportError as missing:
    raise ImportError("the end-to-end rig needs python3-xlib for /usr/bin/python3 "
                      "(bash tools/deps.sh test installs it)") from missing
try:
    import PIL.Image  # turns a capture's pixels into RGB at C speed
except ImportError as missing:
    raise ImportError("the end-to-end rig needs python3-pil for /usr/bin/python3 "
                      "(bash tools/deps.sh test installs it)") from missing

from .picture import Picture
from .process import _die_with_parent, _end_process, _live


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
        self._shared = None  # the _SharedImage of captures, False when there is none
        self.last_capture = None  # (time.monotonic(), Picture) of the latest capture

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

    def shared_image(self):
        """The memory that the server writes captures to, or None when this
        server and the rig share none."""
        if self._shared is None:
            screen = self.screen()
            self._shared = _SharedImage.attach(self.connection(),
                                               screen.bytes_per_line(self.width) * self.height)
        return self._shared or None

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

    def running(self):
        return self.proc.poll() is None

    def stop(self):
        if self._connection is not None:
            try:
                self._connection.close()
            except Exception:  # the server may be gone already
                pass
            self._connection = None
            self._screen = None
        if self._shared:
            self._shared.detach()
        self._shared = None
        _end_process(self.proc)
        if _servers and _servers[-1] is self:
            _servers.pop()


# The servers started and not yet stopped, the latest last: a wait that
# times out saves what the latest one shows.
_servers = []


def latest_server():
    while _servers and not _servers[-1].running():
        _servers.pop()
    return _servers[-1] if _servers else None


def start_x(width=800, height=600, timeout=10, number=None):
    """Starts Xvfb at 24 bits on display :number, or on a free display it
    picks itself."""
    read_end, write_end = os.pipe()
    where = [] if number is None else [":%d" % number]
    proc = subprocess.Popen(
        ["Xvfb"] + where + ["-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
         "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        preexec_fn=_die_with_parent)
    os.close(write_end)
    _live.append(proc)
    number = b""
    # Xvfb writes its display number once it listens; the deadline only
    # bounds a server that never gets there.
    from .waits import patience
    deadline = time.monotonic() + patience(timeout)
    with os.fdopen(read_end, "rb", buffering=0) as pipe:
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or proc.poll() is not None:
                _end_process(proc)
                raise RuntimeError("Xvfb did not start (waited for its display number)")
            chunk = pipe.read(16)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        _end_process(proc)
        raise RuntimeError("Xvfb gave no display number")
    server = XServer(proc, ":" + number.decode().strip(), width, height)
    _servers.append(server)
    return server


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


# The imaging library's raw modes for RGB pictures of 24 and 32 bits a pixel.
_PIL_RGB_LAYOUTS = {"RGB", "BGR", "RGBX", "BGRX", "XRGB", "XBGR"}


def _byte_layout(step, msb_first, masks):
    """The channel of each byte of a pixel in memory ("R", "G", "B", or "X"
    for a byte of none), as a string, or None when a channel is not one
    whole byte."""
    names = ["X"] * step
    for name, mask in zip("RGB", masks):
        shift, bits = _mask_shift_bits(mask)
        if bits != 8 or shift % 8 or shift // 8 >= step:
            return None
        byte = shift // 8  # within the pixel's value
        names[step - 1 - byte if msb_first else byte] = name
    return "".join(names)


def decode_pixels(pixels, width, height, bpp, bytes_per_line, msb_first, masks):
    """Z-format pixel data (TrueColor, 16, 24 or 32 bits a pixel; masks is
    (red, green, blue)) as a Picture."""
    if bpp not in (16, 24, 32):
        raise ValueError("%d bits per pixel" % bpp)
    if len(pixels) < bytes_per_line * height:
        raise ValueError("pixel data cut short")
    step = bpp // 8

    # The usual case, 8 bits a channel on byte boundaries in an order that
    # the imaging library reads (BGRX on a little-endian 24-bit screen).
    layout = _byte_layout(step, msb_first, masks)
    if layout in _PIL_RGB_LAYOUTS:
        rgb = PIL.Image.frombytes("RGB", (width, height), pixels, "raw", layout,
                                   bytes_per_line, 1).tobytes()
        return Picture(width, height, rgb)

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

    def bytes_per_line(self, width):
        return (width * self.bpp + self.pad - 1) // self.pad * self.pad // 8


# MIT-SHM's requests (X11/extensions/shmproto.h) that python3-xlib lacks.
class _ShmAttach(rq.Request):
    _request = rq.Struct(rq.Card8("opcode"), rq.Opcode(1), rq.RequestLength(),
                         rq.Card32("shmseg"), rq.Card32("shmid"), rq.Bool("read_only"),
                         rq.Pad(3))


class _ShmGetImage(rq.ReplyRequest):
    _request = rq.Struct(rq.Card8("opcode"), rq.Opcode(4), rq.RequestLength(),
                         rq.Drawable("drawable"), rq.Int16("x"), rq.Int16("y"),
                         rq.Card16("width"), rq.Card16("height"), rq.Card32("plane_mask"),
                         rq.Card8("format"), rq.Pad(3), rq.Card32("shmseg"),
                         rq.Card32("offset"))
    _reply = rq.Struct(rq.ReplyCode(), rq.Card8("depth"), rq.Card16("sequence_number"),
                       rq.ReplyLength(), rq.Card32("visual"), rq.Card32("size"), rq.Pad(16))


_libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
_libc.shmget.argtypes = (ctypes.c_int, ctypes.c_size_t, ctypes.c_int)
_libc.shmat.restype = ctypes.c_void_p
_libc.shmat.argtypes = (ctypes.c_int, ctypes.c_void_p, ctypes.c_int)
_libc.shmdt.argtypes = (ctypes.c_void_p,)
_libc.shmctl.argtypes = (ctypes.c_int, ctypes.c_int, ctypes.c_void_p)
_IPC_PRIVATE, _IPC_CREAT, _IPC_RMID = 0, 0o1000, 0


class _SharedImage:
    """A System V shared memory segment that one server has attached, as
    big as its screen. The segment is marked for removal once both sides
    hold it, so it goes with the rig or the server, however they end."""

    def __init__(self, connection, opcode, segment, address, size):
        self.connection = connection
        self.opcode = opcode
        self.segment = segment
        self.address = address
        self.size = size

    @classmethod
    def attach(cls, connection, size):
        """The segment, or False when the server has no MIT-SHM or the
        segment cannot be made or attached (captures then go over the
        connection)."""
        extension = connection.query_extension("MIT-SHM")
        if extension is None:
            return False
        shmid = _libc.shmget(_IPC_PRIVATE, size, _IPC_CREAT | 0o600)
        if shmid < 0:
            return False
        address = _libc.shmat(shmid, None, 0)
        if address in (None, ctypes.c_void_p(-1).value):
            _libc.shmctl(shmid, _IPC_RMID, None)
            return False
        segment = connection.display.allocate_resource_id()
        failed = Xlib.error.CatchError()
        _ShmAttach(display=connection.display, onerror=failed, opcode=extension.major_opcode,
                   shmseg=segment, shmid=shmid, read_only=False)
        connection.sync()
        _libc.shmctl(shmid, _IPC_RMID, None)
        if failed.get_error():
            _libc.shmdt(address)
            return False
        return cls(connection, extension.major_opcode, segment, address, size)

    def get_image(self, drawable, left, top, width, height, length):
        """The ZPixmap bytes of the area, length of them."""
        _ShmGetImage(display=self.connection.display, opcode=self.opcode, drawable=drawable,
                     x=left, y=top, width=width, height=height, plane_mask=0xFFFFFFFF,
                     format=X.ZPixmap, shmseg=self.segment, offset=0)
        return ctypes.string_at(self.address, length)

    def detach(self):
        _libc.shmdt(self.address)


def capture(x, window=None):
    """The screen as shown, pixel for pixel: the whole root window, or the
    part that a window covers."""
    left, top, width, height = ((0, 0, x.width, x.height) if window is None else
                                (window.x, window.y, window.width, window.height))
    screen = x.screen()
    bytes_per_line = screen.bytes_per_line(width)
    shared = x.shared_image()
    if shared is not None and bytes_per_line * height <= shared.size:
        data = shared.get_image(screen.root, left, top, width, height, bytes_per_line * height)
    else:
        data = screen.root.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF).data
    shot = decode_pixels(data, width, height, screen.bpp, bytes_per_line,
                         screen.msb_first, screen.masks)
    x.last_capture = (time.monotonic(), shot)
    return shot
