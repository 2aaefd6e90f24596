"""The LV2 editor in a third-party host, jalv.gtk3, with a JACK server on its dummy driver, under a
virtual display with a window manager (desktop_session.py). Keys typed on the display must reach
the editor after any number of focus changes: the preset browser's search box, Escape, Delete on
a selected band, the save card's name and tag fields. jalv's window then takes other shapes, down to
the editor's smallest size, and the editor's window fills it.

jalv prints every parameter change the plug-in sends its host (--dump); a change shows that the
keys arrived: a preset found by its typed name loads its values, Delete switches the band off.
The preset saved through the save card is a file in the test home.

Usage: jalv_editor_test.py LV2_BUNDLE FACTORY_PRESET_DIR
"""

import base64
import json
import os
import re
import shutil
import subprocess
import sys
import threading
import time
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import DesktopSession, TestFailure, main, wait_for  # noqa: E402

URI = "https://velatone.example/plugins/vela-distortion"
NATURAL = (1276, 394)
SMALLEST = (638, 197)
# Places in the editor's natural layout: the preset bar's name cell and save button, and the
# spectrum 10 % from its left end (about 40 Hz: in the low band whenever that band is on).
BAR_NAME = (394 + 0.4 * 402, 50)
BAR_SAVE = (394 + 402 - 15, 50)
SPECTRUM_LOW = (28 + 122, 88 + 27)


class ParameterLog:
    """The parameter changes jalv prints, read from its output as they come."""

    _CHANGE = re.compile(r'patch:property <[^>]*:(\w+)> ;\s*patch:value "([^"]*)"')

    def __init__(self, stream):
        self._text = ""
        self._lock = threading.Lock()
        self._thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self._thread.start()

    def _read(self, stream):
        for line in stream:
            with self._lock:
                self._text += line

    def changes(self):
        """Every (parameter id, value) printed so far, in order."""
        with self._lock:
            return [(name, float(value)) for name, value in self._CHANGE.findall(self._text)]

    def mark(self):
        """A point in the log: changes after it are those that come later."""
        return len(self.changes())

    def latest_since(self, mark):
        return dict(self.changes()[mark:])


