#!/usr/bin/env python3
"""The window at the screen scales users choose (QT_SCALE_FACTOR 1.25, 1.5 and 2): its client
sizes at normal and double size, collapsed and expanded, after any number of switches; the drop-down
calculator's one-pixel frame on all four sides; a wide amount painted with all its digits.

    KALVO_RIG_DIR=/tmp/rig KALVO_EXE=build/bin/kalvo python3 tests/e2e/test_kalvo_scaling.py
"""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from kalvo_e2e import KalvoCase, main  # noqa: E402

BLACK = (0, 0, 0)

# Device pixels at each scale: the client area collapsed and expanded at normal and double size,
# and the drop-down calculator. Qt rounds each size to the nearest pixel: 207 x 1.25 = 258.75
# gives 259, 694 x 1.25 = 867.5 gives 868.
SIZES = {
    "1.25": {"normal": (259, 164), "expanded": (434, 164), "double": (518, 328),
             "double expanded": (868, 328), "calculator": (130, 159)},
    "1.5": {"normal": (311, 197), "expanded": (521, 197), "double": (621, 393),
            "double expanded": (1041, 393), "calculator": (156, 191)},
    "2": {"normal": (414, 262), "expanded": (694, 262), "double": (828, 524),
          "double expanded": (1388, 524), "calculator": (208, 254)},
}


class ScaleCase(KalvoCase):
    def start_scaled(self, scale):
        return self.start_kalvo(env={"QT_SCALE_FACTOR": scale})



class SizeTest(ScaleCase):
    def test_every_switch_gives_the_sizes_of_the_layout_at_that_scale(self):
        for scale, sizes in SIZES.items():
            with self.subTest(scale=scale):
                program, win = self.start_scaled(scale)
                self.assertEqual(self.wait_size(win, sizes["normal"]), sizes["normal"], "start")
                steps = [("F12", "double"), ("F12", "normal")] * 2 + [
                    ("side", "expanded"), ("F12", "double expanded"), ("F12", "expanded"),
                    ("side", "normal")]
                double = False
                for i, (step, size) in enumerate(steps):
                    if step == "F12":
                        self.rig.key(win, "F12")
                        double = not double
                    else:
                        # The button ">"/"<" is the 13 x 13 square at (194, 118).
                        factor = float(scale) * (2 if double else 1)
                        self.rig.click(win, int(200.5 * factor), int(124.5 * factor))
                    self.assertEqual(self.wait_size(win, sizes[size]), sizes[size],
                                     f"step {i + 1}: {step} to {size}")
                program.stop()


class CalculatorFrameTest(ScaleCase):
    def test_the_calculator_has_its_one_pixel_frame_on_all_four_sides(self):
        for scale, sizes in SIZES.items():
            with self.subTest(scale=scale):
                program, win = self.start_scaled(scale)
                self.rig.key(win, "Tab", "alt+Down")  # the net field's calculator
                popups = self.wait_until(lambda: self.rig.popups(program.pid),
                                         what="the calculator")
                box = popups[0][1]
                self.assertEqual((box.width, box.height), sizes["calculator"])
                shot = self.output_dir() / f"calculator-{scale}.png"
                pixels = self.rig.pixels(box, shot)
                sides = {
                    "top": pixels[0],
                    "bottom": pixels[-1],
                    "left": [row[0] for row in pixels],
                    "right": [row[-1] for row in pixels],
                }
                gaps = {side: [i for i, colour in enumerate(line) if colour != BLACK]
                        for side, line in sides.items()}
                self.assertEqual({side: gap for side, gap in gaps.items() if gap}, {},
                                 f"frame pixels that are not black, see {shot}")
                # Inside the frame lies the calculator, not a second frame line.
                self.assertNotEqual(pixels[len(pixels) // 2][1], BLACK)
                self.rig.key(win, "Escape")
                program.stop()


class WideAmountTest(ScaleCase):
    def test_a_gross_amount_wider_than_its_field_keeps_its_leading_digits(self):
        scale = 1.5
        program, win = self.start_scaled(str(scale))
        self.rig.key(win, "Tab")
        self.rig.type(win, "1000000")  # gross 1.190.000,00, painted in a field without focus
        self.settle(program, win)
        client = self.rig.geometry(win)
        # The gross field Edit4 lies at (56, 104), 113 x 25, its button from x 91 on: look at
        # the text area from 2 pixels in up to the button.
        left, top, right, bottom = (int(v * scale) for v in (56 + 2, 104 + 4, 56 + 91, 104 + 21))
        box = type(client)(client.x + left, client.y + top, right - left, bottom - top)
        pixels = self.rig.pixels(box, self.output_dir() / "gross.png")
        ink = [x for x in range(box.width)
               if any(sum(row[x]) < 3 * 128 for row in pixels)]
        self.assertTrue(ink, "no amount painted")
        # Blank columns at both ends: cut at the left, the amount's ink would start at once.
        self.assertGreaterEqual(ink[0], int(2 * scale), f"ink columns {ink}")
        self.assertLess(ink[-1], box.width - int(2 * scale), f"ink columns {ink}")


if __name__ == "__main__":
    main()
