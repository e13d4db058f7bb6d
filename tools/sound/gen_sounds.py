#!/usr/bin/env python3
"""Synthesises the sound effects and writes the sound list of the resource tree.

Each recipe (an INI file, see assets/sound/README.md) names one sound key, its file
under mfx/ and the voices mixed into it. Every recipe is read and rendered before
anything is written; a bad recipe fails with its file name and leaves the tree as it was.
Output: mfx/<file> (16-bit mono PCM WAV) and raw/SoundEffects.plist (key -> file).
A recipe with "loop = yes" is a music track: it has no key, is not listed (the game
plays it by file name) and is rendered so that its end runs on into its start.
"""

import argparse
import configparser
import math
import os
import plistlib
import random
import re
import struct
import sys
import tempfile
import wave

RATE = 44100
SOUND_LIST = "raw/SoundEffects.plist"
MIN_LENGTH, MAX_LENGTH = 0.02, 3.0
MAX_LOOP_LENGTH = 30.0
WAVES = ("sine", "triangle", "square", "saw", "noise")
VOICE_OPTIONS = {"wave", "freq", "notes", "partials", "start", "duration", "attack", "decay",
                 "release", "level", "lowpass", "highpass", "seed"}
SOUND_OPTIONS = {"key", "file", "length", "peak", "loop"}
NOTE_RE = re.compile(r"^([A-G])(#|b)?(-?\d)$")
SEMITONES = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


class RecipeError(Exception):
    """A recipe is malformed; the message names the file and section."""


class Recipe:
    def __init__(self, path):
        self.path = path
        self.key = self.file = None
        self.length = 0.0
        self.peak = 0.89
        self.loop = False
        self.voices = []  # (section name, options dict)


def _number(path, section, name, text, low, high):
    try:
        value = float(text)
    except ValueError:
        raise RecipeError("%s: [%s] %s: %r is not a number" % (path, section, name, text))
    if not (low <= value <= high):
        raise RecipeError("%s: [%s] %s: %g is outside %g..%g" % (path, section, name, value, low, high))
    return value


def note_frequency(name):
    """Frequency in Hz of a note name such as A4, C#5 or Bb3 (A4 = 440 Hz); None if malformed."""
    m = NOTE_RE.match(name)
    if not m:
        return None
    semis = SEMITONES[m.group(1)] + {"#": 1, "b": -1, None: 0}[m.group(2)] + 12 * (int(m.group(3)) - 4)
    return 440.0 * 2.0 ** (semis / 12.0)


def load_recipe(path):
    parser = configparser.ConfigParser(interpolation=None, inline_comment_prefixes=None)
    parser.optionxform = str  # option names are case sensitive, like the keys they carry
    try:
        with open(path, encoding="utf-8") as f:
            parser.read_file(f)
    except (OSError, UnicodeDecodeError, configparser.Error) as e:
        raise RecipeError("%s: cannot read: %s" % (path, e))
    r = Recipe(path)
    if not parser.has_section("sound"):
        raise RecipeError("%s: no [sound] section" % path)
    sound = parser["sound"]
    unknown = set(sound) - SOUND_OPTIONS
    if unknown:
        raise RecipeError("%s: [sound] unknown option %r" % (path, sorted(unknown)[0]))
    loop = sound.get("loop", "no").strip()
    if loop not in ("yes", "no"):
        raise RecipeError("%s: [sound] loop is yes or no, not %r" % (path, loop))
    r.loop = loop == "yes"
    if r.loop and "key" in sound:
        raise RecipeError("%s: [sound] a loop is music, played by file name: it takes no key" % path)
    for name in ("file", "length") if r.loop else ("key", "file", "length"):
        if not sound.get(name, "").strip():
            raise RecipeError("%s: [sound] needs %r" % (path, name))
    if not r.loop:
        r.key = sound["key"].strip()
        if not re.match(r"^[A-Za-z0-9_]+$", r.key):
            raise RecipeError("%s: [sound] bad key %r" % (path, r.key))
    r.file = sound["file"].strip()
    if not re.match(r"^[a-z0-9_]+\.wav$", r.file):
        raise RecipeError("%s: [sound] file must be NAME.wav in lower case, not %r" % (path, r.file))
    r.length = _number(path, "sound", "length", sound["length"], MIN_LENGTH,
                       MAX_LOOP_LENGTH if r.loop else MAX_LENGTH)
    if "peak" in sound:
        r.peak = _number(path, "sound", "peak", sound["peak"], 0.1, 0.99)
    for section in parser.sections():
        if section == "sound":
            continue
        opts = dict(parser[section])
        unknown = set(opts) - VOICE_OPTIONS
        if unknown:
            raise RecipeError("%s: [%s] unknown option %r" % (path, section, sorted(unknown)[0]))
        r.voices.append((section, _parse_voice(path, section, opts, r.length,
                                                MAX_LOOP_LENGTH if r.loop else MAX_LENGTH)))
    if not r.voices:
        raise RecipeError("%s: no voice sections" % path)
    return r