class JalvEditor:
    """jalv.gtk3 hosting the plug-in, its editor window and the X window of the editor inside."""

    def __init__(self, session, bundle):
        self.session = session
        environment = session.env(LV2_PATH=os.path.dirname(os.path.abspath(bundle)), ASAN_OPTIONS="detect_leaks=0")
        self.process = session.start(["stdbuf", "-oL", "jalv.gtk3", "--no-menu", "--dump", URI], env=environment,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.log = ParameterLog(self.process.stdout)
        self.window = session.find_window("Vela Distortion")
        self.editor = wait_for(self._editor_window, 30)
        if self.editor is None:
            raise TestFailure("jalv's window holds no plug-in window")

    def _editor_window(self):
        # The plug-in's window is the deepest one in jalv's window (suil embeds it).
        x11 = self.session.x11
        deepest, depth, level = None, -1, [(self.window, 0)]
        while level:
            window, d = level.pop()
            children = x11.children(window)
            if not children and d > depth and x11.bounds(window)[2] >= NATURAL[0] // 2:
                deepest, depth = window, d
            level.extend((child, d + 1) for child in children)
        return deepest

    def at(self, logical):
        """The screen point of a point of the canvas, scaled and centred as the editor does."""
        x, y, width, height = self.session.x11.bounds(self.editor)
        scale = min(width / NATURAL[0], height / NATURAL[1])
        return (round(x + (width - scale * NATURAL[0]) / 2 + logical[0] * scale),
                round(y + (height - scale * NATURAL[1]) / 2 + logical[1] * scale))

    def click(self, logical, repeat=1):
        """Clicks there and waits until the editor has taken the X focus, as it does when it
        handles a click; keys typed before that would go to the host."""
        x, y = self.at(logical)
        # On a busy machine the first click can come before the new window takes clicks at all;
        # a second one then must work (a window that lost the focus for good fails both).
        for _ in range(2):
            self.session.xdotool("mousemove", x, y, "click", "--repeat", repeat, "--delay", 80, 1)
            if wait_for(lambda: self.session.x11.focus() == self.editor, 10):
                return
        raise TestFailure(f"the editor did not take the keyboard focus after two clicks at {logical}")

    def keys(self, *names):
        self.session.xdotool("key", "--delay", 40, *names)

    def close_browser(self):
        """Escape in the browser's search box; the browser closes on the host's next pass of
        the message loop, after the key (a click before that would land in the browser)."""
        self.keys("Escape")
        time.sleep(1.0)

    def type(self, text):
        self.session.xdotool("type", "--delay", 40, text)

    def wait_for_values(self, mark, wanted, what, keep_trying=None, timeout=60):
        """Waits until every parameter in wanted has changed to its value after mark; keep_trying
        (pressing Return again) runs once a second meanwhile."""
        def arrived():
            latest = self.log.latest_since(mark)
            return all(abs(latest.get(name, float("nan")) - value) <= 0.01 * max(1.0, abs(value))
                       for name, value in wanted.items())
        def step():
            if arrived():
                return True
            if keep_trying is not None:
                keep_trying()
            return wait_for(arrived, 1.0)
        if not wait_for(step, timeout, interval=0):
            raise TestFailure(f"{what}: jalv saw {self.log.latest_since(mark)}, wanted {wanted}")


def preset_values(factory_presets, name, parameter_ids):
    """The values of parameter_ids that the factory preset called name holds (its state's XML
    follows a short binary header in the preset file's data)."""
    with open(os.path.join(factory_presets, f"{name}.veladistortionpreset"), encoding="utf-8") as preset:
        state = base64.b64decode(json.load(preset)["data"])
    root = ElementTree.fromstring(state[state.index(b"<?xml"):].rstrip(b"\0"))
    values = {element.get("id"): float(element.get("value")) for element in root.iter("PARAM")}
    return {parameter_id: values[parameter_id] for parameter_id in parameter_ids}


def load_by_name(editor, name, values):
    """Opens the browser from the bar, types the name and loads the preset with Return (again,
    until the library's background scan has found it); values are parameters it changes."""
    editor.click(BAR_NAME)
    mark = editor.log.mark()
    editor.type(name)
    editor.wait_for_values(mark, values, f"typing {name!r} into the browser's search box",
                           keep_trying=lambda: editor.keys("Return"))


def check_window_shapes(session, editor):
    """Sizes jalv's window to other aspect ratios and down to the editor's smallest size, as a user
    dragging its corner does: the editor's window must take the size given (its canvas scales to
    fit inside, centred), and a size below the smallest stops there."""
    for asked, expected in [((1750, 575), (1750, 575)), ((NATURAL[0], 600), (NATURAL[0], 600)),
                            ((1500, NATURAL[1]), (1500, NATURAL[1])), ((700, 250), (700, 250)),
                            (SMALLEST, SMALLEST), ((600, 150), SMALLEST), (NATURAL, NATURAL)]:
        session.xdotool("windowsize", editor.window, *asked)

        def sizes():
            return tuple(session.x11.bounds(editor.window)[2:]), tuple(session.x11.bounds(editor.editor)[2:])
        if not wait_for(lambda: sizes() == (expected, expected), 10):
            host, plugin = sizes()
            raise TestFailure(f"jalv's window asked for {asked[0]} x {asked[1]} is {host[0]} x {host[1]} with the editor's "
                              f"at {plugin[0]} x {plugin[1]}, not {expected[0]} x {expected[1]}")


def run(bundle, factory_presets):
    with DesktopSession(screen=(1800, 1000), jack=True) as session:
        product = os.path.join(session.home, ".config", "Velatone", "vela-distortion")
        shutil.copytree(factory_presets, os.path.join(product, "presets", "Factory"))
        with open(os.path.join(product, "settings.json"), "w", encoding="utf-8") as settings:
            json.dump({"updateServiceUrl": ""}, settings)

        editor = JalvEditor(session, bundle)

        # The first focus: the browser's search box.
        load_by_name(editor, "Kick Thump",
                     preset_values(factory_presets, "Kick Thump", ["band_low_active", "crossover_low"]))
        # Escape closes the browser; a click on the spectrum moves the focus there.
        editor.close_browser()
        editor.click(SPECTRUM_LOW)

        # After those focus changes, the search box of the reopened browser.
        load_by_name(editor, "Telephone Line",
                     preset_values(factory_presets, "Telephone Line", ["crossover_low", "crossover_high"]))
        editor.close_browser()

        # Delete with the low band selected switches it off (with the browser still open the
        # click and the key would land in the browser instead).
        editor.click(SPECTRUM_LOW)
        mark = editor.log.mark()
        editor.keys("Delete")
        editor.wait_for_values(mark, {"band_low_active": 0.0}, "Delete on the selected low band", timeout=20)

        # The save card from the bar: its name field, then (Return, Return) its tag field.
        editor.click(BAR_SAVE)
        editor.keys("ctrl+a")
        editor.type("Focus Check")
        editor.keys("Return", "Return")
        editor.type("zzfocus")
        editor.keys("Return", "shift+Return")
        saved = os.path.join(product, "presets", "Focus Check.veladistortionpreset")
        if not wait_for(lambda: os.path.isfile(saved), 20):
            listed = sorted(os.listdir(os.path.join(product, "presets")))
            raise TestFailure(f"the save card wrote no {os.path.basename(saved)}; the preset folder holds {listed}")
        with open(saved, "rb") as preset:
            if b"zzfocus" not in preset.read().lower():
                raise TestFailure("the tag typed into the save card's tag field is not in the saved preset")

        check_window_shapes(session, editor)

        status = session.stop(editor.process)
        if status not in (0, -15):
            raise TestFailure(f"jalv ended with status {status}")


if __name__ == "__main__":
    sys.exit(main(__doc__, run))
