"""The board end to end in headless Chromium: the page served by a real
dotwick_board (127.0.0.1, a real SQLite file) deals each game its own seed,
games played there are sent with "Send to the board" and listed with the
replay's own score, two games of one run as well as one, a name holding markup is shown as text and makes no element,
and "Watch" plays the stored game exactly at x8 and x1. No Content-Security-Policy
violation is reported on either page."""

import json
import os
import re
import subprocess
import sys
import tempfile
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))
sys.path.insert(0, HERE)

import rig  # noqa: E402
import web_rig  # noqa: E402
from test_demo import play_level4, record_level4  # noqa: E402

BOARD_FILES = ("board.html", "board.js")  # the page's board client is in every site
# Every policy violation the page meets, kept on the window.
_WATCH_POLICY = """window.policyViolations = [];
document.addEventListener('securitypolicyviolation',
  e => window.policyViolations.push(e.violatedDirective + ' ' + e.blockedURI));"""
# A name the board keeps, that would make elements if it were markup.
MARKUP_NAME = '<b id=x>"Ada\'</b>&'


def linux_build():
    return os.path.dirname(os.path.dirname(os.path.dirname(rig.config["image_dump"])))


class BoardServer:
    """dotwick_board on a free port of 127.0.0.1, serving root."""

    def __init__(self, root, db):
        program = os.path.join(linux_build(), "dotwick_board")
        if not os.path.isfile(program):
            raise RuntimeError("no dotwick_board in the Linux build %s: build the normal tree" % linux_build())
        self.proc = subprocess.Popen([program, "--pages", root, "--db", db, "--listen", "127.0.0.1:0"],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        found = re.match(r"dotwick_board: serving http://127\.0\.0\.1:(\d+)/", line)
        if not found:
            self.proc.kill()
            raise AssertionError("the board did not start: " + line + self.proc.stderr.read())
        self.port = int(found.group(1))

    def url(self, path=""):
        return "http://127.0.0.1:%d/%s" % (self.port, path)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(30)


class Board(web_rig.WebCase):
    def setUp(self):
        super().setUp()
        for name in BOARD_FILES:
            with open(os.path.join(web_rig.config["web"], name), "rb") as f:
                self.site.write(name, f.read())
        self.db_dir = tempfile.mkdtemp(prefix="dotwick-board-db-")
        self.board = BoardServer(self.site.root, os.path.join(self.db_dir, "board.sqlite"))
        self.addCleanup(self.board.stop)
        self.server = self.board  # the case's page is the board's
        self.page.call("Page.enable")
        self.page.call("Page.addScriptToEvaluateOnNewDocument", source=_WATCH_POLICY)

    def said(self):
        return self.page.evaluate("document.getElementById('board-said').textContent")

    def send(self, name):
        self.page.evaluate("document.getElementById('board-name').value = %s" % json.dumps(name))
        self.page.evaluate("document.getElementById('board-said').textContent = ''")
        self.page.click("#board-send")
        return self.page.wait(lambda: (lambda t: t if t and t != "Sending..." else None)(self.said()),
                              "the board's answer", 60)

    def test_a_game_played_on_the_board_is_listed_and_watched_exactly(self):
        record_level4(self, lambda page: page.evaluate("!document.getElementById('board-row').hidden"))
        self.assertEqual(self.page.evaluate("policyViolations"), [])
        # a name with a control character is refused, and the game can still be sent
        self.assertEqual(self.send("bell\u0007"), "Refused: a name is 1 to 20 printable characters")
        answer = self.send(MARKUP_NAME)
        score = int(re.fullmatch(r"On the board with (\d+) points\.", answer).group(1))
        with urllib.request.urlopen(self.board.url("api/board"), timeout=30) as r:
            [entry] = json.load(r)["lists"][0]["entries"]
        with urllib.request.urlopen(self.board.url("api/games/%d/demo" % entry["id"]), timeout=30) as r:
            data = r.read()
        replay = subprocess.run([os.path.join(linux_build(), "dotwick_board_replay")], input=data,
                                capture_output=True, timeout=60).stdout.decode()
        self.assertEqual(score, int(re.search(r"^outcome \d+ \d+ (\d+) ", replay, re.M).group(1)))

        self.page.navigate(self.board.url("board.html"))
        self.page.wait(lambda: self.page.evaluate("document.body && document.body.dataset.state") == "shown", "the board page", 30)
        row = self.page.evaluate("""[...document.querySelectorAll('#lists tbody tr')].map(r =>
            [...r.cells].slice(0, 6).map(c => c.textContent))""")
        self.assertEqual(len(row), 1)
        self.assertEqual(row[0][:4], ["1", MARKUP_NAME, str(score), "4"])
        self.assertEqual(row[0][5], "full")
        self.assertEqual(self.page.evaluate("document.querySelectorAll('#lists b, #x, #lists script').length"), 0)
        self.assertEqual(self.page.evaluate("policyViolations"), [])

        for speed in ("8", "1"):
            self.watch(speed)

    def test_two_games_of_one_run_are_each_dealt_a_seed_sent_and_accepted(self):
        offered = lambda page: page.evaluate(
            "!document.getElementById('board-row').hidden && !document.getElementById('board-send').disabled")
        record_level4(self, offered)
        answers = [self.send("first")]
        # the same run: back to the attract screen, then the second game
        self.page.wait_picture(lambda shot: not rig.shows_maze(shot), "the attract screen", 60)
        self.page.click_canvas()  # the keys back from the send button
        play_level4(self.page, lambda page: offered(page) and self.said() == "")
        answers.append(self.send("second"))
        scores = [int(re.fullmatch(r"On the board with (\d+) points\.", a).group(1)) for a in answers]
        with urllib.request.urlopen(self.board.url("api/board"), timeout=30) as r:
            [listed] = json.load(r)["lists"]
        entries = {e["name"]: e for e in listed["entries"]}
        self.assertEqual(sorted(entries), ["first", "second"])
        seeds = set()
        for name, score in zip(("first", "second"), scores):
            with urllib.request.urlopen(self.board.url("api/games/%d/demo" % entries[name]["id"]), timeout=30) as r:
                data = r.read()
            fields = subprocess.run([os.path.join(linux_build(), "dotwick_board_replay")], input=data,
                                    capture_output=True, timeout=60).stdout.decode()
            outcome = re.search(r"^outcome (.*)$", fields, re.M).group(1).split()
            self.assertEqual((entries[name]["score"], int(outcome[2])), (score, score))
            self.assertEqual(outcome[7], "1")  # dealt draws
            seeds.add(outcome[8])
        self.assertEqual(len(seeds), 2)  # a seed of its own for each game
        # the played set's board is the one the row links to
        self.assertEqual(self.page.evaluate("document.querySelector('#board-row a').getAttribute('href')"),
                         "board.html?maze=" + listed["maze"])
        self.assertEqual(self.page.evaluate("policyViolations"), [])

    def test_the_editors_shared_set_links_to_that_sets_board(self):
        self.page.navigate(self.board.url("editor.html"))
        self.page.wait(lambda: self.page.evaluate("document.body && document.body.dataset.state") == "ready",
                       "the editor", 60)
        self.page.click("#share")
        href = self.page.wait(lambda: self.page.evaluate(
            "(a => a.hidden ? null : a.getAttribute('href'))(document.getElementById('share-board'))"),
            "the set's board link", 30)
        with urllib.request.urlopen(self.board.url("api/board"), timeout=30) as r:
            bundled = json.load(r)["bundled"]
        self.assertEqual(href, "board.html?maze=" + bundled)  # the name the board gives its own set
        self.assertEqual(self.page.evaluate("policyViolations"), [])

    def watch(self, speed):
        """Watches the listed game at speed, from the board page's link."""
        self.page.navigate(self.board.url("board.html"))
        self.page.wait(lambda: self.page.evaluate("document.body && document.body.dataset.state") == "shown", "the board page", 30)
        self.page.evaluate("document.getElementById('speed').value = '%s'; "
                           "document.getElementById('speed').dispatchEvent(new Event('change'))" % speed)
        href = self.page.evaluate("document.querySelector('a.watch').href")
        self.assertTrue(href.endswith("&speed=" + speed), href)
        self.page.navigate(href)
        # the page's own speed, which paces the playback, is the one asked for
        self.page.wait(lambda: self.page.evaluate("(document.getElementById('demo-speed') || {}).value") == speed,
                       "the page's speed at x" + speed, 30)
        line = self.page.wait(lambda: next((l for l in self.page.console_lines()
                                             if l.startswith("Demo watch.dwd: ")), None), "the watched game's line", 120)
        self.assertTrue(line.endswith(", played exactly"), line)
        self.assertEqual(self.page.evaluate("policyViolations"), [])
