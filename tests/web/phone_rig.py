"""What the phone cases add to the web rig: a phone's viewport and touch
screen (DevTools emulation, set before the page loads), touch events at
points of the page, and a gamepad stand-in that replaces
navigator.getGamepads before the page's scripts run.

    phone(page, 390, 844, 3)               # viewport, device-pixel ratio, touch
    touch = Touch(page)
    touch.down(x, y); touch.move(x, y); touch.up()
    touch.tap_element("#pause")            # a finger down and up on a button
    center(page, "#screen")                # an element's middle, CSS pixels
    pad = Pad(page)                        # before page.open
    pad.set(axes=[-1, 0], buttons={0})     # what the next look at the pad sees
"""

import json


def phone(page, width, height, ratio, mobile=True, touch=True):
    """Gives the tab a device's viewport and, with touch, its touch screen."""
    orientation = ({"type": "portraitPrimary", "angle": 0} if height >= width
                   else {"type": "landscapePrimary", "angle": 90})
    page.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
              deviceScaleFactor=ratio, mobile=mobile, screenOrientation=orientation)
    page.call("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5 if touch else 1)


def box(page, selector):
    """An element's bounding box, [x, y, width, height] in CSS pixels."""
    return page.evaluate("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                         " return [r.x, r.y, r.width, r.height]; })()" % json.dumps(selector))


def center(page, selector):
    x, y, w, h = box(page, selector)
    return x + w / 2, y + h / 2


class Touch:
    """One finger on the page, through Input.dispatchTouchEvent."""

    def __init__(self, page):
        self.page = page

    def _send(self, kind, points):
        self.page.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def down(self, x, y):
        self._send("touchStart", [{"x": x, "y": y, "id": 1}])

    def move(self, x, y):
        self._send("touchMove", [{"x": x, "y": y, "id": 1}])

    def up(self):
        self._send("touchEnd", [])

    def tap_element(self, selector):
        x, y = center(self.page, selector)
        self.down(x, y)
        self.up()


# Replaces navigator.getGamepads with one pad of the standard mapping whose
# state the case sets in window.dotwickTestPad.
_PAD_STAND_IN = """
window.dotwickTestPad = {axes: [0, 0, 0, 0], buttons: []};
navigator.getGamepads = () => [{
  id: "stand-in", index: 0, connected: true, mapping: "standard", timestamp: performance.now(),
  axes: window.dotwickTestPad.axes.slice(),
  buttons: Array.from({length: 17}, (_, i) => {
    const held = window.dotwickTestPad.buttons.includes(i);
    return {pressed: held, touched: held, value: held ? 1 : 0};
  }),
}];
"""


class Pad:
    """The gamepad stand-in, installed for every page the tab opens from now on."""

    def __init__(self, page):
        self.page = page
        page.call("Page.enable")
        page.call("Page.addScriptToEvaluateOnNewDocument", source=_PAD_STAND_IN)

    def set(self, axes=(0, 0), buttons=()):
        state = {"axes": list(axes) + [0, 0], "buttons": sorted(buttons)}
        self.page.evaluate("window.dotwickTestPad = %s" % json.dumps(state))

    def rest(self):
        self.set()
