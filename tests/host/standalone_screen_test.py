"""The standalone app on an 1800 x 1000 screen under a window manager (desktop_session.py): with its
resize corner dragged to the screen's corner and maximised, its window fits the screen; closed and
started again, it opens within the screen, and maximised again it still fits.

Usage: standalone_screen_test.py STANDALONE_APP
"""

import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import DesktopSession, TestFailure, main, wait_for  # noqa: E402

SCREEN = (1800, 1000)
NATURAL_WIDTH = 1276


def settled_bounds(session, window, timeout=30):
    """The window's bounds once they have stayed the same for a second."""
    history = []

    def steady():
        history.append((time.monotonic(), session.x11.bounds(window)))
        latest = history[-1][1]
        since = [at for at, bounds in history if bounds != latest]
        return latest if history[-1][0] - (since[-1] if since else history[0][0]) >= 1.0 else None

    bounds = wait_for(steady, timeout, interval=0.1)
    if bounds is None:
        raise TestFailure(f"the window kept changing size for {timeout} s: {history[-1][1]}")
    return bounds


def expect_on_screen(bounds, when):
    x, y, width, height = bounds
    if x < 0 or y < 0 or x + width > SCREEN[0] or y + height > SCREEN[1]:
        raise TestFailure(f"{when}, the window at {width} x {height} +{x}+{y} does not fit the {SCREEN[0]} x {SCREEN[1]} screen")


class App:
    def __init__(self, session, path):
        self.session = session
        self.process = session.start([path], stdout=subprocess.DEVNULL)
        self.window = session.find_window("Vela Distortion")

    def maximise(self, when):
        """Asks the window manager to maximise the window, again each second until it has
        (a request while the app is still setting its window up can be undone)."""
        before = settled_bounds(self.session, self.window)

        def maximised():
            self.session.x11.maximise(self.window)
            return wait_for(lambda: self.session.x11.bounds(self.window) != before, 1.0)
        if not wait_for(maximised, 20, interval=0):
            raise TestFailure(f"{when}, the window manager did not maximise the window ({before})")
        return settled_bounds(self.session, self.window)

    def drag_corner_to(self, target):
        """Drags the editor's resize corner, at the bottom right inside the window's frame (the
        editor opens at its natural width), to target."""
        x, y, width, height = settled_bounds(self.session, self.window)
        border = (width - NATURAL_WIDTH) // 2
        start = (x + width - border - 5, y + height - border - 5)
        self.session.xdotool("mousemove", *start, "mousedown", 1)
        for step in range(1, 11):
            self.session.xdotool("mousemove", start[0] + (target[0] - start[0]) * step // 10,
                                 start[1] + (target[1] - start[1]) * step // 10)
            time.sleep(0.05)
        self.session.xdotool("mouseup", 1)
        return settled_bounds(self.session, self.window)

    def close(self):
        """Asks the app to close its window until it has quit (a request while it is still
        starting up goes unheard); returns its exit status."""
        def closed():
            if self.process.poll() is not None:
                return True
            self.session.x11.ask_to_close(self.window)
            return wait_for(lambda: self.process.poll() is not None, 1.0)
        if not wait_for(closed, 60, interval=0):
            raise TestFailure("the app did not quit when its window was closed")
        return self.process.returncode


def run(path):
    with DesktopSession(screen=SCREEN) as session:
        settings = os.path.join(session.home, ".config", "Velatone", "vela-distortion", "settings.json")
        os.makedirs(os.path.dirname(settings))
        with open(settings, "w", encoding="utf-8") as file:
            json.dump({"updateServiceUrl": ""}, file)

        app = App(session, path)
        expect_on_screen(settled_bounds(session, app.window), "opened")
        expect_on_screen(app.drag_corner_to((SCREEN[0] - 1, SCREEN[1] - 1)), "with the corner dragged to the screen's corner")
        expect_on_screen(app.maximise("opened"), "maximised")
        if app.close() != 0:
            raise TestFailure(f"the app ended with status {app.process.returncode}")
        # A window manager keeps a maximised window on the screen even when the app asks for
        # more; the width the editor stored shows what it asked for.
        with open(settings, encoding="utf-8") as file:
            stored = json.load(file).get("editorWidth")
        if not isinstance(stored, int) or stored > SCREEN[0]:
            raise TestFailure(f"closed while maximised, the app stored the editor width {stored}, wider than the screen")

        app = App(session, path)
        expect_on_screen(settled_bounds(session, app.window), f"started again (editorWidth {stored} in the settings)")
        expect_on_screen(app.maximise("started again"), "maximised again")
        if app.close() != 0:
            raise TestFailure(f"the app ended with status {app.process.returncode}")


if __name__ == "__main__":
    sys.exit(main(__doc__, run))
