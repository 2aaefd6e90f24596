"""A desktop of the test's own for the tests that run real applications: a virtual X display
(Xvfb) with a window manager (openbox), an optional JACK server on its dummy driver, and the X
requests the tests make (through libX11, so nothing beyond Debian's python3 is needed).

Everything is started by the test and stopped by it, by process id, when the session ends, also
after a failure or an interrupt. Waits are bounded.
"""

import contextlib
import ctypes
import inspect
import os
import signal
import subprocess
import sys
import tempfile
import time


class TestFailure(Exception):
    """A check failed; the message says which and what was seen."""


def main(usage, run):
    """A test's command line: run() with its arguments, the outcome printed; the exit status."""
    if len(sys.argv) != len(inspect.signature(run).parameters) + 1:
        print(usage, file=sys.stderr)
        return 2
    started = time.monotonic()
    try:
        run(*sys.argv[1:])
    except TestFailure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    print(f"passed in {time.monotonic() - started:.1f} s")
    return 0


def wait_for(condition, timeout, interval=0.05):
    """Polls condition() until it returns a true value, which is returned, or timeout seconds
    have passed, when None is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            return None
        time.sleep(interval)


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


class X11:
    """The X requests the tests need, on a connection of their own to one display."""

    _CLIENT_MESSAGE = 33
    _SUBSTRUCTURE = (1 << 19) | (1 << 20)  # SubstructureNotifyMask | SubstructureRedirectMask

    def __init__(self, display_name):
        self._lib = ctypes.CDLL("libX11.so.6")
        lib = self._lib
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_Event)]
        lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        lib.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)]
        lib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                   ctypes.POINTER(ctypes.c_uint)]
        lib.XFree.argtypes = [ctypes.c_void_p]
        lib.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
            [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
        lib.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                              ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                              ctypes.POINTER(ctypes.c_ulong)]
        self._display = lib.XOpenDisplay(display_name.encode())
        if not self._display:
            raise TestFailure(f"cannot open display {display_name}")
        self.root = lib.XDefaultRootWindow(self._display)

    def close(self):
        self._lib.XCloseDisplay(self._display)

    def _atom(self, name):
        return self._lib.XInternAtom(self._display, name.encode(), 0)

    def _send(self, window, target, message_type, data, mask):
        event = _Event()
        event.xclient.type = self._CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = self._atom(message_type)
        event.xclient.format = 32
        for i, value in enumerate(data):
            event.xclient.data[i] = value
        self._lib.XSendEvent(self._display, target, 0, mask, ctypes.byref(event))
        self._lib.XSync(self._display, 0)

    def maximise(self, window):
        """Asks the window manager to maximise window, as a taskbar or a key binding does."""
        self._send(window, self.root, "_NET_WM_STATE",
                   [1, self._atom("_NET_WM_STATE_MAXIMIZED_VERT"), self._atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 1],
                   self._SUBSTRUCTURE)

    def ask_to_close(self, window):
        """Asks window's application to close it, as the window manager's close button does."""
        self._send(window, window, "WM_PROTOCOLS", [self._atom("WM_DELETE_WINDOW"), 0], 0)

    def focus(self):
        """The window that has the X input focus."""
        window, revert = ctypes.c_ulong(), ctypes.c_int()
        self._lib.XGetInputFocus(self._display, ctypes.byref(window), ctypes.byref(revert))
        return window.value

    def children(self, window):
        root, parent, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_uint()
        listed = ctypes.POINTER(ctypes.c_ulong)()
        if not self._lib.XQueryTree(self._display, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(listed),
                                    ctypes.byref(count)):
            return []
        found = [listed[i] for i in range(count.value)]
        if listed:
            self._lib.XFree(listed)
        return found

    def bounds(self, window):
        """(x, y, width, height) of window on the screen."""
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        self._lib.XGetGeometry(self._display, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                               ctypes.byref(width), ctypes.byref(height), ctypes.byref(border), ctypes.byref(depth))
        screen_x, screen_y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        self._lib.XTranslateCoordinates(self._display, window, self.root, 0, 0, ctypes.byref(screen_x),
                                        ctypes.byref(screen_y), ctypes.byref(child))
        return screen_x.value, screen_y.value, width.value, height.value


class DesktopSession:
    """Xvfb with openbox on a screen of the given size, and optionally a JACK server on its dummy
    driver; a context manager. Child processes get env(), which names the display, the JACK
    server and a home folder of the session's own."""

    def __init__(self, screen=(1800, 1000), jack=False):
        self._screen = screen
        self._jack = jack
        self._processes = []
        self._stack = contextlib.ExitStack()
        self._runtime = None
        self._jack_name = f"vela-test-{os.getpid()}"
        self.home = None
        self.display = None
        self.x11 = None

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self._stop()
            raise
        return self

    def __exit__(self, *exception):
        self._stop()
        return False

    def env(self, **extra):
        environment = dict(os.environ)
        environment.update(DISPLAY=self.display, HOME=self.home, XDG_RUNTIME_DIR=self._runtime,
                           JACK_DEFAULT_SERVER=self._jack_name, JACK_NO_AUDIO_RESERVATION="1")
        environment.update(extra)
        return environment

    def start(self, command, **popen):
        """Starts command in a process group of its own, stopped when the session ends."""
        process = subprocess.Popen(command, env=popen.pop("env", self.env()), start_new_session=True, **popen)
        self._processes.append(process)
        return process

    def stop(self, process, timeout=10):
        """Ends process and its group: SIGTERM, then SIGKILL if it is still there after timeout
        seconds. Returns its exit status."""
        if process.poll() is None:
            with contextlib.suppress(ProcessLookupError):
                os.killpg(process.pid, signal.SIGTERM)
            try:
                process.wait(timeout)
            except subprocess.TimeoutExpired:
                with contextlib.suppress(ProcessLookupError):
                    os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        if process in self._processes:
            self._processes.remove(process)
        return process.returncode

    def xdotool(self, *arguments, timeout=20):
        """Runs xdotool on the session's display; its output, or a TestFailure."""
        result = subprocess.run(["xdotool", *map(str, arguments)], env=self.env(), capture_output=True, text=True,
                                timeout=timeout)
        if result.returncode != 0:
            raise TestFailure(f"xdotool {' '.join(map(str, arguments))} failed: {result.stderr.strip()}")
        return result.stdout

    def find_window(self, name, timeout=60):
        """The id of the visible top-level window titled exactly name."""
        def search():
            result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"], env=self.env(),
                                    capture_output=True, text=True, timeout=20)
            ids = result.stdout.split()
            return int(ids[0]) if result.returncode == 0 and ids else None
        window = wait_for(search, timeout, interval=0.2)
        if window is None:
            raise TestFailure(f"no window titled {name!r} appeared within {timeout} s")
        return window

    def _start(self):
        self._runtime = self._stack.enter_context(tempfile.TemporaryDirectory(prefix="vela-desktop-"))
        self.home = os.path.join(self._runtime, "home")
        os.mkdir(self.home)

        # Xvfb picks a free display number and writes it to the pipe once it takes connections.
        read_end, write_end = os.pipe()
        width, height = self._screen
        xvfb = self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
                          env=dict(os.environ), pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number or xvfb.poll() is not None:
            raise TestFailure("Xvfb did not start")
        self.display = f":{number}"
        self.x11 = X11(self.display)

        openbox = self.start(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_for(lambda: self._window_manager_running() or openbox.poll() is not None, 20) or openbox.poll() is not None:
            raise TestFailure("openbox did not start")

        if self._jack:
            self.start(["jackd", "--no-realtime", "-n", self._jack_name, "-d", "dummy", "-r", "48000", "-p", "512"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            waited = subprocess.run(["jack_wait", "-s", self._jack_name, "-w", "-t", "20"], env=self.env(),
                                    capture_output=True, text=True, timeout=30)
            if waited.returncode != 0:
                raise TestFailure(f"the JACK server did not start: {waited.stdout.strip()} {waited.stderr.strip()}")

    def _window_manager_running(self):
        result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env(), capture_output=True,
                                text=True, timeout=20)
        return result.returncode == 0 and "window id" in result.stdout

    def _stop(self):
        # The test's own connection first (Xlib ends the process when its display goes away),
        # then the last started first: the applications, the JACK server, the window manager
        # and the display.
        if self.x11 is not None:
            self.x11.close()
            self.x11 = None
        for process in reversed(list(self._processes)):
            self.stop(process)
        self._stack.close()
