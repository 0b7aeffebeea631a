#!/usr/bin/env python3
"""The program as a screen reader gets it: the real program on the rig's display, read through
AT-SPI with pyatspi on a private session bus (kalvo_a11y), driven with the keyboard alone.

    KALVO_RIG_DIR=/tmp/rig KALVO_EXE=build/bin/kalvo /usr/bin/python3 tests/e2e/test_kalvo_a11y.py

Runs with Debian's python3 (python3-pyatspi); exits 77 when there is no rig or no AT-SPI.
"""

import sys
import time
import unittest
import warnings
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import kalvo_a11y  # noqa: E402
from kalvo_e2e import KalvoCase, kalvo_exe, main  # noqa: E402

# The window's controls in their order, as the collapsed window has them at the first start:
# (role, name, description, showing). The letter code, the currency labels and the flag read as
# they show; the side panel lies outside the collapsed window; the hidden clipboard memo and the
# ellipse under the letter code are not there.
FRAME_CHILDREN = [
    ("label", "%", "Prozent", True),
    ("label", "Netto", "", True),
    ("label", "MwSt.", "", True),
    ("label", "EUR", "Währung der MwSt.", True),
    ("label", "Brutto", "", True),
    ("label", "EUR", "Währung des Nettobetrags", True),
    ("label", "EUR", "Währung des Bruttobetrags", True),
    ("label", "D", "Staatskennzeichen", True),
    ("push button", "Seitenteil ein- und ausblenden", "", True),
    ("image", "Deutschland", "Flagge", True),
    ("push button", "Zurück", "", False),  # never shown
    ("push button", "Zeile in die Tabelle übernehmen", "", True),
    ("text", "Steuersatz in Prozent", "Deutschland, EUR", True),
    ("spin button", "Steuersatz erhöhen oder senken", "", True),
    ("panel", "Seitenteil", "", False),
    ("text", "Nettobetrag", "EUR", True),
    ("text", "Mehrwertsteuerbetrag", "EUR", True),
    ("text", "Bruttobetrag", "EUR", True),
]

# Further down: (role, name, description, the name of the nearest named ancestor).
DESCENDANTS = [
    ("push button", "Rechner zum Nettobetrag", "", "Nettobetrag"),
    ("push button", "Rechner zum Mehrwertsteuerbetrag", "", "Mehrwertsteuerbetrag"),
    ("push button", "Rechner zum Bruttobetrag", "", "Bruttobetrag"),
    ("page tab list", "Tab", "", "Seitenteil"),
    ("page tab", "Tab", "", "Tab"),
    ("page tab", "USt", "", "Tab"),
    ("page tab", "!", "", "Tab"),
    ("table", "Tabelle der Datensätze", "", "Tabelle"),
    ("table column header", "Netto", "", "Tabelle der Datensätze"),
    ("table column header", "%", "", "Tabelle der Datensätze"),
    ("list", "Mehrwertsteuersätze", "", "Steuersätze"),
    ("list item", "Schweiz - 8%", "", "Mehrwertsteuersätze"),
    ("label", "Über Mehrwertsteuer\nund andere Infos um\nAbgaben & Steuern!", "Infos", "Infos"),
    ("label", "quorvath-software.example", "Homepage", "Infos"),
    ("image", "Über den Autor", "", "Infos"),
]

# The options menu: (role, name, key binding). On/off items are check boxes.
OPTIONS_MENU = [
    ("menu item", "Hilfe", "h;;F1"),
    ("check box", "immer sichtbar", "i;;F7"),
    ("check box", "Tooltips", "t;;F9"),
    ("check box", "doppelte Größe", "d;;F12"),
    ("menu item", "Staat", "s;;"),
    ("separator", "", ""),
    ("menu item", "Tabelle drucken", "d;;F8"),
    ("menu item", "Tabelle löschen", "l;;Alt+L"),
    ("menu item", "letzte Zeile löschen", ";;Strg+Alt+L"),
    ("menu item", "Zwischenablage", "z;;Strg+Y"),
    ("separator", "", ""),
    ("menu item", "über", "ü;;F6"),
    ("separator", "", ""),
    ("menu item", "Schließen", "l;;Alt+F4"),
]


NAME_CHANGE = "object:property-change:accessible-name"


def setUpModule():
    global BUS, ATSPI
    # pyatspi still calls libatspi's older names.
    warnings.filterwarnings("ignore", category=DeprecationWarning)
    warnings.filterwarnings("ignore", category=ImportWarning)
    try:
        BUS = kalvo_a11y.AccessibilityBus(KalvoCase.rig)
    except kalvo_a11y.Unavailable as error:
        raise unittest.SkipTest(str(error))
    try:
        ATSPI = BUS.client()
    except kalvo_a11y.Unavailable as error:
        BUS.stop()
        raise unittest.SkipTest(str(error))


