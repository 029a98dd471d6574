"""Builds two clones of the source tree, at paths of different lengths, by
the commands a person runs (the README's), with nothing set by hand (no
SOURCE_DATE_EPOCH), each in another time zone (TZ: Tokyo's, nine hours
east, and one three and a half hours west), and compares what they give
byte for byte:

  linux    the installed tree (cmake -S . -B build, build, install to a
           prefix of each clone's own)
  web      the page's files (what tools/web.sh configures and builds)
  windows  both programs and the players' zip (the windows preset over the
           static Allegro given, which both clones share)

Each clone is the source's last commit with the source's uncommitted files
copied over it, so that what is tested is the tree as it stands.

  two_builds.py --source DIR --work DIR --tree linux|web|windows [--allegro PREFIX]

Ends with status 0 when every file is the same, 1 with the differences
named otherwise."""

import argparse
import filecmp
import os
import shutil
import subprocess
import sys

JOBS = "4"


def run(command, cwd, env, log):
    """Runs command in cwd; its output goes to log; a failure ends the script."""
    with open(log, "a") as out:
        out.write("$ %s  (in %s)\n" % (" ".join(command), cwd))
        out.flush()
        done = subprocess.run(command, cwd=cwd, env=env, stdout=out, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        with open(log) as f:
            sys.stderr.write(f.read()[-4000:])
        sys.exit("%s failed with status %d in %s (log: %s)"
                 % (command[0], done.returncode, cwd, log))


def git(source, *args):
    return subprocess.run(["git", "-C", source] + list(args), check=True,
                          capture_output=True, text=True).stdout


def clone(source, path):
    """A clone of source's last commit, then source's tree as it stands:
    changed and new files copied over, removed ones removed."""
    head = git(source, "rev-parse", "HEAD").strip()
    subprocess.run(["git", "clone", "-q", "--shared", "--no-checkout", source, path], check=True)
    subprocess.run(["git", "-C", path, "checkout", "-q", "--detach", head], check=True)
    present = set(git(source, "ls-files", "-z", "--cached", "--others",
                      "--exclude-standard").split("\0")) - {""}
    for name in git(source, "ls-files", "-z").split("\0"):
        if name and not os.path.lexists(os.path.join(source, name)):
            os.remove(os.path.join(path, name))
    for name in sorted(present):
        here = os.path.join(source, name)
        if not os.path.lexists(here):
            continue
        there = os.path.join(path, name)
        os.makedirs(os.path.dirname(there), exist_ok=True)
        if os.path.lexists(there):
            os.remove(there)
        shutil.copy2(here, there, follow_symlinks=False)


# Each clone's time zone, as POSIX TZ rules (which need no zone files): a
# date written in local time differs between the two.
ZONES = ("JST-9", "<-0330>3:30")


def environment(zone):
    env = dict(os.environ, TZ=zone)
    env.pop("SOURCE_DATE_EPOCH", None)
    for name in ("CXXFLAGS", "CPPFLAGS", "LDFLAGS", "CMAKE_BUILD_PARALLEL_LEVEL"):
        env.pop(name, None)
    return env


def build_linux(top, env, log):
    """The installed tree, with the prefix under the clone."""
    run(["cmake", "-S", ".", "-B", "build"], top, env, log)
    run(["cmake", "--build", "build", "-j" + JOBS], top, env, log)
    prefix = os.path.join(top, "installed")
    run(["cmake", "--install", "build", "--prefix", prefix], top, env, log)
    return prefix, None


def build_web(top, env, log):
    """The page's files in build-web/."""
    if os.path.isdir("/usr/share/nodejs/acorn"):
        env = dict(env, NODE_PATH="/usr/share/nodejs")
    run(["emcmake", "cmake", "-S", ".", "-B", "build-web", "-DCMAKE_BUILD_TYPE=Release"],
        top, env, log)
    run(["cmake", "--build", "build-web", "-j" + JOBS, "--target", "dotwick"], top, env, log)
    out = os.path.join(top, "build-web")
    return out, ["index.html", "page.js", "dotwick.js", "dotwick.wasm", "maps"]


def build_windows(top, env, log, allegro):
    """Both programs and the zip in build-win/."""
    run(["cmake", "--preset", "windows", "-DDOTWICK_ALLEGRO_PREFIX=" + allegro], top, env, log)
    run(["cmake", "--build", "build-win", "-j" + JOBS, "--target", "dotwick", "dotwick_con"],
        top, env, log)
    run(["cmake", "--build", "build-win", "--target", "package"], top, env, log)
    out = os.path.join(top, "build-win")
    zips = sorted(n for n in os.listdir(out) if n.endswith("-windows.zip"))
    if not zips:
        sys.exit("the windows build made no zip in %s" % out)
    return out, ["dotwick.exe", "dotwick_con.exe"] + zips


def files_under(top, names):
    """Relative paths of every file and link under top (or under names in it)."""
    found = []
    for name in names or [""]:
        start = os.path.join(top, name)
        if not os.path.lexists(start):
            sys.exit("the build made no %s" % start)
        if os.path.isfile(start) or os.path.islink(start):
            found.append(name)
            continue
        for folder, dirs, files in os.walk(start):
            dirs.sort()
            for f in files + [d for d in dirs if os.path.islink(os.path.join(folder, d))]:
                found.append(os.path.relpath(os.path.join(folder, f), top))
    return sorted(found)


def first_difference(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        x, y = fa.read(), fb.read()
    for i, (p, q) in enumerate(zip(x, y)):
        if p != q:
            return "first at byte %d of %d and %d" % (i, len(x), len(y))
    return "sizes %d and %d" % (len(x), len(y))


def compare(one, two, names):
    """The differences between the outputs of the two clones, one line each."""
    a, b = files_under(one, names), files_under(two, names)
    lines = ["only in the first: " + n for n in sorted(set(a) - set(b))]
    lines += ["only in the second: " + n for n in sorted(set(b) - set(a))]
    for name in sorted(set(a) & set(b)):
        p, q = os.path.join(one, name), os.path.join(two, name)
        if os.path.islink(p) or os.path.islink(q):
            if not (os.path.islink(p) and os.path.islink(q)) or os.readlink(p) != os.readlink(q):
                lines.append("link differs: " + name)
        elif not filecmp.cmp(p, q, shallow=False):
            lines.append("differs: %s (%s)" % (name, first_difference(p, q)))
        elif os.stat(p).st_mode != os.stat(q).st_mode:
            lines.append("mode differs: " + name)
    return lines, len(a)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True, help="a scratch folder, emptied first")
    parser.add_argument("--tree", required=True, choices=("linux", "web", "windows"))
    parser.add_argument("--allegro", help="the static Allegro for Windows (windows tree)")
    args = parser.parse_args()
    if args.tree == "windows" and not args.allegro:
        parser.error("the windows tree needs --allegro")
    source = os.path.abspath(args.source)
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    outputs = []
    # two places whose paths differ in length as well as in name
    for place, zone in zip(("a/dotwick", "second/clone/of/the/game"), ZONES):
        env = environment(zone)
        top = os.path.join(work, place)
        clone(source, top)
        log = os.path.join(work, place.split("/")[0] + ".log")
        if args.tree == "linux":
            outputs.append(build_linux(top, env, log))
        elif args.tree == "web":
            outputs.append(build_web(top, env, log))
        else:
            outputs.append(build_windows(top, env, log, os.path.abspath(args.allegro)))
    (one, names), (two, _) = outputs
    lines, count = compare(one, two, names)
    if count == 0:
        sys.exit("no file to compare in %s" % one)
    if lines:
        print("\n".join(lines))
        sys.exit("the two clones' %s builds differ in %d of %d files (kept in %s)"
                 % (args.tree, len(lines), count, work))
    print("the two clones' %s builds are the same: %d files" % (args.tree, count))
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
