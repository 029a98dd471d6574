"""The web rig: the built page served on 127.0.0.1, in Debian's headless
Chromium driven over the DevTools protocol (python3-websocket).

    site = Site(build_web)                 # a copy of the page, the module, maps/
    server = Server(site.root)             # http.server on a free port
    browser = Browser()                    # headless Chromium, a fresh profile
    page = browser.page()                  # the one tab
    page.open(server.url("index.html"))    # waits for the page to start or fail
    page.pick_maps({"map00.txt": text, ...})   # the page's own file picker
    page.click_canvas()                    # a real click: the game gets the keys
    page.key_down("Left") / key_up / press / held(...)   # real key events
    shot = page.capture()                  # the canvas's pixels, a rig.Picture
    page.wait_picture(test, "what")        # polls captures; on timeout saves the last
    page.wait_held_picture(test, "what")   # a picture shown once: the program held at
                                           # each long sleep until one passes
    page.console_lines(), page.state(), page.status()

Every wait fails at once, with the page's own words, when the page says
that the game failed; a wait that times out writes its last capture to the
output folder and names what it waited for. WebCase is a unittest case with
its own server and browser, both stopped however the case ends.
"""

import base64
import functools
import http.server
import itertools
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request
import zlib

try:
    import websocket
except ImportError as missing:
    raise ImportError("the web rig needs python3-websocket for /usr/bin/python3 "
                      "(bash tools/deps.sh web installs it)") from missing

import rig
from rig import Picture  # noqa: F401  web_rig.Picture, as case files name it

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))), "tools"))
import web_serve  # noqa: E402  the server of tools/web.sh serve

config = {
    "web": os.environ.get("DOTWICK_WEB_BUILD", ""),  # the build-web folder
    "chromium": os.environ.get("DOTWICK_CHROMIUM", "/usr/bin/chromium"),
}

WIDTH, HEIGHT = 600, 400
# Every wait's time limit is stretched by this much, as the X rig's are: a
# limit is what a failure costs, never what a pass needs (a checked module
# in a tab just brought to the front, on two loaded cores, took longer than
# 20 s to start a game).
PATIENCE = 3.0
SITE_FILES = ("index.html", "page.js", "dotwick.js", "dotwick.wasm")
# The rest of the page: touch, keeping, demos, the board's client, the
# manifest and its icons, the service worker, the editor and maze links.
PAGE_FILES = ("touch.js", "keep.js", "demo.js", "board_client.js", "manifest.webmanifest", "sw.js",
              "editor.html", "editor.js", "maze_link.js")

# rig's key names (X keysyms), as a browser reports them: key, code and the
# Windows virtual key code that Chromium's key events carry.
KEYS = {
    "Left": ("ArrowLeft", "ArrowLeft", 37), "Up": ("ArrowUp", "ArrowUp", 38),
    "Right": ("ArrowRight", "ArrowRight", 39), "Down": ("ArrowDown", "ArrowDown", 40),
    "a": ("a", "KeyA", 65), "w": ("w", "KeyW", 87), "s": ("s", "KeyS", 83),
    "d": ("d", "KeyD", 68), "o": ("o", "KeyO", 79), "p": ("p", "KeyP", 80),
    "x": ("x", "KeyX", 88), "q": ("q", "KeyQ", 81), "z": ("z", "KeyZ", 90),
    "Escape": ("Escape", "Escape", 27), "Return": ("Enter", "Enter", 13),
    "Tab": ("Tab", "Tab", 9),
    "F5": ("F5", "F5", 116), "F6": ("F6", "F6", 117), "F12": ("F12", "F12", 123),
}


def map_files():
    """The map files the game reads, as the build put the shipped ones beside the page."""
    names = sorted(os.listdir(os.path.join(config["web"], "maps")))
    if not names:
        raise RuntimeError("no maps in %s/maps: build the web tree" % config["web"])
    return tuple(names)



# Child side of Popen: its own process group, and SIGTERM when the runner dies.
_die_with_parent = rig.process._own_group_dying_with_parent


# ---------------------------------------------------------------- serving

