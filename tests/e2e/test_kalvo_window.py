#!/usr/bin/env python3
"""The main window on a real X server with a window manager: its sizes (double size, side
panel), the drop-down calculator beside the keyboard focus, and the information boxes with the
window kept on top.

    KALVO_RIG_DIR=/tmp/rig KALVO_EXE=build/bin/kalvo python3 tests/e2e/test_kalvo_window.py
"""

import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from kalvo_e2e import KalvoCase, main  # noqa: E402

HEADER = "Netto\tBrutto\tUSt\t%\r\n"
ABOVE = "_NET_WM_STATE_ABOVE"


class WindowCase(KalvoCase):
    def main_window_where(self, program, test, what):
        """The main window once test(window) holds: the window is created anew whenever it goes
        on top or off it."""
        return self.wait_until(
            lambda: next((w for w in [self.main_window(program)] if test(w)), None), what=what
        )


class SizeTest(WindowCase):
    def press_side_button(self, win, scale):
        # The button ">"/"<" is the 13 x 13 square at (194, 118) of the client area.
        self.rig.click(win, int(200.5 * scale), int(124.5 * scale))

    def test_double_size_and_side_panel_give_the_client_sizes_and_double_size_is_stored(self):
        program, win = self.start_kalvo()
        self.assertEqual(self.wait_size(win, (207, 131)), (207, 131))
        steps = [  # (what, client size afterwards)
            ("F12", (414, 262)),
            ("side", (694, 262)),
            ("F12", (347, 131)),  # back to normal while expanded
            ("F12", (694, 262)),
            ("side", (414, 262)),
        ]
        scale = 1
        for step, size in steps:
            if step == "F12":
                self.rig.key(win, "F12")
                scale = 3 - scale
            else:
                self.press_side_button(win, scale)
            self.assertEqual(self.wait_size(win, size), size, f"after {step}")
        self.close_window(program, win)
        self.assertEqual(self.read_ini()[("Darstellung", "gross")], "1")

        program, win = self.start_kalvo()
        self.assertEqual(self.wait_size(win, (414, 262)), (414, 262), "double size at start")
        self.rig.key(win, "F12")  # its check mark came back with it: F12 switches it off
        self.assertEqual(self.wait_size(win, (207, 131)), (207, 131))


class CalculatorTest(WindowCase):
    def assert_focus_stays(self, win):
        self.assertEqual(self.rig.focus(), win, "the keyboard focus left the main window")
        self.assertEqual(self.rig.active_window(), win)

    def test_the_drop_down_calculator_hands_its_result_to_the_field_without_taking_the_focus(self):
        program, win = self.start_kalvo()
        self.rig.key(win, "Tab", "alt+Down")  # the net field's calculator
        popups = self.wait_until(lambda: self.rig.popups(program.pid), what="the calculator")
        self.assertEqual(len(popups), 1, popups)
        calculator, _ = popups[0]
        # Not managed by the window manager: no taskbar entry, never activated.
        self.assertNotIn(calculator, [w for w, _ in self.rig.windows()])
        self.assert_focus_stays(win)
        for key in ("2", "plus", "3"):
            self.rig.key(win, key)
            self.assertEqual([w for w, _ in self.rig.popups(program.pid)], [calculator])
            self.assert_focus_stays(win)
        self.rig.key(win, "Return")
        self.wait_until(lambda: not self.rig.popups(program.pid), what="the calculator's closing")
        self.assert_focus_stays(win)
        self.rig.key(win, "F2")
        line = "5,00\t5,95\t0,95\t19\r\n"
        self.assertEqual(self.copy_table(program, win), HEADER + line)

        # Escape closes it and the field keeps its number.
        self.rig.key(win, "alt+Down")
        self.wait_until(lambda: self.rig.popups(program.pid), what="the calculator")
        self.rig.key(win, "9", "Escape")
        self.wait_until(lambda: not self.rig.popups(program.pid), what="the calculator's closing")
        self.assert_focus_stays(win)
        self.rig.key(win, "F2")
        self.assertEqual(self.copy_table(program, win), HEADER + line + line)