def _parse_voice(path, section, opts, length, max_length):
    v = {}
    v["wave"] = opts.get("wave", "sine").strip()
    if v["wave"] not in WAVES:
        raise RecipeError("%s: [%s] wave must be one of %s" % (path, section, ", ".join(WAVES)))
    num = lambda name, default, low, high: (
        _number(path, section, name, opts[name], low, high) if name in opts else default)
    v["start"] = num("start", 0.0, 0.0, length)
    v["duration"] = num("duration", length - v["start"], 0.001, max_length)
    v["attack"] = num("attack", 0.002, 0.0, max_length)
    v["decay"] = num("decay", 0.0, 0.0, 60.0)  # time constant of the fall; 0 holds the level
    v["release"] = num("release", 0.005, 0.0, max_length)
    v["level"] = num("level", 1.0, 0.0, 4.0)
    v["lowpass"] = num("lowpass", 0.0, 20.0, RATE / 2)
    v["highpass"] = num("highpass", 0.0, 20.0, RATE / 2)
    v["seed"] = int(num("seed", 1.0, 0.0, 1e9))
    # Pitch: one tone with an optional glide ("freq = 800 -> 400"), or a note sequence.
    v["notes"] = []
    if v["wave"] != "noise":
        if ("freq" in opts) == ("notes" in opts):
            raise RecipeError("%s: [%s] needs exactly one of freq and notes" % (path, section))
        if "freq" in opts:
            parts = [p.strip() for p in opts["freq"].split("->")]
            if len(parts) > 2:
                raise RecipeError("%s: [%s] freq is 'F' or 'F1 -> F2'" % (path, section))
            f = [_number(path, section, "freq", p, 20.0, RATE / 2) for p in parts]
            v["notes"] = [(f[0], f[-1], v["duration"])]
        else:
            if "duration" in opts:
                raise RecipeError("%s: [%s] notes set their own durations" % (path, section))
            for item in opts["notes"].split():
                name, sep, dur = item.partition(":")
                if not sep:
                    raise RecipeError("%s: [%s] note %r is not NAME:SECONDS" % (path, section, item))
                d = _number(path, section, "notes", dur, 0.001, max_length)
                if name == "-":
                    v["notes"].append((None, None, d))
                    continue
                f = note_frequency(name)
                if f is None:
                    raise RecipeError("%s: [%s] bad note name %r" % (path, section, name))
                v["notes"].append((f, f, d))
    elif "freq" in opts or "notes" in opts:
        raise RecipeError("%s: [%s] noise takes no freq or notes" % (path, section))
    # Partials: "ratio:level ..."; higher partials fall faster, as in struck bodies.
    v["partials"] = [(1.0, 1.0)]
    if "partials" in opts:
        v["partials"] = []
        for item in opts["partials"].split():
            ratio, sep, level = item.partition(":")
            v["partials"].append((_number(path, section, "partials", ratio, 0.1, 32.0),
                                  _number(path, section, "partials", level if sep else "1", 0.0, 4.0)))
        if not v["partials"]:
            raise RecipeError("%s: [%s] partials is empty" % (path, section))
    return v


def _oscillator(wave_name, phase):
    p = phase - math.floor(phase)
    if wave_name == "sine":
        return math.sin(2.0 * math.pi * p)
    if wave_name == "triangle":
        return 4.0 * p - 1.0 if p < 0.5 else 3.0 - 4.0 * p
    if wave_name == "square":
        return 1.0 if p < 0.5 else -1.0
    return 2.0 * p - 1.0  # saw


def _envelope(t, dur, v, decay):
    if t < 0.0 or t >= dur:
        return 0.0
    a = v["attack"]
    g = t / a if (a > 0.0 and t < a) else 1.0
    if decay > 0.0 and t >= a:
        g *= math.exp(-(t - a) / decay)
    rel = min(v["release"], dur)
    if rel > 0.0 and t > dur - rel:
        g *= (dur - t) / rel
    return g