class Site:
    """A folder of its own holding a copy of the built page, so that a case
    may add or take away files (a maps folder, a missing module). checked:
    with the module built with Emscripten's assertions (checked/), where a
    wrong unwind of a sleep fails loudly."""

    def __init__(self, build=None, checked=False):
        build = build or config["web"]
        self.root = tempfile.mkdtemp(prefix="dotwick-web-")
        for name in SITE_FILES:
            path = os.path.join(build, name)
            if not os.path.isfile(path):
                shutil.rmtree(self.root, ignore_errors=True)
                raise RuntimeError("no %s in the web build %r: run bash tools/web.sh" % (name, build))
            shutil.copy(path, self.root)
        for name in PAGE_FILES:
            shutil.copy(os.path.join(build, name), self.root)
        for folder in ("maps", "icons"):
            shutil.copytree(os.path.join(build, folder), os.path.join(self.root, folder))
        if checked:
            for name in ("dotwick.js", "dotwick.wasm"):
                shutil.copy(os.path.join(build, "checked", name), self.root)

    def write(self, relative, data):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data.encode() if isinstance(data, str) else data)

    def remove(self, relative):
        os.remove(os.path.join(self.root, relative))

    def cleanup(self):
        shutil.rmtree(self.root, ignore_errors=True)


class _QuietHandler(web_serve.Handler):
    """The page's server as tools/web.sh serve runs it (no-cache, gzip), quiet."""

    def log_message(self, *args):
        pass


class Server:
    """http.server on 127.0.0.1, on a port the system picks, in a thread,
    serving root with handler (a _QuietHandler class). bytes_sent() counts
    every byte sent, headers too."""

    def __init__(self, root, handler=None):
        handler = functools.partial(handler or _QuietHandler, directory=root)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        web_serve.count_bytes(self.httpd)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path=""):
        return "http://127.0.0.1:%d/%s" % (self.port, path)

    def bytes_sent(self):
        with self.httpd.count_lock:
            return self.httpd.bytes_sent

    def requests(self):
        """(path, bytes sent) of every request answered so far."""
        with self.httpd.count_lock:
            return list(self.httpd.requests)

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


# ---------------------------------------------------------------- the browser

class Browser:
    """Headless Chromium with a fresh profile and a DevTools port of its own."""

    def __init__(self, width=1000, height=900, timeout=30):
        self.profile = tempfile.mkdtemp(prefix="dotwick-chromium-")
        args = [config["chromium"], "--headless=new", "--disable-gpu", "--disable-quic",
                "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + self.profile, "--remote-debugging-port=0",
                "--window-size=%d,%d" % (width, height), "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=self.log, preexec_fn=_die_with_parent)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        self.port = int(rig.wait_for(lambda: self._read_port(port_file), timeout, step=0.05,
                                     what="Chromium's DevToolsActivePort file"))

    def _read_port(self, path):
        if self.proc.poll() is not None:
            raise RuntimeError("Chromium ended at once (status %d)" % self.proc.returncode)
        try:
            with open(path) as f:
                first = f.readline().strip()
        except OSError:
            return None
        return first if first.isdigit() else None

    def page(self, timeout=30):
        """The browser's tab, over its own DevTools connection."""
        def find():
            with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port, timeout=10) as r:
                targets = json.load(r)
            return next((t for t in targets if t.get("type") == "page"), None)
        target = rig.wait_for(find, 30, step=0.1, what="Chromium's tab")
        # The library's own UTF-8 check of each message is pure Python: it
        # took some 300 ms on a capture's 1.3 MB.
        return Page(websocket.create_connection(target["webSocketDebuggerUrl"], timeout=60,
                                                suppress_origin=True,
                                                skip_utf8_validation=True))

    def new_page(self):
        """Another tab, opened on about:blank, over its own DevTools connection."""
        request = urllib.request.Request("http://127.0.0.1:%d/json/new?about:blank" % self.port,
                                         method="PUT")
        with urllib.request.urlopen(request, timeout=10) as r:
            target = json.load(r)
        return Page(websocket.create_connection(target["webSocketDebuggerUrl"], timeout=60,
                                                suppress_origin=True,
                                                skip_utf8_validation=True))

    def stop(self):
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGTERM)
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
            except ProcessLookupError:
                pass
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


class PageFailed(AssertionError):
    """The page said that the game failed."""


# The canvas as zlib-compressed RGBA bytes in base64, read with getImageData
# and packed by the browser's own CompressionStream: sent as they are, the
# 960,000 bytes took some 60 ms a capture through the DevTools socket. The
# pack is most of a capture's cost, and most captures of a wait find the
# picture that the one before found: the canvas keeps the words of the last
# picture sent, with the token that the rig gave it, and answers null when
# the rig still holds that token and the pixels are the same, word for word.
# The function is made once a document (window.dotwickCapture), so that its
# loop is compiled once rather than interpreted at every capture.
_CAPTURE_FUNCTION = """async (id, held, token) => {
  const c = document.getElementById(id);
  const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  const words = new Uint32Array(d.buffer);
  const sent = c.dotwickSent;
  if (sent && sent.token === held && sent.width === c.width &&
      sent.words.length === words.length) {
    let i = 0;
    while (i < words.length && words[i] === sent.words[i]) ++i;
    if (i === words.length) return null;
  }
  c.dotwickSent = {token, width: c.width, words};
  const packed = new Uint8Array(await new Response(
    new Blob([d]).stream().pipeThrough(new CompressionStream("deflate"))).arrayBuffer());
  const parts = [];
  for (let i = 0; i < packed.length; i += 0x8000)
    parts.push(String.fromCharCode.apply(null, packed.subarray(i, i + 0x8000)));
  return [c.width, c.height, btoa(parts.join(""))];
}"""
_CAPTURE = ("(window.dotwickCapture || (window.dotwickCapture = " + _CAPTURE_FUNCTION + "))"
            "(%(canvas)s, %(held)s, %(token)s)")