class StayOnTopTest(WindowCase):
    def test_switching_stay_on_top_leaves_the_window_where_it_is(self):
        program, win = self.start_kalvo()
        self.rig.key(win, "F7")  # the first switch may still meet the start's placement
        win = self.main_window_where(program, lambda w: ABOVE in self.rig.window_state(w), "top")
        self.settle(program, win)
        where = tuple(self.rig.frame(win)[:2])
        # The switch goes wrong only now and then: enough of them that a fault shows.
        for switch in range(20):
            old, on_top = win, switch % 2 == 1
            self.rig.key(win, "F7")
            win = self.main_window_where(
                program,
                lambda w: w != old and (ABOVE in self.rig.window_state(w)) == on_top,
                "the window created anew",
            )
            self.settle(program, win)
            self.assertEqual(tuple(self.rig.frame(win)[:2]), where, f"after switch {switch + 1}")


class FocusAfterStayOnTopTest(WindowCase):
    def test_a_field_left_after_the_switch_still_checks_its_text(self):
        """The exit check of an amount field ("+" does not read) runs on Tab after F7, as before
        it: the window is the active one again once its native window was created anew."""
        program, win = self.start_kalvo()
        self.rig.key(win, "Tab")  # into the net field
        # "+" alone cannot be typed, but it stays when the 5 of "+5" is deleted.
        self.rig.type(win, "5")
        self.rig.key(win, "Home")
        self.rig.type(win, "+")
        self.rig.key(win, "End", "BackSpace")
        self.rig.key(win, "F7")
        win = self.main_window_where(program, lambda w: ABOVE in self.rig.window_state(w), "top")
        # No settle() here: the options menu's closing would make the window active again.
        self.rig.key(win, "Tab")
        box, title = self.wait_box(program)
        self.assertEqual(title, "Tarvo Mehrwertsteuer")
        self.rig.key(box, "Return")


class PlaceTest(WindowCase):
    """What the program records of its place: the close writes it, the options menu opens from it
    (F5: outer left + 10, top + 40) and the state menu beside it (a click on the letter code: to
    the left, on the flag: to the right). Re-creating the native window for stay on top must not
    spoil it."""

    def switch_on_top(self, program, win, on_top):
        self.rig.key(win, "F7")
        win = self.main_window_where(
            program,
            lambda w: w != win and (ABOVE in self.rig.window_state(w)) == on_top,
            "the window created anew",
        )
        self.settle(program, win)
        return win

    def popup_after(self, program, win, action):
        """The geometry of the menu that action opens, closed again afterwards."""
        action()
        popups = self.wait_until(lambda: self.rig.popups(program.pid), what="a menu")
        self.rig.key(win, "Escape")
        self.wait_until(lambda: not self.rig.popups(program.pid), what="the menu's closing")
        return popups[0][1]

    def test_stay_on_top_twice_then_alt_f4_stores_where_the_frame_stands(self):
        program, win = self.start_kalvo()
        self.settle(program, win)
        self.assertEqual(tuple(self.rig.frame(win)[:2]), (290, 180))
        for on_top in (True, False):
            win = self.switch_on_top(program, win, on_top)
        frame = self.rig.frame(win)
        self.assertEqual(tuple(frame[:2]), (290, 180))
        self.close_window(program, win)
        self.assertEqual((self.read_ini()[("Lage", "links")], self.read_ini()[("Lage", "oben")]),
                         ("290", "180"))

    def test_the_menus_open_where_the_frame_stands_after_every_switch(self):
        program, win = self.start_kalvo()
        # The switch spoils the recorded place only now and then: enough of them that it shows.
        for switch in range(10):
            with self.subTest(switch=switch):
                win = self.switch_on_top(program, win, switch % 2 == 0)
                frame = self.rig.frame(win)
                options = self.popup_after(program, win, lambda: self.rig.key(win, "F5"))
                self.assertEqual((options.x, options.y), (frame.x + 10, frame.y + 40))
                # The letter code at (10, 12) and the flag at (54, 12), 33 and 24 pixels wide.
                left = self.popup_after(program, win, lambda: self.rig.click(win, 26, 19))
                self.assertEqual(left.x + left.width, frame.x - 5)
                right = self.popup_after(program, win, lambda: self.rig.click(win, 66, 19))
                self.assertEqual(right.x, frame.x + frame.width + 10)
        where = tuple(self.rig.frame(win)[:2])
        self.close_window(program, win)
        ini = self.read_ini()
        self.assertEqual((int(ini[("Lage", "links")]), int(ini[("Lage", "oben")])), where)


