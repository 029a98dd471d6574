"""Builds the Debian package from a copy of the tree as it stands
(dpkg-buildpackage -us -uc -b), holds lintian --pedantic's report to the
tags only the owners can answer (a licence, a home page), unpacks the
package into a scratch root and starts its commands there.

  build_package.py --source DIR --work DIR --version 1.00

Ends with status 0 when all holds, 1 with what failed otherwise."""

import argparse
import os
import re
import shutil
import subprocess
import sys

# What only the owners can give: a licence (debian/copyright says none is
# chosen yet) and a real home page.
ALLOWED_TAGS = {
    "no-homepage-field",
    "copyright-without-copyright-notice",
    "missing-license-paragraph-in-dep5-copyright",
    "missing-license-text-in-dep5-copyright",
    "space-in-std-shortname-in-dep5-copyright",
    "unknown-copyright-format-uri",
}
TAG_LINE = re.compile(r"^([EWIPX]): (\S+?)(?: \S+)?: (\S+)")


def fail(message):
    sys.exit("package: " + message)


def run(command, cwd, log, env=None):
    """Runs command in cwd with its output in log; a failure ends the script."""
    with open(log, "a") as out:
        out.write("$ %s\n" % " ".join(command))
        out.flush()
        done = subprocess.run(command, cwd=cwd, env=env, stdout=out, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        with open(log) as f:
            sys.stderr.write(f.read()[-4000:])
        fail("%s failed with status %d (log: %s)" % (command[0], done.returncode, log))


def copy_tree(source, to):
    """The files of source that git tracks or would track, as they stand."""
    names = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others",
                            "--exclude-standard"], check=True, capture_output=True,
                           text=True).stdout.split("\0")
    for name in names:
        here = os.path.join(source, name)
        if name and os.path.lexists(here):
            there = os.path.join(to, name)
            os.makedirs(os.path.dirname(there), exist_ok=True)
            shutil.copy2(here, there, follow_symlinks=False)


def lintian_tags(changes, log):
    """lintian --pedantic's tags on the package, as (severity, tag, line)."""
    done = subprocess.run(["lintian", "--pedantic", "-I", changes], capture_output=True, text=True)
    with open(log, "a") as out:
        out.write("$ lintian --pedantic -I %s\n%s%s" % (changes, done.stdout, done.stderr))
    tags = [(m.group(1), m.group(3), line) for line in done.stdout.splitlines()
            for m in [TAG_LINE.match(line)] if m]
    if done.returncode not in (0, 1) or (done.returncode == 1 and not tags):
        fail("lintian failed with status %d: %s" % (done.returncode, done.stderr.strip()))
    return tags


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True, help="a scratch folder, emptied first")
    parser.add_argument("--version", required=True, help="what the programs' --version says")
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    tree = os.path.join(work, "dotwick")
    copy_tree(os.path.abspath(args.source), tree)
    log = os.path.join(work, "build.log")
    env = dict(os.environ, DEB_BUILD_OPTIONS="parallel=4")
    run(["dpkg-buildpackage", "-us", "-uc", "-b"], tree, log, env)

    debs = sorted(n for n in os.listdir(work) if re.match(r"dotwick_.*\.deb$", n))
    changes = sorted(n for n in os.listdir(work) if n.endswith(".changes"))
    if len(debs) != 1 or len(changes) != 1:
        fail("dpkg-buildpackage made %s and %s in %s" % (debs, changes, work))
    deb = os.path.join(work, debs[0])
    version = subprocess.run(["dpkg-deb", "-f", deb, "Version"], check=True,
                             capture_output=True, text=True).stdout.strip()
    if version != args.version:
        fail("the package's version %s (debian/changelog) is not the programs' %s"
             % (version, args.version))

    unexpected = [line for _, tag, line in lintian_tags(os.path.join(work, changes[0]), log)
                  if tag not in ALLOWED_TAGS]
    if unexpected:
        fail("lintian --pedantic reports more than the owners' part:\n" + "\n".join(unexpected))

    root = os.path.join(work, "root")
    run(["dpkg", "-x", deb, root], work, log)
    games = os.path.join(root, "usr", "games")
    for program in ("dotwick", "dotwick_con"):
        done = subprocess.run([os.path.join(games, program), "--version"],
                              capture_output=True, text=True)
        if (done.returncode, done.stdout, done.stderr) != (0, "%s %s\n" % (program, version), ""):
            fail("/usr/games/%s --version gave status %d, %r, %r"
                 % (program, done.returncode, done.stdout, done.stderr))
    maps = os.path.join(root, "usr", "share", "games", "dotwick")
    names = sorted(os.listdir(maps))
    done = subprocess.run([os.path.join(games, "dotwick_mapcheck")] +
                          [os.path.join(maps, n) for n in names], capture_output=True, text=True)
    if done.returncode != 0 or not names:
        fail("the packaged maps %s are not sound: %s" % (names, done.stdout))
    print("package %s built, lintian --pedantic clean, /usr/games/dotwick --version says %s"
          % (debs[0], version))
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
