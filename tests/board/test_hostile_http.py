"""Hostile HTTP against a real board: bodies over the bound, clients that
send a byte a second, bad forms, paths that try to leave the page's folder,
a flood of seed requests from one address; and the headers every answer
carries. Each loop is bounded in count, each wait by BOUND_SECONDS."""

import base64
import hashlib
import http.client
import os
import re
import socket
import threading
import time
import urllib.parse

import pytest

from board_rig import BOUND_SECONDS, demos, pages, read, rig, start_board  # noqa: F401


def raw(port, data, source="127.0.0.1"):
    """Sends data on a fresh connection and reads the answer to its end."""
    with socket.create_connection(("127.0.0.1", port), timeout=BOUND_SECONDS, source_address=(source, 0)) as s:
        s.sendall(data)
        out = b""
        while True:
            piece = s.recv(65536)
            if not piece:
                return out
            out += piece


def status_of(answer):
    found = re.match(rb"HTTP/1\.[01] (\d{3})", answer)
    return int(found.group(1)) if found else None


def test_a_body_over_the_bound_is_refused_unread(start_board):
    board = start_board()
    seed = board.seed()
    bound = 4 << 20
    head = ("POST /api/games?seed=%d&name=x HTTP/1.1\r\nHost: b\r\nContent-Length: %d\r\n\r\n" % (seed, bound + 1))
    assert status_of(raw(board.port, head.encode())) == 413
    # sent whole, chunked: refused as it passes the bound
    chunk = b"%x\r\n" % (1 << 20) + b"\0" * (1 << 20) + b"\r\n"
    chunked = ("POST /api/games?seed=%d&name=x HTTP/1.1\r\nHost: b\r\nTransfer-Encoding: chunked\r\n\r\n" % seed)
    answer = raw(board.port, chunked.encode() + chunk * 5 + b"0\r\n\r\n")
    assert status_of(answer) in (400, 413)
    assert board.entries() == []


def slow_client(port, data, closed_after):
    """Sends data a byte a second until the server closes the connection
    (or every byte is sent); closed_after gets the seconds it took."""
    started = time.monotonic()
    with socket.create_connection(("127.0.0.1", port), timeout=BOUND_SECONDS) as s:
        try:
            for byte in data:
                s.sendall(bytes([byte]))
                readable = s.recv(65536) if _wait_readable(s, 1.0) else None
                if readable is not None:
                    break
        except OSError:
            pass
    closed_after.append(time.monotonic() - started)


def _wait_readable(s, seconds):
    import select
    return bool(select.select([s], [], [], seconds)[0])


@pytest.mark.parametrize("part", ["headers", "body"])
def test_a_client_sending_a_byte_a_second_is_cut_off(start_board, part):
    board = start_board(limits=("threads=2", "header_seconds=3", "body_seconds=3"))
    seed = board.seed()
    head = b"POST /api/games?seed=%d&name=x HTTP/1.1\r\nHost: b\r\nContent-Length: 200\r\n\r\n" % seed
    data = (head + b"\0" * 200)[: 60] if part == "headers" else head + b"\0" * 60
    times = []
    if part == "body":
        # the headers whole at once, then the body a byte a second
        with socket.create_connection(("127.0.0.1", board.port), timeout=BOUND_SECONDS) as s:
            s.sendall(head)
            started = time.monotonic()
            answer = b""
            for _ in range(60):
                try:
                    s.sendall(b"\0")
                except OSError:
                    break
                if _wait_readable(s, 1.0):
                    answer = s.recv(65536)
                    break
            times.append(time.monotonic() - started)
        assert answer == b"" or status_of(answer) in (400, 408)
    else:
        threads = [threading.Thread(target=slow_client, args=(board.port, data, times)) for _ in range(2)]
        for t in threads:
            t.start()
        # both of the server's threads are held: a plain request waits
        # for the cut, and is then answered
        status, _, _ = board.request("GET", "/api/board")
        assert status == 200
        for t in threads:
            t.join(BOUND_SECONDS)
    assert times and all(t < 30 for t in times)  # cut well before the 60 bytes were sent


def test_one_address_cannot_hold_every_thread(start_board):
    board = start_board(limits=("threads=2", "address_connections=1", "body_seconds=60"))
    # one client of 127.0.0.1 holds a thread, its body awaited (the board's
    # "100 Continue" shows that its thread has it); a second one is answered
    # 429 at once, unread; another address still finds a thread
    with socket.create_connection(("127.0.0.1", board.port), timeout=BOUND_SECONDS) as held:
        held.sendall(b"POST /api/seeds HTTP/1.1\r\nHost: b\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n")
        assert held.recv(65536).startswith(b"HTTP/1.1 100")
        try:
            answer = raw(board.port, b"GET / HTTP/1.1\r\nHost: b\r\n\r\n")
        except ConnectionResetError:
            answer = b""  # closed unread before the answer was read: refused all the same
        assert answer == b"" or status_of(answer) == 429
        answer = raw(board.port, b"GET /api/board HTTP/1.1\r\nHost: b\r\n\r\n", source="127.0.0.2")
        assert status_of(answer) == 200
        held.sendall(b"more")
        assert status_of(held.recv(65536)) == 200  # the held one is served whole


# Bad forms of the API, each with the status it gets.
BAD_FORMS = [
    ("POST", "/api/games?name=x", 400),
    ("POST", "/api/games?seed=abc&name=x", 400),
    ("POST", "/api/games?seed=-5&name=x", 400),
    ("POST", "/api/games?seed=99999999999999999999&name=x", 400),
    ("POST", "/api/games?seed=12", 400),
    ("POST", "/api/games?seed=12&name=x&name=y", 422),
    ("GET", "/api/seeds", 404),
    ("GET", "/api/games/0/demo", 404),
    ("GET", "/api/games/99/demo", 404),
    ("GET", "/api/games/abc/demo", 404),
    ("PUT", "/api/seeds", 404),
    ("DELETE", "/api/board", 404),
]


