#!/usr/bin/env python3
"""Checks that every resource the game's code names is in the generated resource tree.

Three kinds of names are taken from the C++ sources (comments skipped, tests excluded):
  - resource paths: string literals ending in a resource extension; printf-style
    patterns are expanded over the ranges in PATTERNS. Each must be found through the
    search order of every device language (as the game's file lookup does).
  - string keys: literal first arguments of the string lookups (STRING_LOOKUPS); each
    must be in every string table the code loads.
  - sound keys: literal arguments of the sound calls (SOUND_LOOKUPS); each must be in
    raw/SoundEffects.plist and its file must exist.
Every missing item is printed as "<file>:<line>: ..." and the exit status is 1.
"""

import argparse
import glob
import os
import plistlib
import re
import sys

SOURCE_DIRS = ("engine", "host", "app", "ui", "scenes", "match", "Ball", "quest", "online", "physics")
SOURCE_EXTS = (".cpp", ".h", ".hpp", ".cc")
RESOURCE_EXTS = (".png", ".plist", ".xml", ".wav", ".ogg", ".md2", ".dat", ".ttf")

# printf-style resource patterns and the values the code formats into them.
PATTERNS = {
    "game/ball%d.png": range(0, 16),            # ball icons, cue ball and balls 1-15
    "game/button_effect%03d.png": range(0, 5),  # the five frames of the HUD button hint
    "md/ball_0%d.png": range(0, 10),            # ball textures 0-9 ("ball_00".."ball_09")
    "md/ball_%d.png": range(10, 16),            # ball textures 10-15
}

# Literals that look like resources but are not looked up in the resource tree.
IGNORED = {
    "UserDefault.xml": "settings file in the writable path",
    "callhome.png": "a tracker label, not a file",
    ".png": "suffix of a name built at run time (country flags from the server's country code)",
    "/ball-preview-%03d.png": "frames the ball preview program writes to its output folder",
    "analytics.jsonl": "event log in the writable path",
    "rerozor.ura": "save file in the writable path",
    "kdownlist.lst": "download list in the writable path",
}

# Functions whose first argument is a string key; the forwarders pass their own
# parameter on and are checked where they are called.
STRING_LOOKUPS = ("getstringData", "tableString", "getString", "makePopup", "ask")
# Functions whose first argument is a sound key.
SOUND_LOOKUPS = ("playSoundEffect", "playSound")

SOUND_LIST = "raw/SoundEffects.plist"
SOUND_FOLDER = "mfx/"
SMALL = "gfx/pocket/small"
DEFAULT = "gfx/pocket/default"

# Search paths per device language, as the application adds them: the resolution
# directory, then the language's paths; the resource root is searched last.
SEARCH_ORDERS = {
    "ko": [SMALL, "gfx/pocket/kor"],
    "ja": [SMALL, "gfx/pocket/ja"],
    "zh_CN": [SMALL, DEFAULT, "gfx/pocket/zh_cn"],
    "zh_TW": [SMALL, DEFAULT, "gfx/pocket/zh"],
    "es": [SMALL, DEFAULT, "gfx/pocket/es"],
    "ru": [SMALL, DEFAULT, "gfx/pocket/ru"],
    "pt": [SMALL, DEFAULT, "gfx/pocket/pt"],
    "de": [SMALL, DEFAULT, "gfx/pocket/de"],
    "fr": [SMALL, DEFAULT, "gfx/pocket/fr"],
    "it": [SMALL, DEFAULT, "gfx/pocket/it"],
    "th": [SMALL, DEFAULT, "gfx/pocket/th"],
    "in": [SMALL, DEFAULT, "gfx/pocket/in"],
    "vi": [SMALL, DEFAULT, "gfx/pocket/vi"],
    "hi": [SMALL, DEFAULT, "gfx/pocket/hi"],
    "tr": [SMALL, DEFAULT, "gfx/pocket/tr"],
    "en": [SMALL, DEFAULT, "gfx/pocket/en"],
}
# The file that chooses the search paths; its "gfx/pocket/..." literals must match the table.
SEARCH_SOURCE = "app/GameApplication.cpp"


class Literal:
    __slots__ = ("text", "line", "start", "end")

    def __init__(self, text, line, start, end):
        self.text, self.line, self.start, self.end = text, line, start, end


