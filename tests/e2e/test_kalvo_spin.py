#!/usr/bin/env python3
"""The rate's spin arrows on a real X server: a click steps once, a held arrow repeats, and an
arrow the pointer was dragged off holds still. Results are read only from the clipboard text of
the record table (its last column is the rate).

    KALVO_RIG_DIR=/tmp/rig KALVO_EXE=build/bin/kalvo python3 tests/e2e/test_kalvo_spin.py
"""

import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from kalvo_e2e import KalvoCase, main  # noqa: E402

HEADER = "Netto\tBrutto\tUSt\t%\r\n"
# SpinButton1 is the 20 x 24 box at (147, 7) of the client area: its upper arrow and a point
# well below it, on the window's background.
UP = (157, 12)
OFF = (157, 90)


class SpinTest(KalvoCase):
    def rate_of_a_line(self, program, win):
        """Net 100 and F2, then the rate column of the line the clipboard text shows."""
        self.rig.key(win, "Tab")  # the focus moves from the rate field to the net field
        self.rig.type(win, "100")
        self.rig.key(win, "F2")
        text = self.copy_table(program, win)
        self.assertTrue(text.startswith(HEADER), repr(text))
        return text[len(HEADER):].rstrip("\r\n").split("\t")[3]

    def mouse(self, win, *args):
        self.rig.run(["xdotool", *args])

    def test_an_arrow_dragged_off_while_held_does_not_step(self):
        program, win = self.start_kalvo()
        self.rig.activate(win)
        self.mouse(win, "mousemove", "--window", str(win), *map(str, UP))
        self.mouse(win, "mousedown", "1")
        self.mouse(win, "mousemove", "--window", str(win), *map(str, OFF))
        time.sleep(1.5)  # long past the first repeat (400 ms) and a dozen more (100 ms each)
        self.mouse(win, "mouseup", "1")
        self.assertEqual(self.rate_of_a_line(program, win), "19")

    def test_a_click_steps_once(self):
        program, win = self.start_kalvo()
        self.rig.click(win, *UP)
        self.assertEqual(self.rate_of_a_line(program, win), "20")


if __name__ == "__main__":
    main()
