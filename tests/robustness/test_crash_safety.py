"""kalvo.ini survives being killed in the middle of a write: after every SIGKILL the file is the
old or the new complete file, never a mix or a truncated one.

First the settings writer is killed at random moments, hundreds of times; then, on the rig, the
real program is killed while it closes (which writes the file), at moments the test picks so that
kills land both inside the write (before its rename) and after the rename.

Exits 77 (skipped) when the rig or the settings writer is not there.
"""

import os
import random
import re
import select
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
import kalvo_e2e  # noqa: E402

WRITER = os.environ.get("KALVO_SETTINGS_WRITER")
KILLS = int(os.environ.get("KALVO_CRASH_KILLS", "400"))
CLOSES = int(os.environ.get("KALVO_CRASH_CLOSES", "15"))
# A line of its own that every generation must keep, byte for byte; it also makes each write
# take long enough for kills to land inside it.
PADDING = "Polster=" + "x" * (1 << 20)
ORIGINAL = "; von Hand\n[Fremd]\n" + PADDING + "\n"


def temporaries(folder):
    """The temporary files that writes of kalvo.ini in folder left behind."""
    return [p for p in Path(folder).iterdir() if p.name.startswith(".kalvo.ini.")]


def generation(text):
    """The one generation a complete file holds; raises AssertionError for anything else."""
    assert text.startswith(ORIGINAL), "the other lines of the file were lost"
    values = dict(re.findall(r"^(Nummer|links|oben|gross)=(-?\d+)$", text, re.M))
    if not values:
        assert text == ORIGINAL, "keys without their values"
        return 0
    assert set(values) == {"Nummer", "links", "oben", "gross"}, f"a partial file: {values}"
    g = int(values["links"])
    assert (int(values["Nummer"]), int(values["oben"]), int(values["gross"])) == (
        g % 30, -g, g % 2), f"keys of different generations: {values}"
    assert text.endswith("gross=%d\n" % (g % 2)), "a truncated file"
    return g


class SettingsWriterKilled(unittest.TestCase):
    def test_every_kill_leaves_a_complete_file(self):
        if not WRITER:
            self.skipTest("KALVO_SETTINGS_WRITER is not set")
        rng = random.Random(int(os.environ.get("KALVO_CRASH_SEED", "20261210")))
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "kalvo.ini"
            path.write_text(ORIGINAL, encoding="utf-8")
            last = 0
            in_write = after_rename = 0
            for kill in range(KILLS):
                writer = subprocess.Popen([WRITER, str(path)], stdout=subprocess.PIPE)
                if kill % 2:
                    # Past its first write, where one write follows the other.
                    ready, _, _ = select.select([writer.stdout], [], [], 10)
                    self.assertTrue(ready, "the writer finished no write within 10 s")
                    time.sleep(rng.uniform(0.0, 0.01))
                else:
                    time.sleep(rng.uniform(0.0, 0.03))
                writer.send_signal(signal.SIGKILL)
                out, _ = writer.communicate(timeout=10)
                reported = [int(n) for n in out.split()]
                g = generation(path.read_text(encoding="utf-8"))
                # The file holds the last generation the writer finished, or the one it was at.
                if reported:
                    self.assertIn(g, (reported[-1], reported[-1] + 1), f"kill {kill}")
                    after_rename += 1
                else:
                    self.assertIn(g, (last, 1), f"kill {kill}")
                # A temporary file left behind: the kill came inside a write, before its rename.
                left = temporaries(folder)
                in_write += bool(left)
                for p in left:
                    p.unlink()
                last = g
            print(f"{KILLS} kills: {in_write} inside a write, {after_rename} after at least one "
                  f"rename; last generation {last}")
            self.assertGreater(in_write, 0, "no kill landed inside a write")
            self.assertGreater(after_rename, 0, "no kill landed after a finished write")


def wait_for(probe, what, timeout=10.0):
    """Polls probe() as fast as it can until it is true: the kill must follow at once."""
    deadline = time.monotonic() + timeout
    while not probe():
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} did not happen within {timeout} s")