@pytest.mark.parametrize("method,path,expected", BAD_FORMS, ids=range(len(BAD_FORMS)))
def test_bad_forms_are_refused(start_board, method, path, expected):
    board = start_board()
    status, headers, body = board.request(method, path, body=b"x" if method != "GET" else None)
    assert status in (expected, 405) if method in ("PUT", "DELETE") else status == expected
    assert board.entries() == []


BAD_REQUESTS = [
    b"GARBAGE\r\n\r\n",
    b"GET\r\n\r\n",
    b"GET / HTTP/9.9\r\n\r\n",
    b"GET /" + b"a" * 10000 + b" HTTP/1.1\r\nHost: b\r\n\r\n",
    b"GET / HTTP/1.1\r\nHost: b\r\nX: " + b"y" * 10000 + b"\r\n\r\n",
    b"POST /api/seeds HTTP/1.1\r\nHost: b\r\nContent-Length: -1\r\n\r\n",
    b"POST /api/seeds HTTP/1.1\r\nHost: b\r\nContent-Length: 5\r\nContent-Length: 7\r\n\r\nabcde",
    b"\x00\xff\xfe\r\n\r\n",
]


@pytest.mark.parametrize("request_bytes", BAD_REQUESTS, ids=range(len(BAD_REQUESTS)))
def test_bad_requests_leave_the_board_serving(start_board, request_bytes):
    board = start_board()
    answer = raw(board.port, request_bytes)
    assert answer == b"" or status_of(answer) in (400, 404, 413, 414, 431, 505, 200)
    assert board.request("GET", "/api/board")[0] == 200


# Paths that try to leave the page's folder (board.sqlite and secret.txt lie
# beside it), or reach a file that is not the page's.
WAYS_OUT = [
    "/../secret.txt", "/..%2fsecret.txt", "/%2e%2e/secret.txt", "/%2E%2E%2Fsecret.txt", "/maps/../../secret.txt",
    "/maps/%2e%2e/%2e%2e/secret.txt", "/%252e%252e/secret.txt", "/..\\secret.txt", "/maps/..%5c..%5csecret.txt",
    "//etc/passwd", "/.%2e/secret.txt", "/index.html%00.png", "/maps/link.txt", "/.hidden.txt",
    "/%c0%ae%c0%ae/secret.txt", "/board.sqlite", "/../board.sqlite",
]


def test_static_files_come_from_the_pages_folder_alone(rig, tmp_path, start_board):
    pages_dir = tmp_path / "site"
    (pages_dir / "maps").mkdir(parents=True)
    for name in ("map00.txt", "map01.txt", "map02.txt"):
        (pages_dir / "maps" / name).write_bytes(read(os.path.join(rig["source"], "data", name)))
    (pages_dir / "index.html").write_text("<p>page</p>")
    (pages_dir / ".hidden.txt").write_text("hidden")
    (tmp_path / "secret.txt").write_text("secret")
    os.symlink(tmp_path / "secret.txt", pages_dir / "maps" / "link.txt")
    from board_rig import Board
    board = Board(rig, str(pages_dir), str(tmp_path))
    try:
        assert board.request("GET", "/")[2] == b"<p>page</p>"
        assert board.request("GET", "/maps/map00.txt")[0] == 200
        for path in WAYS_OUT:
            answer = raw(board.port, b"GET " + path.encode() + b" HTTP/1.1\r\nHost: b\r\n\r\n")
            assert status_of(answer) in (400, 404), path
            assert b"secret" not in answer and b"hidden" not in answer and b"root:" not in answer, path
    finally:
        board.stop()


def test_one_address_gets_its_rate_of_seeds_then_429(start_board, tmp_path):
    clock = tmp_path / "clock"  # held still: all 10,000 fall in one window however long they take
    clock.write_text("1000000\n")
    board = start_board(clock=str(clock))
    statuses = {}
    for _ in range(10000):
        answer = raw(board.port, b"POST /api/seeds HTTP/1.1\r\nHost: b\r\nContent-Length: 0\r\n\r\n")
        statuses[status_of(answer)] = statuses.get(status_of(answer), 0) + 1
    assert statuses == {200: 60, 429: 10000 - 60}
    # another address is served all the same
    answer = raw(board.port, b"POST /api/seeds HTTP/1.1\r\nHost: b\r\nContent-Length: 0\r\n\r\n", source="127.0.0.2")
    assert status_of(answer) == 200
    # the window over, the first address is served again
    clock.write_text("%d\n" % (1000000 + 60))
    assert board.request("POST", "/api/seeds", body=b"")[0] == 200


def test_every_answer_carries_the_policy(start_board, pages):
    board = start_board()
    with open(os.path.join(pages, "index.html"), "rb") as f:
        style = re.search(rb"<style>(.*?)</style>", f.read(), re.S).group(1)
    style_source = "'sha256-%s'" % base64.b64encode(hashlib.sha256(style).digest()).decode()
    for method, path in [("GET", "/"), ("GET", "/api/board"), ("GET", "/nothing.html"), ("POST", "/api/seeds"),
                         ("POST", "/api/games?seed=1&name=x")]:
        status, headers, _ = board.request(method, path, body=b"" if method == "POST" else None)
        policy = headers["Content-Security-Policy"]
        assert "default-src 'none'" in policy and "unsafe-inline" not in policy and " 'unsafe-eval'" not in policy
        assert "script-src 'self' 'wasm-unsafe-eval';" in policy
        assert style_source in policy
        assert headers["X-Content-Type-Options"] == "nosniff"
