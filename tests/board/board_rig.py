"""The board's rig: a real dotwick_board on 127.0.0.1 (a free port) with a
real SQLite file in a scratch folder, a page folder of the bundled maps,
and real games from board_make_demos. Every wait is for an event (the
server's "serving" line, a closed connection) bounded by a time that only a
broken server reaches."""

import http.client
import json
import os
import re
import shutil
import subprocess
import tempfile
import urllib.parse

import pytest

# The longest any case waits for one thing that must happen.
BOUND_SECONDS = 60


@pytest.fixture(scope="session")
def rig(pytestconfig):
    with open(pytestconfig.getoption("rig")) as f:
        return json.load(f)


@pytest.fixture(scope="session")
def pages(rig, tmp_path_factory):
    """A page folder: the bundled maps and a page with an inline style."""
    folder = tmp_path_factory.mktemp("pages")
    (folder / "maps").mkdir()
    for name in ("map00.txt", "map01.txt", "map02.txt"):
        shutil.copy(os.path.join(rig["source"], "data", name), folder / "maps" / name)
    (folder / "index.html").write_text("<!doctype html><title>t</title><style>p{}</style><p>page</p>\n")
    (folder / "board.html").write_text("<!doctype html><title>b</title><p>board</p>\n")
    return str(folder)


# The actions a game may press once (tests/board/make_demos.cpp), by code.
ACTION_QUIT, ACTION_NEXT_LEVEL, ACTION_EXTRA_LIFE = 5, 51, 52


@pytest.fixture(scope="session")
def demos(rig, tmp_path_factory):
    """Makes real games on demand: demos([(number, seed[, pace[, action]]), ...][, maps])
    -> their bytes, in order; number chooses the steering, seed the draws,
    maps the folder of the maps played (the bundled ones)."""
    folder = tmp_path_factory.mktemp("demos")

    def make(games, maps=None):
        lines = "".join(" ".join(str(v) for v in game) + "\n" for game in games)
        subprocess.run([rig["make_demos"], maps or os.path.join(rig["source"], "data"), str(folder)],
                       input=lines.encode(),
                       check=True, timeout=BOUND_SECONDS * 5)
        return [read(str(folder / f"game-{game[0]}.dwd")) for game in games]
    return make


class Board:
    """One running server and the calls a client makes."""

    def __init__(self, rig, pages, folder, limits=(), db=None, clock=None):
        self.rig = rig
        self.db = db or os.path.join(folder, "board.sqlite")
        self.clock = clock
        args = [rig["board"], "--db", self.db, "--listen", "127.0.0.1:0", "--pages", pages]
        if clock:
            args += ["--clock-file", clock]
        # a sanitized replay needs terabytes of address space for its shadow
        for limit in (("replay_memory_bytes=0",) if rig["sanitized"] else ()) + tuple(limits):
            args += ["--limit", limit]
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()  # the server's first line, or its end
        found = re.match(r"dotwick_board: serving http://127\.0\.0\.1:(\d+)/", line)
        if not found:
            self.proc.kill()
            raise AssertionError("the board did not start: " + line + self.proc.stderr.read())
        self.port = int(found.group(1))

    def request(self, method, path, body=None, headers=None):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=BOUND_SECONDS)
        try:
            conn.request(method, path, body=body, headers=headers or {})
            res = conn.getresponse()
            return res.status, dict(res.getheaders()), res.read()
        finally:
            conn.close()

    def seed(self):
        status, _, body = self.request("POST", "/api/seeds")
        assert status == 200, body
        return json.loads(body)["seed"]

    def dealt_games(self, demos, numbers, pace=100, action=None, maps=None):
        """Real games played with seeds this board dealt: [(seed, bytes)]."""
        seeds = [self.seed() for _ in numbers]
        games = [(n, s, pace) + ((action,) if action else ()) for n, s in zip(numbers, seeds)]
        return list(zip(seeds, demos(games, maps)))

    def submit(self, demo_bytes, seed, name="player", maze_set=None):
        """Sends a game; maze_set, when given, the set it names (set=)."""
        query = urllib.parse.urlencode(dict({"seed": seed, "name": name}, **({"set": maze_set} if maze_set else {})))
        status, _, body = self.request("POST", "/api/games?" + query, body=demo_bytes,
                                       headers={"Content-Type": "application/octet-stream"})
        return status, json.loads(body) if body else {}

    def lists(self):
        status, _, body = self.request("GET", "/api/board")
        assert status == 200
        return json.loads(body)

    def entries(self):
        return [entry for board_list in self.lists()["lists"] for entry in board_list["entries"]]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=BOUND_SECONDS)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


@pytest.fixture
def start_board(rig, pages, tmp_path):
    """Starts boards on a scratch folder; all are stopped after the case."""
    started = []

    def start(**kwargs):
        board = Board(rig, pages, str(tmp_path), **kwargs)
        started.append(board)
        return board
    yield start
    for board in started:
        board.stop()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def set_link(rig, maps):
    """The "maze=..." form of the three maps in the folder maps, as the worker reads them."""
    out = subprocess.run([rig["replay"], "--set-of", maps], capture_output=True, check=True,
                         timeout=BOUND_SECONDS).stdout
    return out.decode().strip()


def replay_outcome(rig, data):
    """The worker's own outcome line for data, as a list of its fields."""
    out = subprocess.run([rig["replay"]], input=data, capture_output=True, timeout=BOUND_SECONDS).stdout
    return re.search(rb"^outcome (.*)$", out, re.M).group(1).decode().split()