def _render_voice(v, total):
    out = [0.0] * total
    start = int(round(v["start"] * RATE))
    if v["wave"] == "noise":
        rng = random.Random(v["seed"])
        n = min(int(v["duration"] * RATE), total - start)
        for i in range(max(n, 0)):
            out[start + i] = rng.uniform(-1.0, 1.0) * _envelope(i / RATE, v["duration"], v, v["decay"])
    else:
        pos = start
        for f0, f1, dur in v["notes"]:
            n = int(round(dur * RATE))
            if f0 is not None:
                for ratio, plevel in v["partials"]:
                    decay = v["decay"] / math.sqrt(ratio) if v["decay"] > 0.0 else 0.0
                    phase = 0.0
                    for i in range(n):
                        if pos + i >= total:
                            break
                        t = i / RATE
                        # Exponential glide from f0 to f1 over the note.
                        f = f0 * (f1 / f0) ** (t / dur) * ratio
                        if f < RATE / 2:
                            out[pos + i] += plevel * _oscillator(v["wave"], phase) * _envelope(t, dur, v, decay)
                        phase += f / RATE
            pos += n
    _filter(out, v)
    level = v["level"]
    return [s * level for s in out]


def _filter(samples, v):
    """One-pole low-pass and high-pass, in place."""
    if v["lowpass"] > 0.0:
        a = 1.0 - math.exp(-2.0 * math.pi * v["lowpass"] / RATE)
        y = 0.0
        for i, x in enumerate(samples):
            y += a * (x - y)
            samples[i] = y
    if v["highpass"] > 0.0:
        a = 1.0 - math.exp(-2.0 * math.pi * v["highpass"] / RATE)
        y = 0.0
        for i, x in enumerate(samples):
            y += a * (x - y)
            samples[i] = x - y


def _voice_end(v):
    """The sample after a voice's last, with a little room for its filters to settle."""
    length = sum(d for _, _, d in v["notes"]) if v["notes"] else v["duration"]
    return int(round((v["start"] + length + 0.05) * RATE))


def render(recipe):
    """Mixes the voices and returns 16-bit little-endian PCM bytes, peak-normalised."""
    total = int(round(recipe.length * RATE))
    # A loop renders each voice on past its length and folds the overhang back onto
    # the start, so notes ringing over the seam go on ringing after it.
    mix = [0.0] * total
    for _, v in recipe.voices:
        rendered = max(total, _voice_end(v)) if recipe.loop else total
        for i, s in enumerate(_render_voice(v, rendered)):
            if s:
                mix[i % total] += s
    peak = max(abs(s) for s in mix)
    if peak < 1e-6:
        raise RecipeError("%s: renders silence" % recipe.path)
    if not recipe.loop:
        fade = min(total, int(0.003 * RATE))  # no click when the sound is cut at its length
        for i in range(fade):
            mix[total - 1 - i] *= i / fade
    gain = recipe.peak / peak * 32767.0
    return struct.pack("<%dh" % total, *(int(round(s * gain)) for s in mix))


def _write_atomic(path, write):
    folder = os.path.dirname(path)
    os.makedirs(folder, exist_ok=True)
    fd, tmp = tempfile.mkstemp(prefix=".tmp-", dir=folder)
    os.close(fd)
    try:
        write(tmp)
        os.chmod(tmp, 0o644)  # mkstemp creates 0600; the tree is installed for every user
        os.replace(tmp, path)
    except BaseException:
        if os.path.exists(tmp):
            os.unlink(tmp)
        raise


def _write_wav(path, pcm):
    def write(tmp):
        with wave.open(tmp, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(pcm)
    _write_atomic(path, write)


def generate(recipe_paths, out_root):
    """Reads and renders every recipe, then writes the files. Raises RecipeError."""
    recipes, keys, files = [], {}, {}
    for path in recipe_paths:
        r = load_recipe(path)
        if r.key is not None and r.key in keys:
            raise RecipeError("%s: key %r is already made by %s" % (path, r.key, keys[r.key]))
        if r.file in files:
            raise RecipeError("%s: file %r is already written by %s" % (path, r.file, files[r.file]))
        keys[r.key], files[r.file] = path, path
        recipes.append(r)
    if not recipes:
        raise RecipeError("no recipes given")
    rendered = [(r, render(r)) for r in recipes]
    for r, pcm in rendered:
        _write_wav(os.path.join(out_root, "mfx", r.file), pcm)
    data = plistlib.dumps({r.key: r.file for r in recipes if not r.loop}, fmt=plistlib.FMT_XML,
                          sort_keys=False)

    def write_list(tmp):
        with open(tmp, "wb") as f:
            f.write(data)
    _write_atomic(os.path.join(out_root, SOUND_LIST), write_list)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="root of the resource tree")
    parser.add_argument("recipes", nargs="+", help="recipe files")
    args = parser.parse_args(argv)
    try:
        generate(args.recipes, args.out)
    except RecipeError as e:
        print("error: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
