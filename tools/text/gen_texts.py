#!/usr/bin/env python3
"""Writes the string tables and the agreement texts of the resource tree.

Reads assets/text (languages.txt, strings.txt, agree_k_service.txt, agree_k_personal.txt)
and writes one property-list dictionary per language plus raw/agree_k.xml.
Every source is checked before anything is written; a bad source fails with its
file and line and leaves the resource tree as it was.
"""

import argparse
import os
import plistlib
import re
import sys
import tempfile

KEY_RE = re.compile(r"^[A-Za-z0-9_]+$")
FLAGS = {"lines", "brand"}
SCRIPTS = {"latin", "hangul", "japanese", "han", "cyrillic", "thai", "devanagari"}

# The agreement scene reads "agree_cotent_%d": terms 0-73, personal-data policy 100-119.
AGREE_KEY = "agree_cotent_%d"
AGREE_PARTS = (("agree_k_service.txt", 0, 74), ("agree_k_personal.txt", 100, 20))
AGREE_FILE = "raw/agree_k.xml"


class SourceError(Exception):
    """A source file is malformed; the message starts with "file:line:"."""


def _fail(path, line, message):
    raise SourceError("%s:%d: %s" % (path, line, message))


def _read_lines(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read().splitlines()
    except (OSError, UnicodeDecodeError) as e:
        raise SourceError("%s:0: cannot read: %s" % (path, e))


def _check_text(path, line, text):
    for ch in text:
        if ord(ch) < 0x20 or ch in "\ufffe\uffff":
            _fail(path, line, "control character U+%04X in text" % ord(ch))


class Language:
    def __init__(self, code, file, script, name):
        self.code, self.file, self.script, self.name = code, file, script, name


def load_languages(path):
    """Returns (languages in file order, reference code)."""
    languages, reference, ref_line = [], None, 0
    for n, raw in enumerate(_read_lines(path), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("reference"):
            name, _, value = line.partition("=")
            if name.strip() != "reference" or not value.strip():
                _fail(path, n, "expected 'reference = CODE'")
            reference, ref_line = value.strip(), n
            continue
        fields = line.split(None, 3)
        if len(fields) < 3:
            _fail(path, n, "expected 'code file script name'")
        code, file, script = fields[:3]
        if not KEY_RE.match(code):
            _fail(path, n, "bad language code %r" % code)
        if any(l.code == code for l in languages):
            _fail(path, n, "language %r listed twice" % code)
        if any(l.file == file for l in languages):
            _fail(path, n, "file %r listed twice" % file)
        if not re.match(r"^raw/[A-Za-z0-9_]+\.xml$", file):
            _fail(path, n, "table file must be raw/NAME.xml, not %r" % file)
        if script not in SCRIPTS:
            _fail(path, n, "unknown script %r (one of %s)" % (script, ", ".join(sorted(SCRIPTS))))
        languages.append(Language(code, file, script, fields[3] if len(fields) > 3 else code))
    if not languages:
        _fail(path, 0, "no languages")
    if reference is None:
        _fail(path, 0, "no 'reference = CODE' line")
    if not any(l.code == reference for l in languages):
        _fail(path, ref_line, "reference language %r is not listed" % reference)
    return languages, reference


class Entry:
    def __init__(self, key, flags, line):
        self.key, self.flags, self.line = key, flags, line
        self.texts = {}   # language code -> text
        self.lines = {}   # language code -> source line


def load_strings(path, languages, reference):
    """Returns the entries in file order, checked against the language list."""
    codes = {l.code: l for l in languages}
    entries, current = [], None
    for n, raw in enumerate(_read_lines(path), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("["):
            head, sep, rest = line[1:].partition("]")
            key = head.strip()
            if not sep or not KEY_RE.match(key):
                _fail(path, n, "expected '[key] flags'")
            if any(e.key == key for e in entries):
                _fail(path, n, "key %r defined twice" % key)
            flags = set(rest.split())
            unknown = flags - FLAGS
            if unknown:
                _fail(path, n, "unknown flag %r" % sorted(unknown)[0])
            current = Entry(key, flags, n)
            entries.append(current)
            continue
        code, sep, text = line.partition("=")
        code, text = code.strip(), text.strip()
        if not sep:
            _fail(path, n, "expected 'code = text'")
        if current is None:
            _fail(path, n, "text before the first [key]")
        if code not in codes:
            _fail(path, n, "unknown language %r" % code)
        if code in current.texts:
            _fail(path, n, "%s given twice for %r" % (code, current.key))
        if len(text) >= 2 and text[0] == '"' and text[-1] == '"':
            text = text[1:-1]
        if not text.strip():
            _fail(path, n, "empty %s text for %r" % (code, current.key))
        _check_text(path, n, text)
        if "|" in text and "lines" not in current.flags:
            _fail(path, n, "'|' in %r, whose code shows it literally (add the 'lines' flag only "
                  "if the code turns '|' into a line break)" % current.key)
        current.texts[code] = text
        current.lines[code] = n
    if not entries:
        _fail(path, 0, "no strings")
    for e in entries:
        for l in languages:
            if l.code not in e.texts:
                _fail(path, e.line, "%r has no %s (%s) text" % (e.key, l.code, l.name))
        ref = e.texts[reference]
        for l in languages:
            if l.code == reference or e.texts[l.code] != ref:
                continue
            if "brand" in e.flags and l.script == "latin":
                continue
            _fail(path, e.lines[l.code], "%s text of %r is the untranslated %s text"
                  % (l.code, e.key, reference))
    return entries


def load_agreement(folder):
    """Returns the agreement dictionary: key -> text (empty lines are empty entries)."""
    texts = {}
    for name, first, count in AGREE_PARTS:
        path = os.path.join(folder, name)
        lines = _read_lines(path)
        if len(lines) != count:
            _fail(path, len(lines), "has %d lines; the agreement scene shows exactly %d"
                  % (len(lines), count))
        for i, text in enumerate(lines):
            _check_text(path, i + 1, text)
            texts[AGREE_KEY % (first + i)] = text.strip()
    return texts


def write_plist(out_root, relpath, mapping):
    """Writes one dictionary to out_root/relpath through a temporary file in the same folder."""
    path = os.path.join(out_root, relpath)
    folder = os.path.dirname(path)
    os.makedirs(folder, exist_ok=True)
    data = plistlib.dumps(mapping, fmt=plistlib.FMT_XML, sort_keys=False)
    fd, tmp = tempfile.mkstemp(prefix=".tmp-", dir=folder)
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.chmod(tmp, 0o644)  # mkstemp creates 0600; the tree is installed for every user
        os.replace(tmp, path)
    except BaseException:
        if os.path.exists(tmp):
            os.unlink(tmp)
        raise


def generate(assets, out_root):
    """Checks every source, then writes the tables. Raises SourceError on a bad source."""
    languages, reference = load_languages(os.path.join(assets, "languages.txt"))
    entries = load_strings(os.path.join(assets, "strings.txt"), languages, reference)
    agreement = load_agreement(assets)
    tables = [(l.file, {e.key: e.texts[l.code] for e in entries}) for l in languages]
    tables.append((AGREE_FILE, agreement))
    for relpath, mapping in tables:
        write_plist(out_root, relpath, mapping)
    return [relpath for relpath, _ in tables]


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--assets", required=True, help="folder of the text sources")
    parser.add_argument("--out", required=True, help="root of the resource tree")
    args = parser.parse_args(argv)
    try:
        generate(args.assets, args.out)
    except SourceError as e:
        print("error: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
