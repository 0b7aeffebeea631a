"""The program as a screen reader gets it: AT-SPI on the end-to-end rig's display.

    bus = kalvo_a11y.AccessibilityBus(rig)   # a private session bus with at-spi2-core's bus on it
    atspi = bus.client()                      # pyatspi, connected to that bus; events are recorded
    program = rig.start([exe], config_home, env=bus.program_env())
    app = atspi.application(program.pid)
    frame = atspi.frame(app)
    atspi.wait_for(lambda: atspi.events_since(mark, "focus:"))

The session bus is a dbus-daemon of our own (its pid is the one we stop), at-spi-bus-launcher
starts the accessibility bus and its registry on it, and the program enables Qt's AT-SPI bridge
with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1. libatspi keeps its bus connection for the life of the
process: one AccessibilityBus per test script. Needs Debian's python3 with python3-pyatspi.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path
from typing import Any, NamedTuple

from kalvo_e2e import TIMEOUT, Program

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

# What the client listens to: every event the program is asked to send.
EVENTS = (
    "focus:",
    "object:state-changed:focused",
    "object:state-changed:showing",
    "object:text-changed",
    "object:property-change:accessible-name",
    "object:property-change:accessible-description",
    "object:children-changed",
)


class Unavailable(Exception):
    """The machine lacks what an AT-SPI client needs (the test is skipped, loudly)."""


def child_pids(pid):
    """The pids of a process's children (ps, once)."""
    out = subprocess.run(["ps", "-o", "pid=", "--ppid", str(pid)], stdout=subprocess.PIPE,
                         text=True, check=False).stdout
    return [int(p) for p in out.split()]


class AccessibilityBus:
    """A session bus with the accessibility bus of at-spi2-core; stop() ends what it started."""

    def __init__(self, rig):
        self.rig = rig
        self.started = []  # Programs and pids, stopped in reverse order
        if not Path(LAUNCHER).is_file():
            raise Unavailable(f"{LAUNCHER} is missing (package at-spi2-core)")
        if not shutil.which("dbus-daemon"):
            raise Unavailable("dbus-daemon is missing (package dbus-daemon)")
        try:
            from gi.repository import Gio, GLib
        except ImportError as error:
            raise Unavailable(f"no GObject introspection for {sys.executable}: {error}")
        fd, log = tempfile.mkstemp(prefix="dbus-session-", suffix=".log", dir=rig.log_dir)
        os.close(fd)
        daemon = Program(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                         rig.environ(), log)
        self.started.append(daemon)
        # Its first line of output; complaints (an fd limit it may not raise) follow on stderr.
        self.address = self._wait(
            lambda: next((line for line in Path(log).read_text().splitlines()
                          if line.startswith("unix:")), None),
            "the session bus")
        env = rig.environ({"DBUS_SESSION_BUS_ADDRESS": self.address})
        fd, log = tempfile.mkstemp(prefix="at-spi-bus-", suffix=".log", dir=rig.log_dir)
        os.close(fd)
        self.launcher = Program([LAUNCHER, "--launch-immediately"], env, log)
        self.started.append(self.launcher)
        self.session = Gio.DBusConnection.new_for_address_sync(
            self.address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)

        def launched():
            reply = self.session.call_sync(
                "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)), None,
                Gio.DBusCallFlags.NONE, 2000, None)
            return reply.unpack()[0]

        self._wait(launched, "the accessibility bus")
        # What a desktop does when the user switches a screen reader on.
        self.session.call_sync(
            "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
            GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
            None, Gio.DBusCallFlags.NONE, 5000, None)
        # The launcher's own children: the accessibility bus and, later, the registry it starts.
        self.helpers = set()

    def _wait(self, probe, what):
        deadline = time.monotonic() + TIMEOUT
        while True:
            try:
                result = probe()
            except Exception:  # not up yet
                result = None
            if result:
                return result
            if time.monotonic() > deadline:
                self.stop()
                raise Unavailable(f"{what} did not come up within {TIMEOUT} s")
            time.sleep(0.1)

    def program_env(self):
        """What a program needs to talk to this bus with its AT-SPI bridge on."""
        return {"DBUS_SESSION_BUS_ADDRESS": self.address, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}

    def client(self):
        """pyatspi on this bus (once per process)."""
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.address
        os.environ["DISPLAY"] = self.rig.exports["DISPLAY"]
        client = Client()
        self.note_helpers()
        return client

    def note_helpers(self):
        """Remembers the processes the launcher started (the accessibility bus, the registry), so
        that stop() ends exactly those."""
        for pid in child_pids(self.launcher.pid):
            self.helpers.add(pid)
            self.helpers.update(child_pids(pid))

    def stop(self):
        if self.started:
            self.note_helpers()
        for item in reversed(self.started):
            item.stop()
        self.started = []
        for pid in sorted(self.helpers):
            try:
                os.kill(pid, 15)
            except ProcessLookupError:
                pass
        self.helpers = set()