# The page's hold, installed before the page's own scripts when a case asks
# for it: the program's sleeps longer than a frame are timeouts of the page
# (emscripten_sleep), each begun after the sleep's picture is on the canvas;
# one that begins while a hold is asked for and not yet reached is held
# until the rig releases it, so a picture shown once stays while the rig
# looks. %d: the holds asked for from the start.
_HOLD = """(() => {
  const realSetTimeout = window.setTimeout.bind(window);
  const hold = window.dotwickHold = {asked: %d, reached: 0, released: 0, resume: null};
  hold.holding = () => hold.reached > hold.released;
  hold.release = () => {
    hold.released = hold.reached;
    const resume = hold.resume;
    hold.resume = null;
    if (resume) resume();
  };
  window.setTimeout = function (callback, delay, ...rest) {
    if (delay >= 100 && hold.asked > hold.reached) {
      hold.reached += 1;
      hold.resume = () => realSetTimeout(callback, delay, ...rest);
      return 0;
    }
    return realSetTimeout(callback, delay, ...rest);
  };
})()"""


class Page:
    """One tab, driven over the DevTools protocol."""

    def __init__(self, socket):
        self.socket = socket
        self.next_id = 0
        self.last_capture = None
        # the last picture of each canvas (by id), and the token it was sent
        # with: its canvas answers a capture of the same pixels with null
        self.sent = {}
        self.down = []  # the keys the rig holds down (key_down, not yet key_up)
        self.tokens = itertools.count()
        self.nonce = "%d-%d" % (os.getpid(), id(self))
        self.events = None  # a list to keep the events in, None to pass them over

    def call(self, method, **params):
        """Sends one command and returns its result; events are kept in
        self.events when it is a list, else passed over."""
        self.next_id += 1
        ident = self.next_id
        self.socket.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            reply = json.loads(self.socket.recv())
            if reply.get("id") != ident:
                if "method" in reply and self.events is not None:
                    self.events.append(reply)
                continue
            if "error" in reply:
                raise RuntimeError("%s: %s" % (method, reply["error"]))
            return reply["result"]

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("the page threw: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def close(self):
        self.socket.close()

    # ------------------------------------------------------------ reading

    def state(self):
        """loading, running, ended or failed, as the page says on its body."""
        return self.evaluate("document.body ? document.body.dataset.state : ''")

    def status(self):
        return self.evaluate("document.getElementById('status').textContent")

    def console_lines(self):
        """The lines of the console panel under the canvas."""
        text = self.evaluate("document.getElementById('console').textContent")
        return text.splitlines()

    def error_lines(self):
        """The panel's lines that came from the program's standard error."""
        return self.evaluate("Array.from(document.querySelectorAll('#console .error'))"
                             ".map(e => e.textContent.replace(/\\n$/, ''))")

    def check_alive(self):
        """Fails at once when the page says that the game failed."""
        if self.state() == "failed":
            raise PageFailed("the page says: %s | console: %s"
                             % (self.status(), " / ".join(self.console_lines()[-5:])))

    def capture(self, canvas="screen"):
        """The pixels of the canvas of that id (the game's, #screen, unless named)."""
        token, picture = self.sent.get(canvas, (None, None))
        fresh = "%s-%d" % (self.nonce, next(self.tokens))
        answer = self.evaluate(_CAPTURE % {"canvas": json.dumps(canvas), "held": json.dumps(token),
                                           "token": json.dumps(fresh)})
        if answer is not None:
            width, height, data = answer
            picture = rig.picture_of_rgba(width, height, zlib.decompress(base64.b64decode(data)))
            self.sent[canvas] = (fresh, picture)
        self.last_capture = picture
        return picture

    # ------------------------------------------------------------ waiting

    def wait(self, test, what, timeout=20, step=0.02):
        """Polls test() until it gives a true value, which is returned. Fails
        at once when the page reports a failure."""
        timeout *= PATIENCE
        deadline = time.monotonic() + timeout
        while True:
            self.check_alive()
            self.repeat_held_keys()
            value = test()
            if value:
                return value
            if time.monotonic() > deadline:
                saved = (rig.save_failure("web_wait", self.last_capture)
                         if self.last_capture is not None else "no capture")
                raise TimeoutError("timed out after %g s waiting for %s (last capture: %s; "
                                   "page status: %r; %s)" % (timeout, what, saved, self.status(),
                                                             self.focus_and_keys()))
            time.sleep(step)

    def wait_picture(self, test, what, timeout=20, step=0.05):
        """Waits for a capture of the canvas that passes test; returns it.
        A capture costs the browser a read and a deflate of the whole
        canvas, so one is taken every step seconds: every picture a case
        waits for this way holds far longer (a level start 1.5 s)."""
        return self.wait(lambda: (lambda shot: shot if test(shot) else None)(self.capture()),
                         what, timeout, step)

    def arm_hold(self):
        """Asks for a hold at the program's next sleep longer than a frame
        (or its current one, when it is held now); needs a page opened with
        hold (open)."""
        self.evaluate("(h => { h.asked = Math.max(h.asked, h.reached + (h.holding() ? 0 : 1)); })"
                      "(dotwickHold)")

    def release_hold(self):
        """Lets the held program go on."""
        self.evaluate("dotwickHold.release()")

    def wait_held_picture(self, test, what, timeout=20, keep=False):
        """Arms a hold and looks at the canvas at each long sleep the program
        is held in, releasing it, until a capture passes test; returns that
        capture, the program released (still held with keep, for
        release_hold to let go). A picture shown once and briefly (the
        attract screen's opening, a level start) is so never missed."""
        deadline = time.monotonic() + timeout * PATIENCE
        while True:
            self.arm_hold()
            self.wait(lambda: self.evaluate("dotwickHold.holding()"),
                      "%s (the program held at a long sleep)" % what,
                      max(0.0, deadline - time.monotonic()) / PATIENCE)
            shot = self.capture()
            if test(shot):
                if not keep:
                    self.release_hold()
                return shot
            self.evaluate("dotwickHold.asked = dotwickHold.reached + 1")
            self.release_hold()
            if time.monotonic() > deadline:
                self.wait(lambda: False, what, 0)  # saves the last capture and says so

    def wait_line(self, line, timeout=20):
        """Waits for that line in the console panel; returns every line."""
        return self.wait(lambda: (lambda lines: lines if line in lines else None)(
            self.console_lines()), "the console line %r" % line, timeout)

    # ------------------------------------------------------------ acting

    def navigate(self, url):
        """Starts loading a page; does not wait."""
        self.call("Page.navigate", url=url)

    def open(self, url, timeout=30, hold_first=False):
        """Loads the page, with the hold (wait_held_picture) installed, and
        waits until it runs the game (or has ended it); fails at once when it
        says that the game failed. hold_first holds the program's first long
        sleep (the attract screen's opening) from the start."""
        self.call("Page.enable")  # without it, no script is added to the document
        script = self.call("Page.addScriptToEvaluateOnNewDocument",
                           source=_HOLD % (1 if hold_first else 0))["identifier"]
        try:
            self.navigate(url)
            self.wait(lambda: self.state() in ("running", "ended", "failed") and
                      self.evaluate("document.readyState") == "complete",
                      "the page at %s to load" % url, timeout)
        finally:
            self.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script)

    def key_event(self, kind, name, repeat=False):
        key, code, vk = KEYS[name]
        self.call("Input.dispatchKeyEvent", type=kind, key=key, code=code,
                  windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk, autoRepeat=repeat)

    def key_down(self, *names):
        for name in names:
            self.key_event("rawKeyDown", name)
            self.down.append(name)

    def key_up(self, *names):
        for name in names:
            self.key_event("keyUp", name)
            if name in self.down:
                self.down.remove(name)

    def repeat_held_keys(self):
        """Sends again, as a keyboard's repeat would, each key the rig holds
        that the page no longer counts as held while its canvas has the
        focus: the page lets every key go when the canvas loses the focus,
        and a focus change that reached a tab late (on a loaded machine,
        after the tab was brought to the front) let a held key go for good."""
        if not self.down:
            return
        codes = [KEYS[name][1] for name in self.down]
        lost = self.evaluate("(codes => typeof keyboardHeld === 'undefined' ||"
                             " document.activeElement !== document.getElementById('screen') ? [] :"
                             " codes.filter(c => !keyboardHeld.has(c)))(%s)" % json.dumps(codes))
        for name in self.down:
            if KEYS[name][1] in lost:
                self.key_event("rawKeyDown", name, repeat=True)

    def focus_and_keys(self):
        """What a failed wait reports of the page's focus and keys."""
        return self.evaluate("JSON.stringify({hidden: document.hidden, focus: document.hasFocus(),"
                             " active: document.activeElement && document.activeElement.id,"
                             " held: typeof keyboardHeld === 'undefined' ? null : [...keyboardHeld],"
                             " hold: typeof dotwickHold === 'undefined' ? null :"
                             " [dotwickHold.asked, dotwickHold.reached, dotwickHold.released]})")

    def press(self, name, hold=0.2):
        """Holds a key for hold seconds (at least 0.15, so a poll sees it)."""
        self.key_down(name)
        try:
            time.sleep(max(hold, 0.15))
        finally:
            self.key_up(name)

    def held(self, *names):
        return _Held(self, names)

    def click(self, selector):
        """A real mouse click in the middle of the element."""
        box = self.evaluate("(() => { const r = document.querySelector(%s)"
                            ".getBoundingClientRect(); return [r.x + r.width / 2,"
                            " r.y + r.height / 2]; })()" % json.dumps(selector))
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1],
                      button="left", clickCount=1)

    def click_canvas(self):
        """Clicks the canvas and waits for the page to say that the game has the keys."""
        self.click("#screen")
        self.wait(lambda: self.evaluate("document.activeElement.id") == "screen"
                  and "has the keys" in self.status(), "the canvas to take the focus")

    def set_files(self, selector, paths):
        """Chooses files in a file input, as the player does in its dialog."""
        root = self.call("DOM.getDocument")["root"]["nodeId"]
        node = self.call("DOM.querySelector", nodeId=root, selector=selector)["nodeId"]
        self.call("DOM.setFileInputFiles", nodeId=node, files=list(paths))

    def pick_maps(self, maps, folder):
        """Writes maps (file name -> text) into folder and picks them with
        the page's map input; waits for the page to name them."""
        paths = []
        for name in sorted(maps):
            path = os.path.join(folder, name)
            with open(path, "w") as f:
                f.write(maps[name])
            paths.append(path)
        self.set_files("#maps", paths)
        names = ", ".join(sorted(maps))
        self.wait(lambda: ("Playing your maps: " + names) in self.evaluate(
            "document.getElementById('maps-used').textContent"), "the page to take the maps")

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))


