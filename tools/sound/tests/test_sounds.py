"""Checks the generated sound list and sound files, and the synthesiser's handling of bad recipes.

Environment: POCKETPOOL_RES_DIR (the built resource tree), POCKETPOOL_SOUND_ASSETS (assets/sound),
POCKETPOOL_SOUND_TOOL (gen_sounds.py).
"""

import importlib.util
import os
import plistlib
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import wave

RES = os.environ.get("POCKETPOOL_RES_DIR", "")
ASSETS = os.environ.get("POCKETPOOL_SOUND_ASSETS", "")
TOOL = os.environ.get("POCKETPOOL_SOUND_TOOL", "")

# Every sound key the game plays.
PLAYED = {"BTN_CLICK", "POP_WARN", "TIME_WARN", "TURN_CHANGE", "CUE_COLLIDE_S", "BALL_COLLIDE_S", "CUSHION_HIT",
          "HOLE_IN", "BLOCK_COLLIDE", "POWER_CANCEL", "SND_normal_button", "WIN"}
# Effects are preloaded and fired often: short, but long enough to be heard.
MIN_SECONDS, MAX_SECONDS = 0.03, 2.0
# The music the title and the stage map loop, by file name.
MENU_MUSIC = "menu_music.wav"


def read_wav(path):
    """Returns (channels, sample width, rate, samples of the first channel)."""
    with wave.open(path, "rb") as w:
        channels, width, rate, n = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        frames = w.readframes(n)
    if width != 2:
        return channels, width, rate, []
    samples = struct.unpack("<%dh" % (n * channels), frames)
    return channels, width, rate, list(samples[::channels])


def run_tool(out, recipes):
    return subprocess.run([sys.executable, TOOL, "--out", out] + recipes, capture_output=True, text=True)