class Event(NamedTuple):
    type: str
    role: str
    name: str
    detail1: int
    data: Any  # the inserted or deleted text, the added child as (role, name), ...
    source: Any


class Node(NamedTuple):
    role: str
    name: str
    description: str
    states: frozenset
    accessible: Any


class Client:
    """pyatspi, recording every event of EVENTS with the name its source had when it came."""

    def __init__(self):
        try:
            import gi

            gi.require_version("Atspi", "2.0")
            import pyatspi
            from gi.repository import GLib
        except (ImportError, ValueError) as error:
            raise Unavailable(f"no pyatspi for {sys.executable}: {error}")
        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()
        self.events = []
        pyatspi.Registry.registerEventListener(self._record, *EVENTS)

    def _record(self, event):
        self.events.append(self._resolved(Event(event.type, None, None, event.detail1,
                                                event.any_data, event.source)))

    @staticmethod
    def _resolved(event):
        """The event with its source's role and name, and an added child as (role, name); a source
        that does not answer yet is asked again later (events_since)."""
        try:
            role, name = event.source.getRoleName(), event.source.name
            data = event.data
            if hasattr(data, "getRoleName"):
                data = (data.getRoleName(), data.name)
        except Exception:  # busy or gone
            return event
        return event._replace(role=role, name=name, data=data)

    def pump(self, seconds=0.0):
        """Handles what has arrived (events, replies), for at least the given time."""
        deadline = time.monotonic() + seconds
        while True:
            while self.context.iteration(False):
                pass
            if time.monotonic() >= deadline:
                return
            time.sleep(0.02)

    def mark(self):
        """A point in the event log: events_since(mark) are the ones that came after it."""
        self.pump()
        return len(self.events)

    def events_since(self, mark, prefix=""):
        self.pump()
        for i in range(mark, len(self.events)):
            if self.events[i].role is None:
                self.events[i] = self._resolved(self.events[i])
        return [e for e in self.events[mark:] if e.type.startswith(prefix)]

    def wait_for(self, probe, timeout=TIMEOUT, what="the condition"):
        """probe()'s first true result, pumping events meanwhile."""
        deadline = time.monotonic() + timeout
        while True:
            self.pump()
            result = probe()
            if result:
                return result
            if time.monotonic() > deadline:
                raise TimeoutError(f"{what} did not come within {timeout} s")
            time.sleep(0.05)

    # --- the tree ----------------------------------------------------------------------------

    def application(self, pid, timeout=TIMEOUT):
        """The application of process pid, once it has a frame."""

        def find():
            desktop = self.pyatspi.Registry.getDesktop(0)
            desktop.clear_cache()
            for app in desktop:
                if app is not None and app.get_process_id() == pid and self.frames(app):
                    return app
            return None

        return self.wait_for(find, timeout, f"the application of process {pid}")

    def frames(self, app):
        return [c for c in app if c is not None and c.getRoleName() == "frame"]

    def node(self, accessible):
        states = frozenset(self.pyatspi.stateToString(s) for s in accessible.getState().getStates())
        return Node(accessible.getRoleName(), accessible.name, accessible.description, states,
                    accessible)

    def walk(self, root):
        """Every object below root, depth first, as Nodes (fresh: the client's cache cleared)."""
        root.clear_cache()
        found = []

        def visit(accessible):
            for child in accessible:
                if child is None:
                    continue
                found.append(self.node(child))
                visit(child)

        visit(root)
        return found

    def children(self, accessible):
        accessible.clear_cache()
        return [self.node(c) for c in accessible if c is not None]

    def find(self, root, role, name):
        """The one object below root with this role and name."""
        hits = [n for n in self.walk(root) if n.role == role and n.name == name]
        if len(hits) != 1:
            raise AssertionError(f"{len(hits)} objects {role!r} {name!r} below {root.name!r}")
        return hits[0].accessible

    def focused(self, root):
        """The objects below root that claim the focused state."""
        return [n for n in self.walk(root) if "focused" in n.states]

    @staticmethod
    def text(accessible):
        accessible.clear_cache()
        return accessible.queryText().getText(0, -1)

    @staticmethod
    def actions(accessible):
        """[(name, key binding)] of an object's actions."""
        action = accessible.queryAction()
        return [(action.getName(i), action.getKeyBinding(i)) for i in range(action.nActions)]

    @staticmethod
    def do_action(accessible, name):
        action = accessible.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index(name))
