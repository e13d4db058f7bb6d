"""Checks the generated string tables and agreement texts, and the generator's handling of bad sources.

Environment: POCKETPOOL_RES_DIR (the built resource tree), POCKETPOOL_TEXT_ASSETS (assets/text),
POCKETPOOL_TEXT_TOOL (gen_texts.py).
"""

import os
import plistlib
import shutil
import subprocess
import sys
import tempfile
import unittest

RES = os.environ.get("POCKETPOOL_RES_DIR", "")
ASSETS = os.environ.get("POCKETPOOL_TEXT_ASSETS", "")
TOOL = os.environ.get("POCKETPOOL_TEXT_TOOL", "")

# The table the game loads for each device language, and the script that language is written in.
TABLES = {
    "raw/string_e.xml": "latin", "raw/string_k.xml": "hangul", "raw/string_j.xml": "japanese",
    "raw/string_zh_cn.xml": "han", "raw/string_zh.xml": "han", "raw/string_es.xml": "latin",
    "raw/string_ru.xml": "cyrillic", "raw/string_pt.xml": "latin", "raw/string_de.xml": "latin",
    "raw/string_fr.xml": "latin", "raw/string_it.xml": "latin", "raw/string_th.xml": "thai",
    "raw/string_in.xml": "latin", "raw/string_vi.xml": "latin", "raw/string_hi.xml": "devanagari",
    "raw/string_tr.xml": "latin",
}
REFERENCE = "raw/string_e.xml"

# Keys the game looks up.
LOOKED_UP = {
    "appname", "quitMessage", "nogooglelogin", "optionupdatecheck", "versionerror_update",
    "giftreceived", "roomdisconnected", "oppout", "gameprotocolversionerror", "turn", "freeball",
    "choicepocket", "pausegametimeerror", "pingerror", "gameretry", "gamegiveup", "playerme",
    "reviewpop", "playgameerror", "questcoming", "questloaderror", "web_open_failed",
    "board_achievements", "board_ranking", "board_myrank", "board_close", "board_empty",
    "achievement_first_win", "achievement_5_win", "achievement_win_progress", "achievement_quest_first_win",
    "achievement_quest_3_clear", "achievement_quest_500_clear", "achievement_holein_progress",
    "achievement_spin_holein_progress", "achievement_angle_holein_progress",
    "stageclear_earned", "stageclear_last", "player1", "player2", "option_record",
    "watchagain", "watchslow", "matchwaiting",
    "replayshot", "replaynext", "replayend", "solids", "stripes", "replayagain", "replaypass", "replayfoul", "replaywin", "replaylose", "replayrerack",
    "why_cuepotted", "why_wrongfirst", "why_nohit", "why_timeout", "why_eightearly", "why_eightpocket", "why_eightcue", "why_forbidden", "why_coveredpocket", "why_shotsout", "why_pocketchosen",
    "choose_opponent", "choose_game", "hitfirst", "why_nineback", "why_ninewin",
}
# Shown as they stand: the code does not turn "|" into a line break in these.
SHOWN_AS_IS = {"appname", "quitMessage", "giftreceived", "pausegametimeerror", "gameretry",
               "gamegiveup", "playerme"}
# Names that languages in Latin script may keep.
BRAND = {"appname"}

SCRIPT_RANGES = {
    "hangul": [(0xAC00, 0xD7A3), (0x1100, 0x11FF), (0x3130, 0x318F)],
    "japanese": [(0x3040, 0x30FF), (0x4E00, 0x9FFF)],
    "han": [(0x4E00, 0x9FFF), (0x3400, 0x4DBF)],
    "cyrillic": [(0x0400, 0x04FF)],
    "thai": [(0x0E00, 0x0E7F)],
    "devanagari": [(0x0900, 0x097F)],
}


# Common characters written differently in the two Chinese scripts; each table must use its own.
SIMPLIFIED_ONLY = set("们这戏发对说时长请选择号开务连线断离双继续应现过给么会价评欢输赢获礼动设网络错误")
TRADITIONAL_ONLY = set("們這戲發對說時長請選擇號開務連線斷離雙繼續應現過給麼會價評歡輸贏獲禮動設網絡錯誤")
CHINESE_FORMS = {"raw/string_zh_cn.xml": TRADITIONAL_ONLY, "raw/string_zh.xml": SIMPLIFIED_ONLY}


def in_script(text, script):
    return any(lo <= ord(c) <= hi for c in text for lo, hi in SCRIPT_RANGES[script])


def load(path):
    with open(path, "rb") as f:
        return plistlib.load(f)


def run_tool(assets, out):
    return subprocess.run([sys.executable, TOOL, "--assets", assets, "--out", out],
                          capture_output=True, text=True)