def tearDownModule():
    BUS.stop()


class A11yCase(KalvoCase):
    def start(self):
        """The program with its AT-SPI bridge on: (program, window id, its frame)."""
        program = self.rig.start([str(kalvo_exe())], config_home=self.config_home,
                                 env=BUS.program_env())
        self.addCleanup(program.stop)
        win = self.main_window(program)
        app = ATSPI.application(program.pid)
        frame = ATSPI.frames(app)[0]
        # Settled: the first activation has put the focus into the rate field.
        self.wait_focus_on(frame, "text", "Steuersatz in Prozent")
        return program, win, frame

    def wait_focus_on(self, frame, role, name):
        return ATSPI.wait_for(
            lambda: [n for n in ATSPI.focused(frame) if (n.role, n.name) == (role, name)],
            what=f"the focus on {role} {name!r}")

    def wait_event(self, mark, prefix, role=None, name=None, data=None, detail1=None):
        """The first event after mark of that type (prefix) whose source has role and name and
        whose data and detail1 are these (each when given)."""

        def match(e):
            return ((role is None or e.role == role) and (name is None or e.name == name)
                    and (data is None or e.data == data)
                    and (detail1 is None or e.detail1 == detail1))

        return ATSPI.wait_for(
            lambda: next((e for e in ATSPI.events_since(mark, prefix) if match(e)), None),
            what=f"{prefix} {role} {name!r} {data!r}")

    def press(self, win, *keys):
        """Keys, then the last focus event they cause: (role, name) of its source."""
        mark = ATSPI.mark()
        self.rig.key(win, *keys)
        self.wait_event(mark, "focus:")
        ATSPI.pump(0.3)  # a table or list names its current item, then itself
        event = ATSPI.events_since(mark, "focus:")[-1]
        return event.role, event.name

    def field_texts(self, frame):
        return {n.name: ATSPI.text(n.accessible) for n in ATSPI.children(frame)
                if n.role == "text"}

    def child(self, frame, role, name):
        return next(n for n in ATSPI.children(frame) if (n.role, n.name) == (role, name))


class TreeTest(A11yCase):
    def test_every_control_has_its_role_name_and_description(self):
        program, win, frame = self.start()
        self.assertEqual([n.role for n in ATSPI.children(ATSPI.application(program.pid))],
                         ["frame"])
        children = ATSPI.children(frame)
        self.assertEqual(
            [(n.role, n.name, n.description, "showing" in n.states) for n in children],
            FRAME_CHILDREN)

        nodes = ATSPI.walk(frame)
        for role, name, description, ancestor in DESCENDANTS:
            with self.subTest(name=name):
                hits = [n for n in nodes if (n.role, n.name) == (role, name)]
                self.assertEqual(len(hits), 1, f"{role} {name!r}")
                self.assertEqual(hits[0].description, description)
                parent = hits[0].accessible.parent
                while parent is not None and not parent.name:
                    parent = parent.parent
                self.assertEqual(parent.name, ancestor)
        self.assertEqual([n for n in nodes if n.name in ("Zwischenablage", "Staatskennzeichen")],
                         [], "the memo and the ellipse are no controls to work with")

        # The side panel comes into the window and goes out of it again.
        button = self.child(frame, "push button", "Seitenteil ein- und ausblenden").accessible
        for showing in (True, False):
            mark = ATSPI.mark()
            ATSPI.do_action(button, "Press")
            event = self.wait_event(mark, "object:state-changed:showing", "panel", "Seitenteil")
            self.assertEqual(event.detail1, int(showing))
            panel = self.child(frame, "panel", "Seitenteil")
            self.assertEqual("showing" in panel.states, showing)
            self.assertEqual("visible" in panel.states, showing)


class KeyboardTest(A11yCase):
    def assert_focus_alone(self, frame, role, name):
        """The focused object is the one the focus event named; a table or list with the focus
        also marks its current item, nothing else claims the focus."""
        focused = ATSPI.focused(frame)
        self.assertIn((role, name), [(n.role, n.name) for n in focused])
        others = [(n.role, n.name) for n in focused if (n.role, n.name) != (role, name)]
        if role in ("table", "list", "table cell", "list item"):
            others = [o for o in others if o[0] in ("table", "list", "table cell", "list item")]
            self.assertLessEqual(len(others), 1, focused)
        else:
            self.assertEqual(others, [], f"besides {role} {name!r}")

    def test_tab_reaches_every_control_and_ctrl_tab_leaves_the_grid(self):
        program, win, frame = self.start()
        steps = [  # (keys, the focus event's source)
            (["Tab"], ("text", "Nettobetrag")),
            (["Tab"], ("text", "Mehrwertsteuerbetrag")),
            (["Tab"], ("text", "Bruttobetrag")),
            (["Tab"], ("page tab list", "Tab")),
            (["Tab"], ("table", "Tabelle der Datensätze")),
            (["Tab"], ("table cell", "0,00")),  # Tab stays in the grid
            (["ctrl+Tab"], ("text", "Steuersatz in Prozent")),
            (["shift+Tab"], ("table", "Tabelle der Datensätze")),
            (["ctrl+shift+Tab"], ("page tab list", "Tab")),
            (["alt+u", "Tab"], ("list", "Mehrwertsteuersätze")),
            (["Tab"], ("text", "Steuersatz in Prozent")),
            (["shift+Tab"], ("list", "Mehrwertsteuersätze")),
            (["shift+Tab"], ("page tab list", "USt")),
            (["shift+Tab"], ("text", "Bruttobetrag")),
        ]
        for keys, source in steps:
            with self.subTest(keys=keys):
                self.assertEqual(self.press(win, *keys), source)
                self.assert_focus_alone(frame, *source)


