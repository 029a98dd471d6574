"""Programs the rig starts: each in its own temporary working directory,
with its output in files, ended when the case ends and when the runner
itself dies."""

import atexit
import ctypes
import os
import shutil
import signal
import subprocess
import tempfile

# Every process the rig started and has not yet ended; ended at exit.
_live = []


def _die_with_parent():
    """Child side of Popen: take SIGTERM when the runner dies, even by SIGKILL."""
    try:
        ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except OSError:
        pass


def _own_group_dying_with_parent():
    """Child side of Popen: a process group of its own, so that the whole
    group (a browser and its helpers) can be ended at once, and SIGTERM
    when the runner dies."""
    os.setpgid(0, 0)
    _die_with_parent()


def _end_process(proc, grace=2.0):
    """SIGTERM, then SIGKILL after the grace time; returns the exit status."""
    if proc.poll() is None:
        try:
            proc.send_signal(signal.SIGTERM)
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        except ProcessLookupError:
            pass
    if proc in _live:
        _live.remove(proc)
    return proc.returncode


def _end_all():
    for proc in list(_live):
        _end_process(proc, grace=0.5)


atexit.register(_end_all)


def _on_sigterm(signum, frame):
    _end_all()
    raise SystemExit(128 + signum)


signal.signal(signal.SIGTERM, _on_sigterm)


class Program:
    """A program the rig started, in its own temporary working directory."""

    def __init__(self, proc, workdir, stdout_path, stderr_path, path="", x=None):
        self.path = path
        self.proc = proc
        self.workdir = workdir
        self.x = x  # the XServer it shows on, or None
        self.hold = None  # the Hold of its hold_sleep library, when preloaded
        self._stdout_path = stdout_path
        self._stderr_path = stderr_path

    @property
    def pid(self):
        return self.proc.pid

    def running(self):
        return self.proc.poll() is None

    def wait(self, timeout=10):
        """Waits for the program to end by itself; returns its exit status.
        On a timeout the screen is saved and the error says what was
        waited for."""
        from . import waits  # waits needs the captures, which need this module
        try:
            self.proc.wait(waits.patience(timeout))
        except subprocess.TimeoutExpired:
            waits.timed_out("%s to end" % os.path.basename(self.path), timeout, self.x)
        if self.proc in _live:
            _live.remove(self.proc)
        return self.proc.returncode

    def end(self):
        """Ends the program (SIGTERM, then SIGKILL), first letting it go if it
        is held; returns its exit status."""
        if self.hold:
            self.hold.end()
        return _end_process(self.proc)

    def stdout(self):
        with open(self._stdout_path, "rb") as f:
            return f.read().decode(errors="replace")

    def stderr(self):
        with open(self._stderr_path, "rb") as f:
            return f.read().decode(errors="replace")

    def cleanup(self):
        self.end()
        shutil.rmtree(self.workdir, ignore_errors=True)


def launch(path, x=None, maps=None, prefix=(), env=None, args=()):
    """Starts the program at path in a new temporary directory holding maps.

    x is the XServer to show on, or None to run with no DISPLAY at all.
    maps maps file names to their text. prefix goes before the program
    (e.g. a valgrind command line), args after it. stdout and stderr go to
    files.
    """
    workdir = tempfile.mkdtemp(prefix="dotwick-e2e-")
    for name, text in (maps or {}).items():
        with open(os.path.join(workdir, name), "w") as f:
            f.write(text)
    run_env = x.env() if x else {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    run_env.update(env or {})
    # A player's own settings and kept scores never reach a case: each
    # program has folders of its own unless the case names them.
    for name, folder in (("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data")):
        if name not in (env or {}):
            run_env[name] = os.path.join(workdir, folder)
    stdout_path = os.path.join(workdir, "stdout.txt")
    stderr_path = os.path.join(workdir, "stderr.txt")
    with open(stdout_path, "wb") as out, open(stderr_path, "wb") as err:
        proc = subprocess.Popen(list(prefix) + [os.path.abspath(path)] + list(args), cwd=workdir,
                                env=run_env,
                                stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                preexec_fn=_die_with_parent)
    _live.append(proc)
    return Program(proc, workdir, stdout_path, stderr_path, path, x)


# How AddressSanitizer, LeakSanitizer and UBSan begin a report.
_SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")


def sanitizer_report(stderr):
    """The sanitizer report in a program's stderr, from its first line on,
    or None when there is none."""
    starts = [stderr.find(mark) for mark in _SANITIZER_MARKS if mark in stderr]
    if not starts:
        return None
    begin = stderr.rfind("\n", 0, min(starts)) + 1
    return stderr[begin:begin + 4000]