@unittest.skipUnless(RES and ASSETS and TOOL, "run through ctest")
class BuiltTables(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tables = {}
        for rel in TABLES:
            path = os.path.join(RES, rel)
            if os.path.exists(path):
                cls.tables[rel] = load(path)

    def test_every_language_has_a_dictionary_of_strings(self):
        for rel in TABLES:
            with self.subTest(table=rel):
                self.assertIn(rel, self.tables, "missing or unreadable")
                table = self.tables[rel]
                self.assertIsInstance(table, dict)
                for key, value in table.items():
                    self.assertIsInstance(value, str, key)
                    self.assertTrue(value.strip(), "%s is empty" % key)

    def test_reference_has_every_key_the_game_looks_up(self):
        self.assertLessEqual(LOOKED_UP, set(self.tables[REFERENCE]))

    def test_every_table_has_the_reference_keys(self):
        ref = set(self.tables[REFERENCE])
        for rel, table in self.tables.items():
            with self.subTest(table=rel):
                self.assertEqual(set(table), ref)

    def test_texts_are_translated(self):
        ref = self.tables[REFERENCE]
        for rel, table in self.tables.items():
            if rel == REFERENCE:
                continue
            script = TABLES[rel]
            for key, value in table.items():
                with self.subTest(table=rel, key=key):
                    if script != "latin":
                        self.assertTrue(in_script(value, script), "%r is not in %s" % (value, script))
                        self.assertNotEqual(value, ref.get(key))
                    elif key not in BRAND:
                        self.assertNotEqual(value, ref.get(key), "English copy")

    def test_chinese_tables_keep_their_own_character_forms(self):
        for rel, foreign in CHINESE_FORMS.items():
            for key, value in self.tables[rel].items():
                with self.subTest(table=rel, key=key):
                    self.assertEqual(set(value) & foreign, set(), value)

    def test_bar_only_where_the_code_breaks_lines(self):
        for rel, table in self.tables.items():
            for key in SHOWN_AS_IS & set(table):
                with self.subTest(table=rel, key=key):
                    self.assertNotIn("|", table[key])

    def test_turn_text_is_separated_from_the_name_in_latin_scripts(self):
        # The toast is the player's name followed directly by this text.
        for rel, table in self.tables.items():
            if TABLES[rel] == "latin":
                with self.subTest(table=rel):
                    self.assertTrue(table["turn"][0] in " '", repr(table["turn"]))

    def test_agreement_has_both_documents(self):
        agree = load(os.path.join(RES, "raw/agree_k.xml"))
        expected = {"agree_cotent_%d" % i for i in list(range(0, 74)) + list(range(100, 120))}
        self.assertEqual(set(agree), expected)
        for n in (0, 73, 100, 119):
            self.assertTrue(agree["agree_cotent_%d" % n], "entry %d is empty" % n)
        for key, value in agree.items():
            if value:
                with self.subTest(key=key):
                    self.assertTrue(in_script(value, "hangul"), value)

    def test_language_list_names_exactly_the_tables_the_game_loads(self):
        files = set()
        with open(os.path.join(ASSETS, "languages.txt"), encoding="utf-8") as f:
            for line in f:
                fields = line.split()
                if fields and not line.startswith("#") and "=" not in line:
                    files.add(fields[1])
        self.assertEqual(files, set(TABLES))


def _replace(path, old, new, count=1):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    assert old in text, old
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new, count))


@unittest.skipUnless(ASSETS and TOOL, "run through ctest")
class BadSources(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="pocketpool-texts-")
        self.assets = os.path.join(self.tmp, "assets")
        shutil.copytree(ASSETS, self.assets)
        self.out = os.path.join(self.tmp, "res")

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def path(self, name):
        return os.path.join(self.assets, name)

    def tree(self):
        found = {}
        for root, _, files in os.walk(self.out):
            for name in files:
                p = os.path.join(root, name)
                with open(p, "rb") as f:
                    found[os.path.relpath(p, self.out)] = f.read()
        return found

    def test_bad_source_fails_naming_it_and_leaves_the_tree_alone(self):
        cases = [
            ("missing translation", "strings.txt",
             lambda: _replace(self.path("strings.txt"), "k     = 선물을 받았습니다!\n", "")),
            ("English copy", "strings.txt",
             lambda: _replace(self.path("strings.txt"), "ru    = Соперник покинул игру.",
                              "ru    = Your opponent has left the game.")),
            ("bar in a text shown as it stands", "strings.txt",
             lambda: _replace(self.path("strings.txt"), "de    = Möchtest du das Spiel aufgeben?",
                              "de    = Möchtest du|das Spiel aufgeben?")),
            ("unknown language", "strings.txt",
             lambda: _replace(self.path("strings.txt"), "tr    = Ben", "tr    = Ben\nxx    = Moi")),
            ("key twice", "strings.txt",
             lambda: _replace(self.path("strings.txt"), "[gameretry]", "[gamegiveup]")),
            ("agreement too long", "agree_k_service.txt",
             lambda: _replace(self.path("agree_k_service.txt"), "부칙\n", "부칙\n추가 조항\n")),
            ("agreement too short", "agree_k_personal.txt",
             lambda: _replace(self.path("agree_k_personal.txt"), "2. 처리 목적\n", "")),
            ("reference not listed", "languages.txt",
             lambda: _replace(self.path("languages.txt"), "reference = e", "reference = nl")),
        ]
        for name, source, mutate in cases:
            with self.subTest(case=name):
                shutil.rmtree(self.assets)
                shutil.copytree(ASSETS, self.assets)
                shutil.rmtree(self.out, ignore_errors=True)
                self.assertEqual(run_tool(self.assets, self.out).returncode, 0)
                before = self.tree()
                mutate()
                result = run_tool(self.assets, self.out)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(source, result.stderr)
                self.assertEqual(self.tree(), before)

    def test_markup_and_kept_spaces_survive(self):
        value = 'a < b && "c" > d'
        _replace(self.path("strings.txt"), "e     = Me", "e     = " + value)
        _replace(self.path("strings.txt"), "fr    = Moi", 'fr    = "  Moi "')
        self.assertEqual(run_tool(self.assets, self.out).returncode, 0)
        self.assertEqual(load(os.path.join(self.out, "raw/string_e.xml"))["playerme"], value)
        self.assertEqual(load(os.path.join(self.out, "raw/string_fr.xml"))["playerme"], "  Moi ")

    def test_empty_agreement_lines_stay_entries(self):
        self.assertEqual(run_tool(self.assets, self.out).returncode, 0)
        agree = load(os.path.join(self.out, "raw/agree_k.xml"))
        self.assertEqual(agree["agree_cotent_1"], "")
        self.assertEqual(agree["agree_cotent_2"], "제1조 (목적)")


if __name__ == "__main__":
    unittest.main()