class ValueTest(A11yCase):
    def test_the_amount_fields_read_as_they_show(self):
        program, win, frame = self.start()
        self.press(win, "Tab")
        mark = ATSPI.mark()
        self.rig.type(win, "100")
        self.wait_event(mark, "object:text-changed:insert", "text", "Bruttobetrag", "119,00")
        self.wait_event(mark, "object:text-changed:insert", "text", "Mehrwertsteuerbetrag",
                        "19,00")
        self.assertEqual(self.field_texts(frame), {
            "Steuersatz in Prozent": "19,0",
            "Nettobetrag": "100",  # being typed
            "Mehrwertsteuerbetrag": "19,00",
            "Bruttobetrag": "119,00",
        })
        mark = ATSPI.mark()
        self.press(win, "Tab")
        self.wait_event(mark, "object:text-changed:insert", "text", "Nettobetrag", "100,00")
        self.assertEqual(self.field_texts(frame)["Nettobetrag"], "100,00")
        self.assertEqual(self.field_texts(frame)["Mehrwertsteuerbetrag"], "19")

    def test_a_state_change_is_announced_with_state_rate_and_currency(self):
        program, win, frame = self.start()
        self.press(win, "Tab")
        self.rig.type(win, "100")
        mark = ATSPI.mark()
        self.rig.key(win, "ctrl+c")  # Schweiz, whatever has the focus
        self.wait_event(mark, "object:property-change:accessible-name", "label", "CH")
        self.wait_event(mark, "object:property-change:accessible-name", "image", "Schweiz")
        self.wait_event(mark, "object:text-changed:insert", "text", "Steuersatz in Prozent",
                        "7,7")
        renamed = [e.name for e in ATSPI.events_since(mark, NAME_CHANGE)
                   if e.role == "label"]
        self.assertEqual(sorted(renamed), ["CH", "CHF", "CHF", "CHF"])
        described = self.wait_event(mark, "object:property-change:accessible-description",
                                    "text", "Steuersatz in Prozent")
        self.assertEqual(described.source.description, "Schweiz, CHF")
        children = ATSPI.children(frame)
        self.assertEqual([n.name for n in children if n.role == "label"][3:],
                         ["CHF", "Brutto", "CHF", "CHF", "CH"])
        self.assertEqual(self.child(frame, "text", "Nettobetrag").description, "CHF")
        self.assertEqual(self.field_texts(frame)["Steuersatz in Prozent"], "7,7")
        self.assertEqual(self.field_texts(frame)["Bruttobetrag"], "107,70")

    def test_the_open_calculator_reads_as_its_display(self):
        program, win, frame = self.start()
        self.press(win, "Tab")
        self.rig.type(win, "100")
        mark = ATSPI.mark()
        self.rig.key(win, "alt+Down")
        self.wait_event(mark, "object:property-change:accessible-name", "text",
                        "Nettobetrag, Rechner geöffnet")
        mark = ATSPI.mark()
        self.rig.type(win, "+5")
        self.wait_event(mark, "object:text-changed:insert", "text",
                        "Nettobetrag, Rechner geöffnet", "5")
        self.assertEqual(self.field_texts(frame)["Nettobetrag, Rechner geöffnet"], "5")
        mark = ATSPI.mark()
        self.rig.key(win, "Escape")
        self.wait_event(mark, "object:property-change:accessible-name", "text", "Nettobetrag")
        self.wait_event(mark, "object:text-changed:insert", "text", "Nettobetrag", "100")
        self.assertEqual(self.field_texts(frame)["Nettobetrag"], "100")