def scan(code):
    """Returns (code with comments blanked out, string literals in order).

    Blanking keeps offsets and line numbers; literal contents stay in the code so
    calls can be matched with their arguments."""
    out = list(code)
    literals = []
    i, n, line = 0, len(code), 1
    while i < n:
        c = code[i]
        if c == "\n":
            line += 1
            i += 1
        elif code.startswith("//", i):
            j = code.find("\n", i)
            j = n if j < 0 else j
            for k in range(i, j):
                out[k] = " "
            i = j
        elif code.startswith("/*", i):
            j = code.find("*/", i + 2)
            j = n if j < 0 else j + 2
            for k in range(i, j):
                if code[k] != "\n":
                    out[k] = " "
            line += code.count("\n", i, j)
            i = j
        elif c == "R" and code.startswith('R"', i) and (i == 0 or not (code[i - 1].isalnum() or code[i - 1] == "_")):
            m = re.match(r'R"([^()\\\s]{0,16})\(', code[i:])
            if not m:
                i += 1
                continue
            close = ")" + m.group(1) + '"'
            body = i + m.end()
            j = code.find(close, body)
            j = n if j < 0 else j
            literals.append(Literal(code[body:j], line, i, j + len(close)))
            line += code.count("\n", i, j)
            i = j + len(close)
        elif c == "'" and i > 0 and code[i - 1].isalnum() and code[i - 1] not in "uULR8":
            i += 1  # digit separator (1'000)
        elif c == '"' or c == "'":
            j = i + 1
            chars = []
            while j < n and code[j] != c and code[j] != "\n":
                if code[j] == "\\" and j + 1 < n:
                    chars.append(code[j:j + 2])
                    j += 2
                else:
                    chars.append(code[j])
                    j += 1
            if c == '"':
                literals.append(Literal(_unescape("".join(chars)), line, i, j + 1))
            i = j + 1
        else:
            i += 1
    return "".join(out), literals


def _unescape(text):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), text)


def source_files(root):
    for top in SOURCE_DIRS:
        base = os.path.join(root, top)
        for d, dirs, files in os.walk(base):
            dirs[:] = sorted(x for x in dirs if x != "tests")
            for f in sorted(files):
                if f.endswith(SOURCE_EXTS):
                    full = os.path.join(d, f)
                    yield full, os.path.relpath(full, root)


def _is_resource(text):
    return text.endswith(RESOURCE_EXTS) and "\n" not in text


def expand(text):
    """The concrete names a resource literal stands for, or None for a pattern
    without a range in PATTERNS."""
    if "%" not in text:
        return [text]
    values = PATTERNS.get(text)
    if values is None:
        return None
    return [text % v for v in values]


def _calls(code, literals, names):
    """(function, first literal, second literal or None) for each call of one of
    `names` whose first argument is a string literal."""
    by_start = {lit.start: idx for idx, lit in enumerate(literals)}
    pattern = re.compile(r"\b(%s)\s*\(\s*" % "|".join(map(re.escape, names)))
    for m in pattern.finditer(code):
        idx = by_start.get(m.end())
        if idx is None:
            continue
        first = literals[idx]
        second = None
        rest = re.match(r"\s*,\s*", code[first.end:first.end + 200])
        if rest and idx + 1 < len(literals) and literals[idx + 1].start == first.end + rest.end():
            second = literals[idx + 1]
        yield m.group(1), first, second


def unchecked_calls(root):
    """"<file>:<line>: <call>" for each lookup whose key is not a literal (a forwarder's
    own parameter, or a key chosen at run time), which the check cannot follow."""
    names = STRING_LOOKUPS + SOUND_LOOKUPS
    pattern = re.compile(r"(?:->|\.|\b)(%s)\s*\(\s*([^\s\")][^,)]*)" % "|".join(names))
    found = []
    for full, rel in source_files(root):
        with open(full, encoding="utf-8", errors="replace") as f:
            code, _ = scan(f.read())
        for m in pattern.finditer(code):
            arg = m.group(2).strip()
            if re.match(r"(const\s+)?(char|std::string|SEL_CallFunc)\b", arg):
                continue  # a declaration, not a call
            found.append("%s:%d: %s(%s)" % (rel, code.count("\n", 0, m.start()) + 1, m.group(1), arg))
    return found


class Finder:
    """Resource lookups in one generated tree, through the game's search orders."""

    def __init__(self, res):
        self.res = res

    def missing_languages(self, name):
        if os.path.isabs(name) or ".." in name.split("/"):
            return sorted(SEARCH_ORDERS)
        return [lang for lang, dirs in sorted(SEARCH_ORDERS.items())
                if not any(os.path.isfile(os.path.join(self.res, d, name)) for d in dirs + [""])]


def load_plist(path):
    try:
        with open(path, "rb") as f:
            value = plistlib.load(f)
    except (OSError, plistlib.InvalidFileException, ValueError):
        return None
    return value if isinstance(value, dict) else None


