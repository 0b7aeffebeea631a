#!/usr/bin/env python3
"""The real program on the headless weston of tests/wayland/session: as a Wayland client, as an X
client of its XWayland, and without any usable display.

    tests/wayland/session start /tmp/wl
    KALVO_WAYLAND_SESSION=/tmp/wl KALVO_EXE=build/bin/kalvo python3 tests/wayland/test_program.py
    tests/wayland/session stop /tmp/wl
"""

import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

TITLE = "Tarvo Mehrwertsteuer"
QT_PLUGINS = Path("/usr/lib/x86_64-linux-gnu/qt6/plugins")


def kalvo_exe():
    default = Path(__file__).resolve().parents[2] / "build" / "bin" / "kalvo"
    return Path(os.environ.get("KALVO_EXE") or default)


def load_session():
    path = Path(os.environ.get("KALVO_WAYLAND_SESSION", "")) / "env.json"
    try:
        return json.loads(path.read_text())
    except (FileNotFoundError, NotADirectoryError):
        return None


def base_environment(config_home):
    """A German user's environment with no display at all."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("LC_", "QT_", "WAYLAND_", "XDG_SESSION"))
           and k not in ("DISPLAY", "LANGUAGE")}
    env.update(LANG="de_DE.UTF-8", XDG_CONFIG_HOME=str(config_home))
    return env


class ProgramCase(unittest.TestCase):
    session = None

    def setUp(self):
        tmp = tempfile.TemporaryDirectory(prefix="kalvo-wayland-")
        self.addCleanup(tmp.cleanup)
        self.tmp = Path(tmp.name)
        self.config_home = self.tmp / "config"
        self.ini = self.config_home / "Quorvath-Software" / "kalvo" / "kalvo.ini"

    def write_ini(self, text):
        self.ini.parent.mkdir(parents=True, exist_ok=True)
        self.ini.write_text(text)

    def start(self, env, argv=None):
        """The program with its output in a file; stopped (SIGTERM) at the test's end."""
        log = open(self.tmp / "kalvo.log", "wb")
        self.addCleanup(log.close)
        process = subprocess.Popen(argv or [str(kalvo_exe())], env=env, stdin=subprocess.DEVNULL,
                                   stdout=log, stderr=subprocess.STDOUT)

        def stop():
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.addCleanup(stop)
        return process

    def output(self):
        return (self.tmp / "kalvo.log").read_text(errors="replace")


class WaylandTest(ProgramCase):
    def test_the_program_starts_tells_the_compositor_its_fixed_size_and_keeps_running(self):
        env = base_environment(self.config_home)
        env.update(QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="client",
                   XDG_RUNTIME_DIR=self.session["XDG_RUNTIME_DIR"],
                   WAYLAND_DISPLAY=self.session["WAYLAND_DISPLAY"])
        program = self.start(env)
        deadline = time.monotonic() + 15
        while "set_window_geometry" not in self.output() and time.monotonic() < deadline:
            self.assertIsNone(program.poll(), self.output()[-3000:])
            time.sleep(0.1)
        time.sleep(1.5)  # its first activation and a few frames
        self.assertIsNone(program.poll(), self.output()[-3000:])
        log = self.output()
        sizes = lambda request: set(re.findall(rf"xdg_toplevel@\d+\.{request}\((\d+), (\d+)\)", log))
        self.assertEqual(sizes("set_min_size"), {("207", "131")})
        self.assertEqual(sizes("set_max_size"), {("207", "131")})
        self.assertNotIn("set_maximized", log)
        self.assertNotIn("error", log.lower().replace("errors", ""))


class XWaylandTest(ProgramCase):
    # weston draws an X window's frame with a shadow of this width around it.
    SHADOW = 32

    def window_position(self, env, pid):
        """Absolute position of the program's mapped main window on the X screen."""
        found = subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid), "--name",
             f"^{TITLE}$"], env=env, capture_output=True, text=True, timeout=20)
        self.assertEqual(found.returncode, 0, found.stderr + self.output())
        win = found.stdout.split()[0]
        info = subprocess.run(["xwininfo", "-id", win], env=env, capture_output=True, text=True,
                              timeout=10, check=True).stdout
        values = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Map State):\s*(\S+)", info, re.M))
        self.assertEqual(values["Map State"], "IsViewable")
        return int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])

    def shown_at(self):
        """Where weston shows the window (its scene graph, which --debug opens): the frame's
        corner on the screen, or None while it shows none."""
        env = {**os.environ, "XDG_RUNTIME_DIR": self.session["XDG_RUNTIME_DIR"],
               "WAYLAND_DISPLAY": self.session["WAYLAND_DISPLAY"]}
        graph = subprocess.run(["weston-debug", "scene-graph"], env=env, capture_output=True,
                               text=True, timeout=10).stdout
        views = re.findall(rf"top-level window '{TITLE}'.*\n\s*position: \((-?\d+), (-?\d+)\)",
                           graph)
        self.assertLessEqual(len(views), 1, graph)
        if not views:
            return None
        x, y = map(int, views[0])
        return x + self.SHADOW, y + self.SHADOW

    def test_the_window_is_mapped_on_the_screen_at_its_stored_place(self):
        env = base_environment(self.config_home)
        env.update(QT_QPA_PLATFORM="xcb", DISPLAY=self.session["DISPLAY"],
                   XDG_RUNTIME_DIR=self.session["XDG_RUNTIME_DIR"])
        dims = subprocess.run(["xdpyinfo"], env=env, capture_output=True, text=True, timeout=10,
                              check=True).stdout
        width, height = map(int, re.search(r"dimensions:\s+(\d+)x(\d+)", dims).groups())
        cases = [  # (settings, where the frame should stand)
            ("[Lage]\nlinks=300\noben=200\n", (300, 200)),
            ("", (290, 180)),
            ("[Lage]\nlinks=-500\noben=323\n", (0, 323)),
        ]
        for ini, place in cases:
            with self.subTest(ini=ini):
                if ini:
                    self.write_ini(ini)
                elif self.ini.exists():
                    self.ini.unlink()
                program = self.start(env)
                x, y = self.window_position(env, program.pid)
                self.assertTrue(0 <= x < width - 207 and 0 <= y < height - 131, (x, y))
                # weston tells its X clients where it put a window late or never (seen: the X
                # window stayed at its frame's corner of (0, 0)): its scene graph is the truth.
                self.assertEqual(self.shown_at(), place)
                time.sleep(0.5)  # after the first activation, too
                self.assertEqual(self.shown_at(), place)
                program.terminate()
                program.wait(timeout=10)
                deadline = time.monotonic() + 5
                while self.shown_at() is not None and time.monotonic() < deadline:
                    time.sleep(0.1)


