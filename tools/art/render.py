#!/usr/bin/env python3
"""Renders every picture listed in the art manifest into the resource tree.

Each manifest line names a drawing function in a source module of the art
folder. Pictures that carry words are drawn once per language directory with
that language's words; the others are drawn once. Every file is written under
a temporary name and renamed into place, so a failed or interrupted run never
leaves a half-written picture behind. Any failure names its source and makes
the run exit non-zero.
"""

import argparse
import concurrent.futures
import importlib
import multiprocessing
import os
import sys
import traceback

import artdata


# Top-level folders of the resource tree whose pictures all come from the manifest.
OWNED_DIRS = (artdata.LANG_ROOT, "logo", "country", "md")


def _prune(res_dir, expected):
    """Removes pictures the manifest no longer places there, so a picture that
    moved to the language directories cannot shadow them from "small"."""
    removed = []
    for top in OWNED_DIRS:
        for d, _, files in os.walk(os.path.join(res_dir, top)):
            for f in files:
                full = os.path.join(d, f)
                if (f.endswith(".png") or ".png.tmp" in f) and os.path.abspath(full) not in expected:
                    os.remove(full)
                    removed.append(full)
    return removed


def _out_path(res_dir, entry, lang):
    if entry.where == "root":
        return os.path.join(res_dir, entry.path)
    if entry.where == "small":
        return os.path.join(res_dir, artdata.SMALL_DIR, entry.path)
    return os.path.join(res_dir, artdata.LANG_ROOT, lang, entry.path)


_modules = {}
_words = None
_src_dir = None


def _init_worker(src_dir, words):
    global _src_dir, _words
    _src_dir = src_dir
    _words = words
    if src_dir not in sys.path:
        sys.path.insert(0, src_dir)


def _render(job):
    """Draws one picture; returns None or a failure text naming the source."""
    entry, lang, out = job
    where = "%s (%s, line %d)" % (entry.source, entry.path, entry.line)
    if lang:
        where += " [%s]" % lang
    try:
        import cairo
        module_name, func_name, arg = entry.source_parts()
        module = _modules.get(module_name)
        if module is None:
            module = importlib.import_module(module_name)
            _modules[module_name] = module
        func = getattr(module, func_name, None)
        if func is None:
            return "%s: no drawing function %s in %s.py" % (where, func_name, module_name)
        text = None
        if entry.words:
            text = _words[entry.words][lang]
        surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, entry.width, entry.height)
        ctx = cairo.Context(surface)
        func(ctx, entry.width, entry.height, artdata.DrawInfo(lang=lang, text=text, arg=arg))
        surface.flush()  # pycairo raises on a drawing error
        os.makedirs(os.path.dirname(out), exist_ok=True)
        tmp = "%s.tmp%d" % (out, os.getpid())
        try:
            surface.write_to_png(tmp)
            os.replace(tmp, out)
        finally:
            if os.path.exists(tmp):
                os.remove(tmp)
    except Exception:
        return "%s: %s" % (where, traceback.format_exc(limit=3).strip())
    return None


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--manifest", required=True)
    parser.add_argument("--words", required=True)
    parser.add_argument("--out", required=True, help="resource tree root")
    parser.add_argument("--stamp", help="written after every picture succeeded")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    args = parser.parse_args(argv)

    if args.stamp and os.path.exists(args.stamp):
        os.remove(args.stamp)
    try:
        entries = artdata.read_manifest(args.manifest)
        words = artdata.read_words(args.words)
        artdata.check_manifest(entries, words)
    except artdata.ArtError as err:
        print("art: %s" % err, file=sys.stderr)
        return 1

    jobs = []
    for entry in entries:
        langs = artdata.LANGS if entry.where == "lang" else [None]
        for lang in langs:
            jobs.append((entry, lang, _out_path(args.out, entry, lang)))

    src_dir = os.path.dirname(os.path.abspath(args.manifest))
    for entry in entries:
        module = entry.source_parts()[0]
        if not os.path.isfile(os.path.join(src_dir, module + ".py")):
            print("art: line %d: source %s.py is not in %s" % (entry.line, module, src_dir), file=sys.stderr)
            return 1
    _prune(args.out, {os.path.abspath(out) for _, _, out in jobs})

    if args.jobs > 1:
        # A process pool that reports a worker that died instead of waiting for it.
        try:
            with concurrent.futures.ProcessPoolExecutor(
                    args.jobs, mp_context=multiprocessing.get_context("fork"),
                    initializer=_init_worker, initargs=(src_dir, words)) as pool:
                failures = [f for f in pool.map(_render, jobs, chunksize=8) if f]
        except concurrent.futures.process.BrokenProcessPool:
            print("art: a drawing process died; no stamp written", file=sys.stderr)
            return 1
    else:
        _init_worker(src_dir, words)
        failures = [f for f in map(_render, jobs) if f]

    if failures:
        for failure in sorted(failures):
            print("art: failed to render %s" % failure, file=sys.stderr)
        return 1
    if args.stamp:
        tmp = args.stamp + ".tmp"
        with open(tmp, "w") as f:
            f.write("%d pictures\n" % len(jobs))
        os.replace(tmp, args.stamp)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
