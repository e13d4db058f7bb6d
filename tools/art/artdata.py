"""The art manifest, the word table and the resource search orders."""

import collections
import os
import re
import struct

LANG_ROOT = "gfx/pocket"
SMALL_DIR = "gfx/pocket/small"
DEFAULT_DIR = "gfx/pocket/default"

# Language directories under gfx/pocket, one per supported device language.
LANGS = ["kor", "ja", "zh_cn", "zh", "es", "ru", "pt", "de", "fr", "it",
         "th", "in", "vi", "hi", "tr", "en"]

# Korean and Japanese devices search no "default" directory.
_NO_DEFAULT = {"kor", "ja"}

WHERE = ("root", "small", "lang")


class ArtError(Exception):
    pass


DrawInfo = collections.namedtuple("DrawInfo", "lang text arg")


class Entry(collections.namedtuple("Entry", "path width height where source words line")):
    def source_parts(self):
        """(module, function, argument or None) of the drawing source."""
        parts = self.source.split(":", 2)
        module = parts[0][:-3] if parts[0].endswith(".py") else parts[0]
        return module, parts[1], parts[2] if len(parts) > 2 else None


def search_dirs(lang):
    """Directories searched for a picture on a device of that language, in order."""
    dirs = [SMALL_DIR]
    if lang not in _NO_DEFAULT:
        dirs.append(DEFAULT_DIR)
    dirs.append("%s/%s" % (LANG_ROOT, lang))
    dirs.append("")  # the resource root itself comes last
    return dirs


_SIZE = re.compile(r"^(\d+)x(\d+)$")
_SOURCE = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*\.py:[A-Za-z_][A-Za-z0-9_]*(:[A-Za-z0-9_.,-]+)?$")


def _safe_rel(path):
    return (path and not os.path.isabs(path) and "\\" not in path
            and all(p not in ("", ".", "..") for p in path.split("/")))


def read_manifest(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            cols = line.split()
            if len(cols) not in (4, 5):
                raise ArtError("%s:%d: expected 'path WxH where source [words]'" % (path, number))
            size = _SIZE.match(cols[1])
            if not size or int(size.group(1)) <= 0 or int(size.group(2)) <= 0:
                raise ArtError("%s:%d: bad size %r" % (path, number, cols[1]))
            if cols[2] not in WHERE:
                raise ArtError("%s:%d: place must be one of %s" % (path, number, ", ".join(WHERE)))
            if not _SOURCE.match(cols[3]):
                raise ArtError("%s:%d: bad source %r" % (path, number, cols[3]))
            if not _safe_rel(cols[0]) or not cols[0].endswith(".png"):
                raise ArtError("%s:%d: bad picture path %r" % (path, number, cols[0]))
            entries.append(Entry(cols[0], int(size.group(1)), int(size.group(2)), cols[2], cols[3],
                                 cols[4] if len(cols) == 5 else None, number))
    return entries


def read_words(path):
    """{key: {lang: text}}; '|' in a text becomes a line break."""
    words = {}
    key = None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if line.startswith("["):
                if not line.endswith("]"):
                    raise ArtError("%s:%d: bad key line" % (path, number))
                key = line[1:-1]
                if key in words:
                    raise ArtError("%s:%d: key %s twice" % (path, number, key))
                words[key] = {}
                continue
            if key is None:
                raise ArtError("%s:%d: text before the first key" % (path, number))
            lang, _, text = line.partition(" ")
            if lang not in LANGS or not text.strip():
                raise ArtError("%s:%d: expected '<language> <text>'" % (path, number))
            words[key][lang] = text.strip().replace("|", "\n")
    for key, texts in words.items():
        missing = [l for l in LANGS if l not in texts]
        if missing:
            raise ArtError("%s: key %s lacks %s" % (path, key, ", ".join(missing)))
    return words


def check_manifest(entries, words):
    seen = {}
    for e in entries:
        if e.where == "lang":
            if not e.words:
                raise ArtError("line %d: %s is drawn per language but names no words" % (e.line, e.path))
            if e.words not in words:
                raise ArtError("line %d: %s names unknown words %s" % (e.line, e.path, e.words))
        elif e.words:
            raise ArtError("line %d: %s carries words, so it belongs in the language directories"
                           % (e.line, e.path))
        if e.path in seen:
            raise ArtError("line %d: %s is listed again (first on line %d)" % (e.line, e.path, seen[e.path]))
        seen[e.path] = e.line


def png_size(path):
    """(width, height) from a PNG header, or None when the file is not a PNG."""
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])