# Runs inside a mount namespace of its own: a private /run whose journal socket this process
# reads, so that what the program sends to the journal can be checked.
JOURNAL_HELPER = r"""
import json, os, socket, subprocess, sys
subprocess.run(["mount", "-t", "tmpfs", "tmpfs", "/run"], check=True)
os.makedirs("/run/systemd/journal")
journal = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
journal.bind("/run/systemd/journal/socket")
journal.settimeout(0.5)
env = json.loads(sys.argv[1])
done = subprocess.run(sys.argv[2:], env=env, capture_output=True, timeout=30)
entries = []
try:
    while True:
        entries.append(journal.recv(65536).decode("utf-8", "replace"))
except socket.timeout:
    pass
print(json.dumps({"code": done.returncode, "stderr": done.stderr.decode("utf-8", "replace"),
                  "journal": entries}))
"""


class StartupFailureTest(ProgramCase):
    def run_with_journal(self, env, argv):
        unshare = ["unshare", "--mount", "--propagation", "private"]
        if os.geteuid() != 0:
            unshare.insert(1, "--map-root-user")
        done = subprocess.run(
            [*unshare, sys.executable, "-c", JOURNAL_HELPER, json.dumps(env), *argv],
            capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        return json.loads(done.stdout)

    def test_a_start_without_a_usable_display_says_why_on_stderr_and_in_the_journal(self):
        # The program with Qt's plugins reduced to X11, as without the package qt6-wayland.
        bare = self.tmp / "bare"
        (bare / "plugins" / "platforms").mkdir(parents=True)
        (bare / "plugins" / "platforms" / "libqxcb.so").symlink_to(
            QT_PLUGINS / "platforms" / "libqxcb.so")
        shutil.copy(kalvo_exe(), bare / "kalvo")
        (bare / "qt.conf").write_text(f"[Paths]\nPlugins={bare / 'plugins'}\n")

        wayland = {"XDG_RUNTIME_DIR": self.session["XDG_RUNTIME_DIR"],
                   "WAYLAND_DISPLAY": self.session["WAYLAND_DISPLAY"]}
        cases = [  # (what, program, environment, reason)
            ("no display at all", kalvo_exe(), {},
             "Keine Anzeige erreichbar: weder WAYLAND_DISPLAY noch DISPLAY ist gesetzt."),
            ("a Wayland session without the Wayland plugin", bare / "kalvo",
             {**wayland, "XDG_SESSION_TYPE": "wayland"},
             "Qt fehlt das Plugin für Wayland (Paket qt6-wayland)."),
            ("a platform that does not exist", kalvo_exe(), {"QT_QPA_PLATFORM": "keine"},
             "Qt kann die Plattform „keine“ nicht benutzen."),
            ("an X display that does not answer", kalvo_exe(), {"DISPLAY": ":999"},
             "Qt kann die Anzeige nicht benutzen."),
        ]
        for what, program, extra, reason in cases:
            with self.subTest(what):
                env = {**base_environment(self.config_home), **extra}
                result = self.run_with_journal(env, [str(program)])
                message = f"Tarvo Mehrwertsteuer kann nicht starten: {reason}"
                self.assertEqual(result["code"], 1, result["stderr"])
                self.assertIn(f"kalvo: {message}\n", result["stderr"])
                self.assertIn("kalvo: Qt: ", result["stderr"])  # Qt's own words follow
                entries = [e for e in result["journal"] if "SYSLOG_IDENTIFIER=kalvo" in e]
                self.assertEqual(len(entries), 1, result["journal"])
                self.assertIn(f"MESSAGE={message}\n", entries[0])
                self.assertIn("PRIORITY=2\n", entries[0])
                self.assertFalse(self.ini.exists())


def main():
    ProgramCase.session = load_session()
    if ProgramCase.session is None:
        print("test_program: SKIPPED, no Wayland session (tests/wayland/session start DIR and "
              "KALVO_WAYLAND_SESSION=DIR)", file=sys.stderr)
        sys.exit(77)
    result = unittest.main(argv=sys.argv[:1] + sys.argv[1:], exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
