#!/usr/bin/env python3
"""The amount fields on a real X server, driven as a user would: keys with Alt, Meta and
Ctrl+Alt, pastes of every kind while the calculator is open, clicks between the calculator's keys,
Tab and clicks away from an open calculator, and the calculator button of a field without the
focus. The outcome is read only from the table that F2 fills, as Ctrl+Y copies it.

    KALVO_RIG_DIR=/tmp/rig KALVO_EXE=build/bin/kalvo python3 tests/e2e/test_kalvo_amounts.py
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from kalvo_e2e import KalvoCase, main  # noqa: E402

HEADER = "Netto\tBrutto\tUSt\t%\r\n"

# Client-area points of the window at normal size: the net field's text, the gross field's
# calculator button and the rate field's text.
NET_TEXT = (90, 52)
GROSS_BUTTON = (157, 116)
RATE_TEXT = (100, 19)
# Points of the calculator popup (its keypad sits one pixel inside its frame): the key "5" and
# the gap between the keys "4" and "5".
KEY_5 = (40, 40)
GAP_4_5 = (28, 40)


def line(net, gross, vat, rate):
    return f"{net}\t{gross}\t{vat}\t{rate}\r\n"


class AmountCase(KalvoCase):
    def table(self, program, win, *lines):
        self.assertEqual(self.copy_table(program, win), HEADER + "".join(lines))

    def open_calculator(self, program, win):
        """Alt+Down in the focused field; the calculator's window once it shows."""
        self.rig.key(win, "alt+Down")
        popups = self.wait_until(lambda: self.rig.popups(program.pid), what="the calculator")
        self.assertEqual(len(popups), 1, popups)
        return popups[0]

    def pointer(self, popup, point, *buttons):
        """Moves the pointer to a point of the calculator (which is never activated) and runs
        xdotool's button commands there ("click 1", "mousedown 1", ...)."""
        _, where = popup
        self.rig.run(["xdotool", "mousemove", str(where.x + point[0]), str(where.y + point[1])])
        for command in buttons:
            self.rig.run(["xdotool", *command.split()])

    def wait_closed(self, program):
        self.wait_until(lambda: not self.rig.popups(program.pid), what="the calculator's closing")


class ModifierKeyTest(AmountCase):
    def test_keys_with_alt_meta_or_ctrl_alt_type_nothing(self):
        # Without a line the copy command is disabled and the clipboard keeps this.
        before = self.rig.own_clipboard("vorher")
        self.addCleanup(before.stop)
        program, win = self.start_kalvo()
        self.rig.key(win, "Tab")
        self.rig.type(win, "12")
        # System keys and combinations that no menu claims.
        self.rig.key(win, "alt+q", "alt+x", "alt+z", "alt+5", "super+q", "ctrl+alt+q")
        self.rig.key(win, "F2")
        self.table(program, win, line("12,00", "14,28", "2,28", "19"))


class PasteUnderTheCalculatorTest(AmountCase):
    def test_no_paste_changes_the_text_while_the_calculator_is_open(self):
        clipboard = self.rig.own_clipboard("200")
        self.addCleanup(clipboard.stop)
        selection = self.rig.own_clipboard("300", selection="primary")
        self.addCleanup(selection.stop)
        program, win = self.start_kalvo()
        self.rig.key(win, "Tab")
        self.rig.type(win, "100")
        routes = [
            ("ctrl+v", lambda: self.rig.key(win, "ctrl+v")),
            ("shift+Insert", lambda: self.rig.key(win, "shift+Insert")),
            ("middle button", lambda: self.rig.click(win, *NET_TEXT, button=2)),
        ]
        for name, paste in routes:
            with self.subTest(name):
                self.open_calculator(program, win)
                paste()
                self.rig.key(win, "Escape")
                self.wait_closed(program)
                self.rig.key(win, "F2")
        self.assertTrue(clipboard.running() and selection.running(), "a paste source went away")
        self.table(program, win, *[line("100,00", "119,00", "19,00", "19")] * len(routes))


class CalculatorClickTest(AmountCase):
    def test_a_release_that_no_key_takes_leaves_the_calculator_open(self):
        program, win = self.start_kalvo()
        self.rig.key(win, "Tab")
        self.rig.type(win, "100")
        # A click between "4" and "5": nothing happens, the pending "+" stays.
        popup = self.open_calculator(program, win)
        self.rig.key(win, "plus")
        self.pointer(popup, GAP_4_5, "click 1")
        self.rig.key(win, "5", "Return")
        self.wait_closed(program)
        self.rig.key(win, "F2")
        # Pressing "5" and sliding off it before the release: no key, and no end.
        popup = self.open_calculator(program, win)
        self.rig.key(win, "plus")
        self.pointer(popup, KEY_5, "mousedown 1")
        self.pointer(popup, GAP_4_5, "mouseup 1")
        self.rig.key(win, "7", "Return")
        self.wait_closed(program)
        self.rig.key(win, "F2")
        self.table(
            program,
            win,
            line("105,00", "124,95", "19,95", "19"),
            line("112,00", "133,28", "21,28", "19"),
        )


class LeavingTheCalculatorTest(AmountCase):
    def test_tab_with_the_calculator_open_moves_on_to_the_vat_field(self):
        program, win = self.start_kalvo()
        self.rig.key(win, "Tab")
        self.rig.type(win, "100")
        self.open_calculator(program, win)
        self.rig.key(win, "Tab")
        self.wait_closed(program)
        self.rig.type(win, "7")  # the VAT amount
        self.rig.key(win, "F2")
        self.table(program, win, line("36,84", "43,84", "7,00", "19"))

    def test_a_click_on_the_rate_field_with_the_calculator_open_moves_there(self):
        program, win = self.start_kalvo()
        self.rig.key(win, "Tab")
        self.rig.type(win, "100")
        self.open_calculator(program, win)
        self.rig.click(win, *RATE_TEXT)
        self.wait_closed(program)
        self.rig.key(win, "Home", "shift+End")
        self.rig.type(win, "7")  # the rate
        self.rig.key(win, "F2")
        self.table(program, win, line("100,00", "107,00", "7,00", "7"))


class ButtonOfAnotherFieldTest(AmountCase):
    def test_the_button_of_a_field_without_the_focus_selects_its_text(self):
        program, win = self.start_kalvo()
        self.rig.key(win, "Tab")
        self.rig.type(win, "100")
        self.rig.click(win, *GROSS_BUTTON)
        self.wait_until(lambda: self.rig.popups(program.pid), what="the calculator")
        self.rig.key(win, "Escape")
        self.wait_closed(program)
        self.rig.type(win, "50")  # replaces the gross amount 119
        self.rig.key(win, "F2")
        self.table(program, win, line("42,02", "50,00", "7,98", "19"))


if __name__ == "__main__":
    main()
