#!/usr/bin/python3
"""Measures the page's first visit: every byte the server sends (headers
too, as tools/web.sh serve sends it: gzip, no-cache) from a fresh browser's
first load until its service worker is installed and holds every file for
playing offline, and the module's size. test_sizes.py checks the figures
against the goal; docs/MEASUREMENTS.md quotes this script's lines.

    python3 tests/web/first_visit.py --web build-web
"""

import argparse
import gzip
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True

import web_rig  # noqa: E402

GOAL = 200 * 1000  # bytes of the whole first visit

# Waits until the service worker is active, controls the page and its cache
# holds every file it lists; returns the number of files.
_INSTALLED = """(async () => {
  const registration = await navigator.serviceWorker.ready;
  if (!navigator.serviceWorker.controller)
    await new Promise(done => navigator.serviceWorker.addEventListener("controllerchange", done,
                                                                       {once: true}));
  const names = await caches.keys();
  const cache = await caches.open(names[0]);
  return (await cache.keys()).length;
})()"""


def visit(page, server, url):
    """Opens url in page (a fresh browser's tab) and waits for the worker's
    install; returns (bytes sent, [(path, bytes) of each request])."""
    page.open(url)
    page.evaluate(_INSTALLED)
    page.wait(lambda: page.evaluate("document.readyState") == "complete", "the page loaded")
    return server.bytes_sent(), server.requests()


def module_size(web):
    """The module's size and its gzipped size, in bytes."""
    with open(os.path.join(web, "dotwick.wasm"), "rb") as f:
        data = f.read()
    return len(data), len(gzip.compress(data, 9))


def lines(total, requests, module):
    out = ["first visit: %d bytes in %d responses (goal: under %d)" % (total, len(requests), GOAL)]
    for path, sent in sorted(requests):
        out.append("  %-28s %7d bytes" % (path, sent))
    out.append("module dotwick.wasm: %d bytes, %d gzipped" % module)
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--web", required=True, help="the web build (build-web)")
    args = parser.parse_args()
    web = os.path.abspath(args.web)
    web_rig.config["web"] = web
    site = web_rig.Site(web)
    server = web_rig.Server(site.root)
    browser = web_rig.Browser()
    try:
        page = browser.page()
        total, requests = visit(page, server, server.url("index.html"))
        page.close()
    finally:
        browser.stop()
        server.stop()
        site.cleanup()
    print("\n".join(lines(total, requests, module_size(web))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
