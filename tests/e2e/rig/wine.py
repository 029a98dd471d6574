"""Wine prefixes for the Windows cases: each group of cases runs in a
prefix of its own (its own wineserver), copied from a template prefix that
is made once (wineboot takes some 20 s; a copy well under one).

    python3 -B -m rig.wine PREFIX      # (from tests/e2e) makes a template prefix
"""

import os
import re
import shutil
import subprocess
import sys

WINE64 = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"


def ready(prefix):
    """True when the prefix exists and draws Direct3D through GDI."""
    try:
        with open(os.path.join(prefix, "user.reg"), encoding="utf-8", errors="replace") as f:
            reg = f.read()
    except OSError:
        return False
    return re.search(r'\[Software\\\\Wine\\\\Direct3D\][^\[]*"renderer"="gdi"', reg) is not None


def server_pid(prefix=None):
    """The wineserver of the prefix (of WINEPREFIX unless named), or None."""
    want = ("WINEPREFIX=" + (prefix or os.environ.get("WINEPREFIX", ""))).encode()
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if b"wineserver" not in os.path.basename(f.read().split(b"\0")[0]):
                    continue
            with open("/proc/%s/environ" % pid, "rb") as f:
                if want in f.read().split(b"\0"):
                    return int(pid)
        except OSError:
            continue
    return None


def _env(prefix):
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all")
    return env


def _wine(prefix, *args, timeout=120):
    subprocess.run([WINE64] + list(args), check=True, timeout=timeout, env=_env(prefix),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make(prefix):
    """Makes a new prefix that draws Direct3D through GDI."""
    shutil.rmtree(prefix, ignore_errors=True)
    os.makedirs(os.path.dirname(prefix), exist_ok=True)
    _wine(prefix, "wineboot", "-i")
    _wine(prefix, "reg", "add", r"HKCU\Software\Wine\Direct3D", "/v", "renderer",
          "/t", "REG_SZ", "/d", "gdi", "/f")
    subprocess.run([WINESERVER, "-w"], check=True, timeout=60, env=_env(prefix))  # registry written out
    if not ready(prefix):
        raise RuntimeError("the Wine prefix %s was not set up" % prefix)


# The program files that wineboot puts in a prefix (some 700 MB of them):
# Wine only ever reads them, so the copies of a template share them by hard
# links. Everything else (the registry, the .ini files Wine rewrites in
# place) is copied.
_SHARED = (".dll", ".exe", ".drv", ".sys", ".ocx", ".acm", ".cpl", ".tlb", ".nls")


def _copy_or_link(source, target):
    if source.lower().endswith(_SHARED):
        try:
            os.link(source, target)
            return target
        except OSError:  # another file system: copy
            pass
    return shutil.copy2(source, target)


def provide(prefix, template=""):
    """Makes sure prefix is ready: kept from an earlier run, copied from a
    ready template, or made anew."""
    if ready(prefix):
        return
    shutil.rmtree(prefix, ignore_errors=True)
    if template and ready(template):
        # the links in dosdevices/ are relative (c: is ../drive_c) but z: is /
        shutil.copytree(template, prefix, symlinks=True, copy_function=_copy_or_link)
        if ready(prefix):
            return
    make(prefix)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: python3 -m rig.wine PREFIX")
    target = os.path.abspath(sys.argv[1])
    if not ready(target):
        make(target)
    print("Wine prefix ready: %s" % target)