class TableTest(A11yCase):
    def test_f2_announces_the_new_line(self):
        program, win, frame = self.start()
        self.press(win, "Tab")
        self.rig.type(win, "100")
        table = ATSPI.find(frame, "table", "Tabelle der Datensätze")
        # The first line takes the placeholder's row: its cells are renamed.
        mark = ATSPI.mark()
        self.rig.key(win, "F2")
        self.wait_event(mark, "object:property-change:accessible-name", "table cell", "19")
        renamed = [e.name for e in ATSPI.events_since(mark, "object:property-change")
                   if e.role == "table cell"]
        self.assertEqual(renamed, ["100,00", "119,00", "19,00", "19"])
        # The second one is a new row of cells.
        self.rig.key(win, "ctrl+a")  # Österreich, 20 %
        mark = ATSPI.mark()
        self.rig.key(win, "F2")
        self.wait_event(mark, "object:children-changed:add", "table", data=("table cell", "20"))
        added = [e.data for e in ATSPI.events_since(mark, "object:children-changed:add")
                 if e.name == "Tabelle der Datensätze"]
        self.assertEqual(added, [("table cell", "100,00"), ("table cell", "120,00"),
                                 ("table cell", "20,00"), ("table cell", "20")])
        table.clear_cache()
        self.assertEqual(table.queryTable().nRows, 2)


class CommandTest(A11yCase):
    def rate(self, frame):
        return self.field_texts(frame)["Steuersatz in Prozent"]

    def wait_rate(self, frame, text):
        return ATSPI.wait_for(lambda: self.rate(frame) == text, what=f"the rate {text}")

    def test_the_spin_button_steps_by_action_and_by_up_and_down(self):
        program, win, frame = self.start()
        spin = self.child(frame, "spin button", "Steuersatz erhöhen oder senken").accessible
        self.assertEqual(ATSPI.actions(spin), [("Increase", ""), ("Decrease", "")])
        ATSPI.do_action(spin, "Increase")
        self.wait_rate(frame, "20,0")
        ATSPI.do_action(spin, "Decrease")
        ATSPI.do_action(spin, "Decrease")
        self.wait_rate(frame, "18,0")
        self.rig.key(win, "Up", "Up", "Up")  # in the rate field, where the focus is
        self.wait_rate(frame, "21,0")
        self.rig.key(win, "Down")
        self.wait_rate(frame, "20,0")
        # A held key repeats: a step for every repeated press.
        self.rig.run(["xset", "r", "rate", "200", "50"])
        self.addCleanup(self.rig.run, ["xset", "r", "rate"])
        self.rig.activate(win)
        self.rig.run(["xdotool", "keydown", "Up"])
        time.sleep(0.8)
        self.rig.run(["xdotool", "keyup", "Up"])
        ATSPI.pump(0.3)
        self.assertGreaterEqual(float(self.rate(frame).replace(",", ".")), 25)

    def test_shift_f10_opens_the_context_menu_of_the_focused_control(self):
        program, win, frame = self.start()
        steps = [  # (keys to the control, the control, its menu)
            (["Tab"] * 5, ("table", "Tabelle der Datensätze"), "Optionen"),
            (["ctrl+Tab", "Tab"], ("text", "Nettobetrag"), "Kontextmenü"),  # its text menu
        ]
        for keys, control, menu in steps:
            with self.subTest(menu=menu):
                self.assertEqual(self.press(win, *keys), control)
                mark = ATSPI.mark()
                self.rig.key(win, "shift+F10")
                self.wait_event(mark, "object:state-changed:showing", "popup menu", menu,
                                detail1=1)
                self.rig.key(win, "Escape")
                self.wait_focus_on(frame, *control)

    def test_menu_items_read_without_their_shortcut_which_is_their_key_binding(self):
        program, win, frame = self.start()
        self.rig.key(win, "F9")  # Tooltips on
        source = self.press(win, "F5", "Down")
        self.assertEqual(source, ("menu item", "Hilfe"))
        event = [e for e in ATSPI.events if e.type == "focus:"][-1]
        menu = event.source.parent
        self.assertEqual((menu.getRoleName(), menu.name), ("popup menu", "Optionen"))
        items = ATSPI.children(menu)
        self.assertEqual(
            [(n.role, n.name, (ATSPI.actions(n.accessible) or [("", "")])[0][1]) for n in items],
            OPTIONS_MENU)
        checked = [n.name for n in items if "checked" in n.states]
        self.assertEqual(checked, ["Tooltips"])
        self.rig.key(win, "Escape")
        # The state menu, as a click on the letter code opens it.
        mark = ATSPI.mark()
        self.rig.click(win, 26, 19)
        self.wait_event(mark, "object:state-changed:showing", "popup menu", "Länderauswahl")
        source = self.press(win, "Down")
        self.assertEqual(source, ("menu item", "EURO"))
        event = [e for e in ATSPI.events if e.type == "focus:"][-1]
        self.assertEqual(ATSPI.actions(event.source), [("Press", "o;;Strg+E")])
        self.rig.key(win, "Escape")



if __name__ == "__main__":
    main()
