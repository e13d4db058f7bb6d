"""Checks the code-to-assets check on small source and resource trees of its own.

Environment: POCKETPOOL_ASSETCHECK_TOOL (check_assets.py); without it the tool beside this folder.
"""

import importlib.util
import os
import plistlib
import subprocess
import sys
import tempfile
import unittest

TOOL = os.environ.get("POCKETPOOL_ASSETCHECK_TOOL") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), os.pardir, "check_assets.py")
_spec = importlib.util.spec_from_file_location("check_assets", TOOL)
ca = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(ca)

LANG_DIRS = sorted({d for dirs in ca.SEARCH_ORDERS.values() for d in dirs if d not in (ca.SMALL, ca.DEFAULT)})


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode, **({} if mode == "wb" else {"encoding": "utf-8"})) as f:
        f.write(data)


class Scanner(unittest.TestCase):
    def test_literals_carry_their_line_and_comments_are_skipped(self):
        code = ('// "game/a.png" in a line comment\n'
                'f("game/b.png"); /* "game/c.png"\n'
                '   still comment "game/d.png" */ g("game/e.png");\n'
                'int n = 1\'000; h("game/f\\"q.png");\n'
                'auto r = R"x(raw "game/g.png")x"; k("game/h.png");\n')
        stripped, literals = ca.scan(code)
        self.assertEqual([(l.text, l.line) for l in literals],
                         [("game/b.png", 2), ("game/e.png", 3), ('game/f"q.png', 4),
                          ('raw "game/g.png"', 5), ("game/h.png", 5)])
        self.assertEqual(stripped.count("\n"), code.count("\n"))
        self.assertNotIn("game/a.png", stripped)
        self.assertNotIn("game/d.png", stripped)

    def test_patterns_expand_over_their_ranges_and_unknown_ones_are_refused(self):
        self.assertEqual(ca.expand("game/x.png"), ["game/x.png"])
        self.assertEqual(ca.expand("game/button_effect%03d.png")[-1], "game/button_effect004.png")
        self.assertEqual(ca.expand("md/ball_0%d.png")[0], "md/ball_00.png")
        self.assertIsNone(ca.expand("game/unknown%d.png"))