class _Held:
    def __init__(self, page, names):
        self.page = page
        self.names = names

    def __enter__(self):
        self.page.key_down(*self.names)
        return self

    def __exit__(self, *exc):
        self.page.key_up(*self.names)
        return False


# ---------------------------------------------------------------- cases

class WebCase(unittest.TestCase):
    """A case with its own copy of the page, server and browser."""

    window = (1000, 900)  # the browser window's size
    checked = False  # the module with Emscripten's assertions (Site)

    def setUp(self):
        self.site = Site(checked=self.checked)
        self.addCleanup(self.site.cleanup)
        self.server = Server(self.site.root)
        self.addCleanup(self.server.stop)
        self.browser = Browser(*self.window)
        self.addCleanup(self.browser.stop)
        self.page = self.browser.page()
        self.addCleanup(self.page.close)
        self.scratch = tempfile.mkdtemp(prefix="dotwick-web-maps-")
        self.addCleanup(shutil.rmtree, self.scratch, True)

    def open(self, query="", hold_first=False):
        self.page.open(self.server.url("index.html" + query), hold_first=hold_first)
        self.page.check_alive()

    def start(self, maps=None, hold_first=False):
        """Opens the page, picks the maps (file name -> text) when given, and
        clicks the canvas. Returns the page. hold_first: the program is held
        at the attract screen's opening until a wait_held_picture (or
        level_start) has looked."""
        self.open(hold_first=hold_first)
        if maps:
            self.page.pick_maps(maps, self.scratch)
        self.page.click_canvas()
        return self.page

    def level_start(self, key="Left", timeout=20, arm_next=False):
        """Holds key on the attract screen until a maze shows; returns that
        picture, the level start's, which is shown once: the program is held
        while the rig looks and the key is let go. arm_next asks for a hold
        at the next long sleep too (wait_held_picture then finds it)."""
        with self.page.held(key):
            shot = self.page.wait_held_picture(rig.shows_maze,
                                               "a level start after holding " + key, timeout,
                                               keep=True)
        if arm_next:
            self.page.evaluate("dotwickHold.asked = dotwickHold.reached + 1")
        self.page.release_hold()
        return shot