@unittest.skipUnless(RES, "run through ctest")
class BuiltSounds(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(RES, "raw/SoundEffects.plist"), "rb") as f:
            cls.sounds = plistlib.load(f)

    def test_every_played_key_is_listed(self):
        self.assertIsInstance(self.sounds, dict)
        self.assertLessEqual(PLAYED, set(self.sounds))

    def test_every_listed_file_is_a_short_normalised_wav(self):
        for key, name in self.sounds.items():
            with self.subTest(key=key, file=name):
                self.assertIsInstance(name, str)
                self.assertNotIn("/", name)
                self.assertNotIn("..", name)
                path = os.path.join(RES, "mfx", name)
                self.assertTrue(os.path.isfile(path), "missing")
                channels, width, rate, samples = read_wav(path)
                self.assertIn(channels, (1, 2))
                self.assertEqual(width, 2)
                self.assertIn(rate, (22050, 44100, 48000))
                self.assertGreaterEqual(len(samples) / rate, MIN_SECONDS)
                self.assertLessEqual(len(samples) / rate, MAX_SECONDS)
                peak = max(abs(s) for s in samples)
                self.assertGreater(peak, 0.3 * 32767, "too quiet")
                self.assertLess(peak, 32767, "clipped")
                # Cut-off sounds click when they end.
                self.assertLess(abs(samples[-1]), 0.01 * 32767)
                self.assertLess(abs(samples[0]), 0.05 * 32767)

    def test_sounds_differ(self):
        data = {}
        for key, name in self.sounds.items():
            with open(os.path.join(RES, "mfx", name), "rb") as f:
                data.setdefault(f.read(), []).append(key)
        self.assertEqual([keys for keys in data.values() if len(keys) > 1], [])

    def test_menu_music_is_a_quiet_seamless_loop_kept_off_the_effect_list(self):
        self.assertNotIn(MENU_MUSIC, self.sounds.values(), "music would be preloaded as an effect")
        channels, width, rate, samples = read_wav(os.path.join(RES, "mfx", MENU_MUSIC))
        self.assertEqual((channels, width), (1, 2))
        self.assertGreaterEqual(len(samples) / rate, 8.0, "a short loop is heard repeating")
        peak = max(abs(s) for s in samples)
        # It sits under the effects, which peak near full scale.
        self.assertLess(peak, 0.4 * 32767)
        self.assertGreater(peak, 0.1 * 32767)
        steps = sorted(abs(b - a) for a, b in zip(samples, samples[1:]))
        # From the last sample back to the first is no bigger a step than a usual one inside.
        self.assertLessEqual(abs(samples[0] - samples[-1]), steps[len(steps) // 2])


def _load_tool():
    found = importlib.util.spec_from_file_location("gen_sounds", TOOL)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


GOOD = """[sound]
key = TEST_KEY
file = test.wav
length = 0.1

[tone]
wave = sine
freq = 1000
decay = 0.05
"""


@unittest.skipUnless(TOOL, "run through ctest")
class Synthesiser(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="pocketpool-sounds-")
        self.out = os.path.join(self.tmp, "res")

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def recipe(self, name, text):
        path = os.path.join(self.tmp, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def test_note_names(self):
        tool = _load_tool()
        for name, hz in [("A4", 440.0), ("A5", 880.0), ("C4", 261.626), ("C5", 523.251),
                         ("G4", 391.995), ("B3", 246.942), ("C#5", 554.365), ("Db5", 554.365)]:
            with self.subTest(note=name):
                self.assertAlmostEqual(tool.note_frequency(name), hz, places=2)
        for bad in ("H4", "A", "4A", "A#b4"):
            self.assertIsNone(tool.note_frequency(bad), bad)

    def test_tone_has_its_pitch_length_and_peak(self):
        good = self.recipe("good.txt", GOOD.replace("decay = 0.05", "decay = 0"))
        self.assertEqual(run_tool(self.out, [good]).returncode, 0)
        channels, _, rate, samples = read_wav(os.path.join(self.out, "mfx/test.wav"))
        self.assertEqual(len(samples), round(0.1 * rate))
        crossings = sum(1 for a, b in zip(samples, samples[1:]) if (a < 0) != (b < 0))
        self.assertAlmostEqual(crossings / 2 / 0.1, 1000, delta=30)
        self.assertAlmostEqual(max(abs(s) for s in samples) / 32767, 0.89, delta=0.01)
        with open(os.path.join(self.out, "raw/SoundEffects.plist"), "rb") as f:
            self.assertEqual(plistlib.load(f), {"TEST_KEY": "test.wav"})

    def test_loop_folds_its_overhang_onto_the_start_and_is_not_listed(self):
        loop = self.recipe("loop.txt", """[sound]
file = loop.wav
length = 0.5
loop = yes

[held]
wave = sine
freq = 100
attack = 0.1
release = 0.1

[over]
wave = sine
start = 0.4
freq = 1000
duration = 0.3
attack = 0.005
release = 0.005
""")
        effect = self.recipe("good.txt", GOOD)
        self.assertEqual(run_tool(self.out, [effect, loop]).returncode, 0)
        _, _, rate, samples = read_wav(os.path.join(self.out, "mfx/loop.wav"))
        self.assertEqual(len(samples), round(0.5 * rate))
        # The 1 kHz tone that starts 0.1 s before the end goes on for 0.2 s after the start.
        head = samples[round(0.05 * rate):round(0.15 * rate)]
        crossings = sum(1 for a, b in zip(head, head[1:]) if (a < 0) != (b < 0))
        self.assertAlmostEqual(crossings / 2 / 0.1, 1000, delta=60)
        self.assertLess(abs(samples[0] - samples[-1]), 0.2 * 32767)
        with open(os.path.join(self.out, "raw/SoundEffects.plist"), "rb") as f:
            self.assertEqual(plistlib.load(f), {"TEST_KEY": "test.wav"})

    def test_rendering_is_repeatable(self):
        noisy = self.recipe("noisy.txt", GOOD + "\n[hiss]\nwave = noise\nlowpass = 2000\ndecay = 0.02\n")
        results = []
        for out in ("a", "b"):
            self.assertEqual(run_tool(os.path.join(self.tmp, out), [noisy]).returncode, 0)
            with open(os.path.join(self.tmp, out, "mfx/test.wav"), "rb") as f:
                results.append(f.read())
        self.assertEqual(results[0], results[1])

    def test_bad_recipe_fails_naming_it_and_writes_nothing(self):
        other = GOOD.replace("TEST_KEY", "OTHER_KEY").replace("test.wav", "other.wav")
        cases = [
            ("misspelt option", GOOD.replace("decay", "decy")),
            ("bad note", GOOD.replace("freq = 1000", "notes = H4:0.1")),
            ("freq and notes", GOOD.replace("freq = 1000", "freq = 1000\nnotes = A4:0.1")),
            ("no key", GOOD.replace("key = TEST_KEY\n", "")),
            ("file with a path", GOOD.replace("test.wav", "../test.wav")),
            ("too long", GOOD.replace("length = 0.1", "length = 30")),
            ("not a number", GOOD.replace("length = 0.1", "length = short")),
            ("silent", GOOD.replace("decay = 0.05", "level = 0")),
            ("no voices", GOOD.split("[tone]")[0]),
            ("loop with a key", GOOD.replace("length = 0.1", "length = 0.1\nloop = yes")),
            ("loop neither yes nor no", GOOD.replace("length = 0.1", "length = 0.1\nloop = maybe")),
            ("loop too long", GOOD.replace("key = TEST_KEY\n", "").replace("length = 0.1",
                                                                          "length = 31\nloop = yes")),
            ("not an INI file", "just some words\n"),
        ]
        for name, text in cases:
            with self.subTest(case=name):
                shutil.rmtree(self.out, ignore_errors=True)
                fine = self.recipe("fine.txt", other)
                bad = self.recipe("bad_recipe.txt", text)
                result = run_tool(self.out, [fine, bad])
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("bad_recipe.txt", result.stderr)
                self.assertFalse(os.path.exists(self.out), "wrote output for a failed run")

    def test_duplicate_key_or_file_fails(self):
        first = self.recipe("first.txt", GOOD)
        for name, text in [("same key", GOOD.replace("test.wav", "two.wav")),
                           ("same file", GOOD.replace("TEST_KEY", "TWO"))]:
            with self.subTest(case=name):
                second = self.recipe("second.txt", text)
                result = run_tool(self.out, [first, second])
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("second.txt", result.stderr)


if __name__ == "__main__":
    unittest.main()
