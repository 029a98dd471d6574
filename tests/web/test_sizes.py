"""A small first visit: the sum of every response of a first visit, the
service worker's install included, under the goal of 200 kB, as
tests/web/first_visit.py measures it; the module built for size; the
worker's install asks the server again only for what the page has not
fetched (the rest comes back "not modified", with no body).
"""

import first_visit
from web_rig import WebCase

# The module as built without the size flags (-O3, every indirect call
# instrumented, the default allocator) was 172,711 bytes, before the map
# checker and the maze link's form (the editor's) joined it; with them, about
# half, and 123,040 bytes with the editor's part. Above this the size flags
# are lost.
MODULE_MOST = 150 * 1000


class FirstVisit(WebCase):
    def test_the_first_visit_and_the_module_are_within_the_goal(self):
        total, requests = first_visit.visit(self.page, self.server, self.server.url("index.html"))
        module = first_visit.module_size(self.site.root)
        report = "\n".join(first_visit.lines(total, requests, module))
        self.assertLess(total, first_visit.GOAL, report)
        self.assertLess(module[0], MODULE_MOST, report)
        # the module came once: the worker's install found it fetched
        bodies = [sent for path, sent in requests if path.split("?")[0] == "/dotwick.wasm"]
        self.assertEqual(len([sent for sent in bodies if sent > 1000]), 1, report)
