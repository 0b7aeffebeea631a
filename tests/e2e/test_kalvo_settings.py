#!/usr/bin/env python3
"""Start, close and the settings file: what the first start selects, what a close through the
window manager (Alt+F4) writes into $XDG_CONFIG_HOME/Quorvath-Software/kalvo/kalvo.ini, what the
next start makes of it, that the exit command writes nothing, a settings file that is no integer,
settings files that are named pipes, and one of 70 MiB.

    KALVO_RIG_DIR=/tmp/rig KALVO_EXE=build/bin/kalvo python3 tests/e2e/test_kalvo_settings.py
"""

import os
import stat
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from kalvo_e2e import TITLE, KalvoCase, kalvo_exe, main  # noqa: E402

HEADER = "Netto\tBrutto\tUSt\t%\r\n"
SCREEN = (1024, 768)


class SettingsCase(KalvoCase):
    def add_100(self, program, win):
        """Net 100, F2 and Ctrl+Y: the one line of the clipboard text, which shows the rate."""
        self.rig.key(win, "Tab")
        self.rig.type(win, "100")
        self.rig.key(win, "F2")
        text = self.copy_table(program, win)
        self.assertTrue(text.startswith(HEADER), repr(text))
        return text[len(HEADER):]

    def stored_position(self):
        ini = self.read_ini()
        return int(ini[("Lage", "links")]), int(ini[("Lage", "oben")])

    def files(self):
        """Every file below the settings home with its bytes and modification time."""
        return {
            p: (p.read_bytes(), p.stat().st_mtime_ns)
            for p in sorted(self.config_home.rglob("*"))
            if p.is_file()
        }

    def wait_frame(self, win, position):
        """The frame's top-left corner once it is at position, or where it is after the wait."""
        try:
            self.wait_until(lambda: self.rig.frame(win)[:2] == position, timeout=3)
        except TimeoutError:
            pass
        return tuple(self.rig.frame(win)[:2])

    def box_text(self, box):
        """The text of a message box. Its text can be selected with the mouse: a triple click on
        it selects all of it into the PRIMARY selection, which the program then serves."""
        width = self.rig.geometry(box).width
        for x, y in ((width // 2, 20), (90, 20), (width // 2, 28), (90, 28)):
            self.rig.activate(box)
            self.rig.run(["xdotool", "mousemove", "--window", str(box), str(x), str(y)])
            self.rig.run(["xdotool", "click", "--repeat", "3", "--delay", "80", "1"])
            try:
                text = self.wait_until(
                    lambda: self.rig.run(["xclip", "-o", "-selection", "primary"], timeout=3,
                                         check=False),
                    timeout=2,
                )
            except TimeoutError:
                continue
            return text
        self.fail("no text selected in the message box")

    def make_fifo(self, path):
        path.parent.mkdir(parents=True, exist_ok=True)
        os.mkfifo(path)
        return path

    def assert_fifo(self, path):
        self.assertTrue(stat.S_ISFIFO(os.lstat(path).st_mode), f"{path} is no named pipe any more")


class FirstStartTest(SettingsCase):
    def test_without_settings_deutschland_is_selected_and_the_close_stores_it(self):
        program, win = self.start_kalvo()
        self.assertEqual(self.add_100(program, win), "100,00\t119,00\t19,00\t19\r\n")
        frame = self.rig.frame(win)
        self.close_window(program, win)
        self.assertEqual(
            self.ini.read_text(encoding="utf-8"),
            f"[Staat]\nNummer=4\n[Lage]\nlinks={frame.x}\noben={frame.y}\n"
            "[Darstellung]\ngross=0\n",
        )

    def test_a_state_chosen_by_its_shortcut_is_stored_and_comes_back(self):
        owner = self.rig.own_clipboard("vorher")
        self.addCleanup(owner.stop)
        program, win = self.start_kalvo()
        self.rig.key(win, "Tab")
        self.rig.type(win, "100")
        self.rig.key(win, "ctrl+c")  # Schweiz, although the focus is in an amount field
        self.settle(program, win)
        self.assertTrue(owner.running(), "Ctrl+C took the clipboard")
        self.assertEqual(self.rig.clipboard(), "vorher")
        frame = self.rig.frame(win)
        self.close_window(program, win)
        self.assertEqual(self.read_ini()[("Staat", "Nummer")], "23")
        self.assertEqual(self.stored_position(), (frame.x, frame.y))

        program, win = self.start_kalvo()
        self.assertEqual(self.add_100(program, win), "100,00\t107,70\t7,70\t7,7\r\n")

    def test_the_window_stands_where_the_settings_say(self):
        program, win = self.start_kalvo()
        self.assertEqual(self.wait_frame(win, (290, 180)), (290, 180))
        self.close_window(program, win)
        self.assertEqual(self.stored_position(), (290, 180))

        self.write_ini("[Lage]\nlinks=500\noben=300\n")
        program, win = self.start_kalvo()
        self.assertEqual(self.wait_frame(win, (500, 300)), (500, 300))



class ExitCommandTest(SettingsCase):
    def exit_through_the_menu(self):
        program, win = self.start_kalvo()
        self.rig.key(win, "ctrl+c", "F12")  # a state and the double size that a close would store
        self.settle(program, win)
        self.rig.key(win, "F5", "Up", "Return")  # "Schließen", the menu's last item
        self.assertEqual(program.wait(), 0, program.output())

    def test_the_exit_command_leaves_the_settings_file_as_it_was(self):
        self.write_ini(b"; eigene Zeile\r\n[Staat]\r\nNummer=7\r\n[Lage]\r\nlinks=100\r\n"
                       b"oben=50\r\n")
        files = self.files()
        self.exit_through_the_menu()
        self.assertEqual(self.files(), files)

    def test_the_exit_command_creates_no_settings_file(self):
        self.exit_through_the_menu()
        self.assertEqual(self.files(), {})


class BadSettingsTest(SettingsCase):
    def box_text(self, box):
        """The text of a one-line message box: a triple click on it selects the line, which X
        then holds as the PRIMARY selection."""
        self.rig.activate(box)
        width = self.rig.geometry(box).width
        self.rig.run(["xdotool", "mousemove", "--window", str(box), str(width // 2), "20",
                      "click", "--repeat", "3", "--delay", "50", "1"])
        return self.wait_until(
            lambda: self.rig.run(["xclip", "-selection", "primary", "-o"], check=False),
            what="the selected text of the box")

    def test_a_state_number_that_is_no_integer_is_reported_and_the_program_goes_on(self):
        self.write_ini("[Staat]\nNummer=x\n")
        program = self.rig.start([str(kalvo_exe())], config_home=self.config_home)
        self.addCleanup(program.stop)
        box, title = self.wait_box(program)
        self.assertEqual(title, TITLE)
        win = self.main_window(program)
        self.assertEqual(self.rig.transient_for(box), win)
        self.assertEqual(self.box_text(box), "'x' ist kein gültiger Integerwert.")
        shot = self.rig.screenshot(self.output_dir() / "settings-error.png")
        print(f"\nthe error box \"'x' ist kein gültiger Integerwert.\": {shot}", file=sys.stderr)

        self.rig.key(box, "Return")
        self.rig.wait_window_gone(box)
        frame = self.rig.frame(win)
        self.assertTrue(
            frame.x >= 0 and frame.y >= 0
            and frame.x + frame.width <= SCREEN[0] and frame.y + frame.height <= SCREEN[1],
            f"the main window is not on the screen: {frame}",
        )
        self.rig.key(win, "ctrl+d")  # Deutschland
        self.assertEqual(self.add_100(program, win), "100,00\t119,00\t19,00\t19\r\n")
        self.close_window(program, win)
        self.assertEqual(self.read_ini()[("Staat", "Nummer")], "4")

        # The values written by that close read back without a box.
        program, win = self.start_kalvo()
        self.assertEqual(self.add_100(program, win), "100,00\t119,00\t19,00\t19\r\n")
        self.assertEqual([w for w, _ in self.rig.windows(program.pid)], [win])


class NotAFileTest(SettingsCase):
    """A settings file that is a named pipe nobody writes into: reading it would wait for ever."""

    def test_a_named_pipe_as_settings_file_reads_as_none_and_the_close_says_so(self):
        self.make_fifo(self.ini)
        started = time.monotonic()
        program = self.rig.start([str(kalvo_exe())], config_home=self.config_home)
        self.addCleanup(program.stop)
        win = self.main_window(program, timeout=5)
        self.assertEqual(self.wait_frame(win, (290, 180)), (290, 180))
        self.assertLess(time.monotonic() - started, 8)
        self.assertEqual(self.add_100(program, win), "100,00\t119,00\t19,00\t19\r\n")

        self.rig.key(win, "alt+F4")
        box, title = self.wait_box(program)
        self.assertEqual(title, TITLE)
        self.assertEqual(self.box_text(box), f"In {self.ini} kann nicht geschrieben werden.")
        self.rig.key(box, "Return")
        self.rig.wait_window_gone(box)
        self.assertTrue(program.running())
        self.assertEqual([w for w, _ in self.rig.windows(program.pid)], [win])

        self.rig.key(win, "F5", "Up", "Return")  # "Schließen" ends it without writing
        self.assertEqual(program.wait(), 0, program.output())
        self.assert_fifo(self.ini)

    def test_a_named_pipe_as_kalvo_INI_stops_the_choice_of_oesterreich(self):
        fifo = self.make_fifo(self.config_home / "Quorvath-Software" / "kalvo.INI")
        program, win = self.start_kalvo()
        self.rig.key(win, "ctrl+a")  # Österreich
        box, _ = self.wait_box(program)
        self.assertEqual(self.box_text(box), "In kalvo.INI kann nicht geschrieben werden.")
        self.rig.key(box, "Return")
        self.rig.wait_window_gone(box)
        # Deutschland stays chosen, and the close stores it.
        self.assertEqual(self.add_100(program, win), "100,00\t119,00\t19,00\t19\r\n")
        self.close_window(program, win)
        self.assertEqual(self.read_ini()[("Staat", "Nummer")], "4")
        self.assert_fifo(fifo)


class LargeFileTest(SettingsCase):
    def test_a_settings_file_of_70_mib_is_read_and_kept_by_the_close(self):
        head = b"; eigene Zeile\n[Staat]\nNummer=23\n[Fremd]\nx="
        zeros = 70 * 1024 * 1024  # one long line of NUL bytes, left as a hole in the file
        tail = b"\n[Ende]\nk=v\n"
        self.ini.parent.mkdir(parents=True)
        with open(self.ini, "wb") as f:
            f.write(head)
            f.truncate(len(head) + zeros)
            f.seek(0, os.SEEK_END)
            f.write(tail)

        program, win = self.start_kalvo()
        self.assertEqual(self.add_100(program, win), "100,00\t107,70\t7,70\t7,7\r\n")  # Schweiz
        frame = self.rig.frame(win)
        self.rig.key(win, "alt+F4")
        self.assertEqual(program.wait(timeout=60), 0, program.output())

        tail += (f"[Lage]\nlinks={frame.x}\noben={frame.y}\n[Darstellung]\ngross=0\n").encode()
        self.assertEqual(self.ini.stat().st_size, len(head) + zeros + len(tail))
        with open(self.ini, "rb") as f:
            self.assertEqual(f.read(len(head)), head)
            left = zeros
            while left:
                chunk = f.read(min(left, 1 << 20))
                self.assertTrue(chunk and chunk.count(0) == len(chunk), f"at {f.tell()}")
                left -= len(chunk)
            self.assertEqual(f.read(), tail)


class RatesSectionTest(SettingsCase):
    def test_a_rate_brought_up_to_date_in_the_settings_file_is_applied_and_kept(self):
        section = "[Saetze]\nCH=8.1\n"
        self.write_ini(section)
        program, win = self.start_kalvo()
        self.rig.key(win, "Tab")  # into the net field
        self.rig.key(win, "ctrl+c")  # Schweiz, which puts the focus into the rate field
        self.rig.key(win, "Tab")  # back into the net field
        self.rig.type(win, "100")
        self.rig.key(win, "F2")
        text = self.copy_table(program, win)
        self.assertEqual(text, HEADER + "100,00\t108,10\t8,10\t8,1\r\n")
        self.close_window(program, win)
        written = self.ini.read_text(encoding="utf-8")
        self.assertTrue(written.startswith(section), written)
        self.assertEqual(self.read_ini()[("Staat", "Nummer")], "23")


if __name__ == "__main__":
    main()
