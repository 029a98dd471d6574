"""The board's load: clients, each on a thread of its own, each sending its
share of real games played with seeds the board dealt, recording every
answer and its time. Used by the load and fault cases (small) and by the benchmark
(bench/board_load.py: 50 clients x 2,000 games)."""

import http.client
import json
import threading
import time
import urllib.parse

# The longest one answer may take before the client gives up on it.
ANSWER_SECONDS = 120


class Answer:
    def __init__(self, seed, status, body, seconds):
        self.seed, self.status, self.body, self.seconds = seed, status, body, seconds


def send_game(port, seed, data, name):
    """One submission, of a game played with a dealt seed; its answer."""
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=ANSWER_SECONDS)
    started = time.monotonic()
    try:
        query = urllib.parse.urlencode({"seed": seed, "name": name})
        conn.request("POST", "/api/games?" + query, body=data,
                     headers={"Content-Type": "application/octet-stream"})
        res = conn.getresponse()
        body = res.read()
        return Answer(seed, res.status, json.loads(body) if body else {}, time.monotonic() - started)
    finally:
        conn.close()


def run_load(port, games, clients, stop=None, on_answer=None):
    """Sends every game in games ((seed, bytes)) from clients threads, game i by
    client i % clients; returns the answers, and the connection errors
    seen (a server killed on purpose). stop, an Event, ends it early."""
    answers, errors = [], []
    lock = threading.Lock()

    def client(k):
        for i in range(k, len(games), clients):
            if stop is not None and stop.is_set():
                return
            try:
                answer = send_game(port, games[i][0], games[i][1], "client %d" % k)
            except (OSError, http.client.HTTPException, ValueError) as error:
                with lock:
                    errors.append(error)
                continue
            with lock:
                answers.append(answer)
            if on_answer:
                on_answer(answer)

    threads = [threading.Thread(target=client, args=(k,)) for k in range(clients)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return answers, errors


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))] if ordered else 0.0