def check(root, res):
    """Returns the list of problems, one printable line each."""
    problems = []
    finder = Finder(res)
    string_keys = []  # (where, key, file or None)
    sound_keys = []   # (where, key)
    tables = set()

    for full, rel in source_files(root):
        with open(full, encoding="utf-8", errors="replace") as f:
            code, literals = scan(f.read())
        for lit in literals:
            text = lit.text
            if not _is_resource(text) or text in IGNORED:
                continue
            where = "%s:%d" % (rel, lit.line)
            if os.path.isabs(text):
                continue  # system files (fonts the engine falls back on), not resources
            names = expand(text)
            if names is None:
                problems.append('%s: pattern "%s" has no range in the check\'s PATTERNS table' % (where, text))
                continue
            if re.fullmatch(r"raw/string_[a-z_]+\.xml", text):
                tables.add(text)
            for name in names:
                langs = finder.missing_languages(name)
                if langs:
                    problems.append('%s: resource "%s" missing for %s' % (where, name, _langs(langs)))
        for _, first, second in _calls(code, literals, STRING_LOOKUPS):
            where = "%s:%d" % (rel, first.line)
            if second is not None:
                string_keys.append((where, second.text, first.text))
            else:
                string_keys.append((where, first.text, None))
        for _, first, _second in _calls(code, literals, SOUND_LOOKUPS):
            sound_keys.append(("%s:%d" % (rel, first.line), first.text))

    problems += _check_search_orders(root)
    problems += _check_strings(res, sorted(tables), string_keys)
    problems += _check_sounds(finder, sound_keys)
    return problems


def _langs(langs):
    return "every language" if len(langs) == len(SEARCH_ORDERS) else ", ".join(langs)


def _check_search_orders(root):
    path = os.path.join(root, SEARCH_SOURCE)
    try:
        with open(path, encoding="utf-8") as f:
            code, literals = scan(f.read())
    except OSError:
        return ["%s: cannot be read to confirm the search orders" % SEARCH_SOURCE]
    named = {lit.text for lit in literals if lit.text.startswith("gfx/pocket/")}
    # Language directories made from a prefix and a code ("gfx/pocket/" + code).
    if "gfx/pocket/" in named:
        named.discard("gfx/pocket/")
        for m in re.finditer(r"\bcodes\[\]\s*=\s*\{([^}]*)\}", code):
            named |= {"gfx/pocket/" + c for c in re.findall(r'"([^"]+)"', m.group(1))}
    known = {d for dirs in SEARCH_ORDERS.values() for d in dirs}
    problems = []
    for d in sorted(named - known):
        problems.append('%s: search path "%s" is not in the check\'s SEARCH_ORDERS' % (SEARCH_SOURCE, d))
    for d in sorted(known - named):
        problems.append('%s: the check\'s SEARCH_ORDERS has "%s", which the game no longer adds' % (SEARCH_SOURCE, d))
    return problems


def _check_strings(res, tables, keys):
    if not tables:
        tables = sorted(os.path.relpath(p, res) for p in glob.glob(os.path.join(res, "raw", "string_*.xml")))
    if not tables:
        return ["no string table is named by the code or found under %s/raw" % res]
    problems = []
    loaded = {}
    for rel in tables:
        table = load_plist(os.path.join(res, rel))
        if table is None:
            problems.append('string table "%s" is missing or unreadable' % rel)
        loaded[rel] = table or {}
    files = {}
    for where, key, file in keys:
        if file is not None:
            if file not in files:
                files[file] = load_plist(os.path.join(res, file)) or {}
            if key not in files[file]:
                problems.append('%s: string key "%s" missing from %s' % (where, key, file))
            continue
        lacking = [rel for rel in tables if key not in loaded[rel]]
        if lacking:
            shown = "every table" if len(lacking) == len(tables) else ", ".join(lacking)
            problems.append('%s: string key "%s" missing from %s' % (where, key, shown))
    return problems


def _check_sounds(finder, keys):
    sounds = load_plist(os.path.join(finder.res, SOUND_LIST))
    if sounds is None:
        return ['"%s" is missing or unreadable' % SOUND_LIST] if keys else []
    problems = []
    for where, key in keys:
        name = sounds.get(key)
        if not isinstance(name, str) or not name:
            problems.append('%s: sound key "%s" is not in %s' % (where, key, SOUND_LIST))
            continue
        langs = finder.missing_languages(SOUND_FOLDER + name)
        if langs:
            problems.append('%s: sound key "%s" names "%s%s", missing for %s'
                            % (where, key, SOUND_FOLDER, name, _langs(langs)))
    return problems


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True, help="the project's source folder")
    parser.add_argument("--res", required=True, help="the generated resource tree")
    parser.add_argument("--verbose", action="store_true",
                        help="also list the lookups whose key is not a literal (not checked)")
    args = parser.parse_args(argv)
    if not os.path.isdir(args.res):
        print("resource tree %s does not exist; build the resources first" % args.res)
        return 1
    problems = check(args.source, args.res)
    if args.verbose:
        for call in unchecked_calls(args.source):
            print("not checked: " + call)
    for p in problems:
        print(p)
    if problems:
        print("%d missing or inconsistent item(s)" % len(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