class FixedSizeTest(WindowCase):
    """The window is never resized, maximized or full screen, whatever the window manager is
    asked; openbox offers no maximize for it in any of its sizes."""

    MAXIMIZE = {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                "_NET_WM_ACTION_RESIZE"}

    def allowed_actions(self, win):
        value = self.rig._property(win, "_NET_WM_ALLOWED_ACTIONS")
        return {a.strip() for a in value.split(",") if a.strip()}

    def request(self, win, action, state):
        """What a pager or a key binding sends: a _NET_WM_STATE message to the root window."""
        self.rig.run(["wmctrl", "-i", "-r", str(win), "-b", f"{action},{state}"])

    def test_maximize_and_full_screen_requests_change_nothing_in_any_size(self):
        program, win = self.start_kalvo()
        self.settle(program, win)
        where = tuple(self.rig.frame(win)[:2])
        layouts = [("collapsed", None, (207, 131)), ("double size", "F12", (414, 262)),
                   ("expanded", "side", (694, 262))]
        for name, step, size in layouts:
            with self.subTest(name):
                if step == "F12":
                    self.rig.key(win, "F12")
                elif step == "side":
                    self.rig.click(win, 401, 249)  # ">" at double size
                self.assertEqual(self.wait_size(win, size), size)
                actions = self.allowed_actions(win)
                self.assertIn("_NET_WM_ACTION_CLOSE", actions)
                self.assertFalse(actions & self.MAXIMIZE, actions)
                for state in ("maximized_vert,maximized_horz", "fullscreen"):
                    self.request(win, "add", state)
                    time.sleep(0.5)  # whatever the window manager makes of it
                    self.settle(program, win)
                    self.assertFalse({s for s in self.rig.window_state(win)
                                      if "MAXIMIZED" in s or "FULLSCREEN" in s})
                    self.assertEqual(self.wait_size(win, size), size, state)
                    self.assertEqual(tuple(self.rig.frame(win)[:2]), where, state)
        self.assertIsNone(program.process.poll())


class InformationBoxTest(WindowCase):
    def test_help_box_while_on_top_opens_and_closes_and_the_program_goes_on(self):
        program, win = self.start_kalvo()
        self.rig.key(win, "F7")
        win = self.main_window_where(
            program, lambda w: ABOVE in self.rig.window_state(w), "the window on top"
        )
        self.rig.key(win, "F1")
        box, title = self.wait_box(program)
        self.assertTrue(title.startswith("Informationen"), title)
        # The box is not hidden behind the window: that one is no longer on top meanwhile.
        self.main_window_where(
            program, lambda w: ABOVE not in self.rig.window_state(w), "the window off top"
        )
        self.rig.key(box, "Return")
        self.rig.wait_window_gone(box)
        win = self.main_window_where(
            program, lambda w: ABOVE in self.rig.window_state(w), "the window on top again"
        )
        self.rig.key(win, "Tab")
        self.rig.type(win, "100")
        self.rig.key(win, "F2")
        self.assertEqual(self.copy_table(program, win), HEADER + "100,00\t119,00\t19,00\t19\r\n")

    def test_help_and_about_boxes_are_titled_informationen(self):
        program, win = self.start_kalvo()
        for key in ("F1", "F6"):
            with self.subTest(key):
                self.rig.key(win, key)
                box, title = self.wait_box(program)
                self.rig.key(box, "Return")
                self.rig.wait_window_gone(box)
                self.assertEqual(title, "Informationen")


if __name__ == "__main__":
    main()