class Trees(unittest.TestCase):
    """A source tree and a resource tree in a temporary folder."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.src = os.path.join(self.tmp.name, "src")
        self.res = os.path.join(self.tmp.name, "res")
        literals = "\n".join('add("%s");' % d for d in [ca.SMALL, ca.DEFAULT] + LANG_DIRS)
        write(os.path.join(self.src, ca.SEARCH_SOURCE), literals + "\n")
        self.tables = {"raw/string_e.xml": {"hello": "Hello", "only_e": "E"},
                       "raw/string_k.xml": {"hello": "안녕"}}
        for rel, table in self.tables.items():
            write(os.path.join(self.res, rel), plistlib.dumps(table))
        write(os.path.join(self.res, ca.SOUND_LIST),
              plistlib.dumps({"HIT": "hit.wav", "LOST": "lost.wav"}))
        write(os.path.join(self.res, "mfx/hit.wav"), b"RIFF")

    def tearDown(self):
        self.tmp.cleanup()

    def picture(self, folder, name):
        write(os.path.join(self.res, folder, name), b"\x89PNG")

    def source(self, rel, text):
        write(os.path.join(self.src, rel), text)

    def problems(self):
        return ca.check(self.src, self.res)


class Resources(Trees):
    def test_each_language_search_order_is_followed(self):
        # (picture, where it is drawn, device languages that cannot find it)
        everywhere = set(ca.SEARCH_ORDERS)
        cases = [
            ("game/small.png", [ca.SMALL], set()),
            ("logo/root.png", [""], set()),
            ("game/default.png", [ca.DEFAULT], {"ko", "ja"}),
            ("game/english.png", ["gfx/pocket/en"], everywhere - {"en"}),
            ("game/no_kor.png", [d for d in LANG_DIRS if d != "gfx/pocket/kor"], {"ko"}),
            ("game/nowhere.png", [], everywhere),
        ]
        lines = []
        for i, (name, folders, _) in enumerate(cases):
            for folder in folders:
                self.picture(folder, name)
            lines.append('show("%s");' % name)
        self.source("scenes/Scene.cpp", "\n".join(lines) + "\n")
        found = {p.split('"')[1]: p for p in self.problems()}
        for i, (name, _, lacking) in enumerate(cases):
            with self.subTest(picture=name):
                if not lacking:
                    self.assertNotIn(name, found)
                    continue
                self.assertIn(name, found)
                self.assertTrue(found[name].startswith("scenes/Scene.cpp:%d:" % (i + 1)), found[name])
                if lacking == everywhere:
                    self.assertIn("every language", found[name])
                else:
                    self.assertIn("missing for " + ", ".join(sorted(lacking)), found[name])

    def test_pattern_names_every_value_in_its_range(self):
        for n in range(0, 15):
            self.picture(ca.SMALL, "game/ball%d.png" % n)
        self.source("scenes/Hud.cpp", 'x = format("game/ball%d.png", ball);\n'
                                      'y = format("game/frame%d.png", i);\n')
        problems = self.problems()
        self.assertEqual(len(problems), 2, problems)
        self.assertIn('scenes/Hud.cpp:1: resource "game/ball15.png"', problems[0])
        self.assertIn('scenes/Hud.cpp:2: pattern "game/frame%d.png"', problems[1])

    def test_comments_tests_ignored_names_and_other_files_are_left_out(self):
        self.source("scenes/Scene.cpp", '// show("game/gone.png");\n'
                                        'save("UserDefault.xml"); log("note.txt");\n'
                                        'font("/usr/share/fonts/x.ttf");\n')
        self.source("scenes/tests/SceneTest.cpp", 'show("game/gone.png");\n')
        self.source("tools/Tool.cpp", 'show("game/gone.png");\n')
        self.assertEqual(self.problems(), [])

    def test_search_order_table_must_follow_the_application(self):
        path = os.path.join(self.src, ca.SEARCH_SOURCE)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        write(path, text.replace('add("gfx/pocket/hi");', 'add("gfx/pocket/xx");'))
        problems = self.problems()
        self.assertEqual(len(problems), 2, problems)
        self.assertIn('"gfx/pocket/xx" is not in', problems[0])
        self.assertIn('"gfx/pocket/hi", which the game no longer adds', problems[1])


class Keys(Trees):
    def test_string_keys_must_be_in_every_table(self):
        self.source("scenes/Scene.cpp",
                    'a = app->getstringData("hello");\n'
                    'b = tableString(\n    "only_e");\n'
                    'c = getString("absent");\n'
                    'd = app->getstringData(key);\n'
                    'e = app->getstringData("raw/string_e.xml", "only_e");\n'
                    'f = app->getstringData("raw/string_k.xml", "only_e");\n'
                    'load("raw/string_e.xml"); load("raw/string_k.xml");\n')
        self.assertEqual(self.problems(), [
            'scenes/Scene.cpp:3: string key "only_e" missing from raw/string_k.xml',
            'scenes/Scene.cpp:4: string key "absent" missing from every table',
            'scenes/Scene.cpp:7: string key "only_e" missing from raw/string_k.xml',
        ])

    def test_sound_keys_must_name_an_existing_file(self):
        self.source("match/Match.cpp", 'playSound("HIT");\nplaySound("LOST");\n'
                                       'app->playSoundEffect("NONE");\nplaySound(key);\n')
        self.assertEqual(self.problems(), [
            'match/Match.cpp:2: sound key "LOST" names "mfx/lost.wav", missing for every language',
            'match/Match.cpp:3: sound key "NONE" is not in raw/SoundEffects.plist',
        ])

    def test_lookups_with_keys_chosen_at_run_time_are_listed_as_unchecked(self):
        self.source("scenes/Scene.cpp", 'std::string Scene::getString(const char* key)\n{\n'
                                        '    return app->getstringData(key);\n}\n'
                                        'void f() { playSound(keys[i]); getString("hello"); }\n')
        self.assertEqual(ca.unchecked_calls(self.src), [
            "scenes/Scene.cpp:3: getstringData(key)", "scenes/Scene.cpp:5: playSound(keys[i])"])

    def test_command_fails_and_lists_what_is_missing(self):
        self.source("scenes/Scene.cpp", 'show("game/nowhere.png");\n')
        run = subprocess.run([sys.executable, "-B", TOOL, "--source", self.src, "--res", self.res],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertIn('scenes/Scene.cpp:1: resource "game/nowhere.png" missing', run.stdout)
        for rel in self.tables:
            os.remove(os.path.join(self.res, rel))
        self.source("scenes/Scene.cpp", "\n")
        run = subprocess.run([sys.executable, "-B", TOOL, "--source", self.src, "--res", self.res],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 1, "a tree without string tables passes")
        self.assertEqual(ca.main(["--source", self.src, "--res", os.path.join(self.tmp.name, "none")]), 1)


if __name__ == "__main__":
    unittest.main()