class ProgramKilledWhileClosing(unittest.TestCase):
    OLD = ("[Staat]\nNummer=4\n[Lage]\nlinks=100\noben=100\n[Darstellung]\ngross=0\n"
           "[Fremd]\n" + PADDING + "\n")
    NEW = re.compile(r"\[Staat\]\nNummer=22\n\[Lage\]\nlinks=-?\d+\noben=-?\d+\n"
                     r"\[Darstellung\]\ngross=0\n\[Fremd\]\n")
    # Where a kill lands: once the close has made its temporary file (inside the write), once the
    # file was replaced (after the rename), or at a random moment.
    MOMENTS = ("in the write", "after the rename", "random")

    def close_and_kill(self, rig, exe, home, ini, moment, rng):
        """Starts the program, closes it and kills it at the moment; returns (the file is the
        "old" or the "new" one, the kill landed before the program ended, a temporary file was
        left)."""
        ini.write_text(self.OLD, encoding="utf-8")
        old_inode = ini.stat().st_ino
        replaced = lambda: ini.stat().st_ino != old_inode  # noqa: E731
        with rig.start([exe], config_home=home) as app:
            win = rig.wait_window(kalvo_e2e.TITLE, pid=app.pid)
            rig.key(win, "ctrl+s")  # Schweden: the close stores 22
            rig.activate(win)
            # The close may be over before xdotool returns: watch while it presses.
            with subprocess.Popen(["xdotool", "key", "alt+F4"], env=rig.environ()):
                if moment == "random":
                    time.sleep(rng.uniform(0.0, 0.05))
                else:
                    # A write too quick to be seen is caught by its rename instead.
                    probe = replaced if moment == "after the rename" else (
                        lambda: temporaries(ini.parent) or replaced())
                    wait_for(probe, "a temporary file or a rename from the close's write")
                os.kill(app.pid, signal.SIGKILL)
            killed = app.wait() == -signal.SIGKILL
        text = ini.read_text(encoding="utf-8")
        if text == self.OLD:
            result = "old"
        else:
            self.assertRegex(text[:200], self.NEW, f"killed {moment}")
            self.assertTrue(text.endswith("[Fremd]\n" + PADDING + "\n"),
                            f"killed {moment}: the other lines were lost")
            result = "new"
        left = temporaries(ini.parent)
        for p in left:
            p.unlink()
        return result, killed, bool(left)

    def test_a_kill_during_the_close_leaves_the_old_or_the_new_file(self):
        try:
            rig = kalvo_e2e.load_rig()
        except kalvo_e2e.RigMissing as e:
            self.skipTest(str(e))
        exe = os.environ.get("KALVO_EXE") or str(kalvo_e2e.kalvo_exe())
        rng = random.Random(7)
        with tempfile.TemporaryDirectory() as home:
            ini = Path(home) / "Quorvath-Software" / "kalvo" / "kalvo.ini"
            ini.parent.mkdir(parents=True)
            outcomes = []
            landed = {"in the write": False, "after the rename": False}

            def close(moment):
                outcome = self.close_and_kill(rig, exe, home, ini, moment, rng)
                outcomes.append((moment, *outcome))
                if outcome == ("old", True, True):
                    landed["in the write"] = True
                if outcome[:2] == ("new", True):
                    landed["after the rename"] = True

            for i in range(CLOSES):
                close(self.MOMENTS[i % len(self.MOMENTS)])
            # A busy machine may let a write slip past the watch; try again, a few times.
            for moment in [m for m in landed for _ in range(5)]:
                if not landed[moment]:
                    close(moment)
            print("closes killed (moment, file, killed, temporary left):", outcomes)
            self.assertTrue(landed["in the write"],
                            "no kill landed inside the write, before its rename")
            self.assertTrue(landed["after the rename"],
                            "no kill landed after the rename, before the program ended")


def main():
    result = unittest.main(argv=sys.argv[:1], exit=False, verbosity=2).result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.skipped:
        print("SKIPPED: " + "; ".join(reason for _, reason in result.skipped), file=sys.stderr)
        sys.exit(77)
    sys.exit(0)


if __name__ == "__main__":
    main()
