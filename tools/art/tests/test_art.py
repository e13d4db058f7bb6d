"""Checks the drawn resource tree against the art manifest, and the ball mesh."""

import math
import os
import subprocess
import sys
import tempfile
import unittest

RES = os.environ.get("POCKETPOOL_RES_DIR", "")
ASSETS = os.environ.get("POCKETPOOL_ART_ASSETS", "")
TOOLS = os.environ.get("POCKETPOOL_ART_TOOLS", os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, TOOLS)

import cairo  # noqa: E402

import artdata  # noqa: E402
import md2  # noqa: E402


def _entries():
    return artdata.read_manifest(os.path.join(ASSETS, "manifest.txt"))


def _lookup(path, lang):
    """The file a device of that language loads for path, or None."""
    for d in artdata.search_dirs(lang):
        full = os.path.join(RES, d, path)
        if os.path.isfile(full):
            return full
    return None


class ResourceTree(unittest.TestCase):
    def setUp(self):
        if not RES or not os.path.isdir(RES):
            self.fail("POCKETPOOL_RES_DIR does not name the generated resource tree")

    def test_every_picture_is_found_in_every_language(self):
        missing = []
        for e in _entries():
            for lang in artdata.LANGS:
                found = _lookup(e.path, lang)
                if found is None:
                    missing.append("%s [%s]" % (e.path, lang))
                elif e.where == "lang":
                    # Words must come from the device's own language directory.
                    self.assertEqual(os.path.join(RES, artdata.LANG_ROOT, lang, e.path), found)
        self.assertEqual([], missing)

    def test_pictures_with_words_stay_out_of_shared_directories(self):
        for e in _entries():
            if e.where != "lang":
                continue
            for d in (artdata.SMALL_DIR, artdata.DEFAULT_DIR, ""):
                self.assertFalse(os.path.exists(os.path.join(RES, d, e.path)),
                                 "%s would shadow the language directories from %s" % (e.path, d or "the root"))

    def test_every_picture_decodes_with_its_declared_size(self):
        for e in _entries():
            langs = artdata.LANGS if e.where == "lang" else [None]
            for lang in langs:
                if e.where == "root":
                    full = os.path.join(RES, e.path)
                elif e.where == "small":
                    full = os.path.join(RES, artdata.SMALL_DIR, e.path)
                else:
                    full = os.path.join(RES, artdata.LANG_ROOT, lang, e.path)
                with self.subTest(picture=full):
                    surface = cairo.ImageSurface.create_from_png(full)  # full decode, not just the header
                    self.assertEqual((e.width, e.height), (surface.get_width(), surface.get_height()))

    def test_no_temporary_files_are_left(self):
        leftovers = [os.path.join(d, f) for d, _, files in os.walk(RES) for f in files if ".tmp" in f]
        self.assertEqual([], leftovers)


class WordSizes(unittest.TestCase):
    """Words on pictures shrink to fit; none may shrink to tiny type in one language."""

    # Smallest share of the picture's own text size, unless the language is
    # about as large as English there (short English words fill the box).
    MIN_OF_NOMINAL = 0.45
    MIN_OF_ENGLISH = 0.75

    def test_every_language_reads_at_a_normal_size(self):
        import importlib
        sys.path.insert(0, ASSETS)
        import kit
        drawn = []
        original = kit.text

        def recording(ctx, lang, words, cx, cy, max_w, max_h, px, *args, **kwargs):
            size = original(ctx, lang, words, cx, cy, max_w, max_h, px, *args, **kwargs)
            drawn.append((size, px))
            return size

        kit.text = recording
        try:
            words = artdata.read_words(os.path.join(ASSETS, "words.txt"))
            small = []
            for entry in _entries():
                if not entry.words:
                    continue
                module_name, func_name, arg = entry.source_parts()
                draw = getattr(importlib.import_module(module_name), func_name)
                sizes = {}
                for lang in artdata.LANGS:
                    drawn.clear()
                    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, entry.width, entry.height)
                    draw(cairo.Context(surface), entry.width, entry.height,
                         artdata.DrawInfo(lang=lang, text=words[entry.words][lang], arg=arg))
                    if drawn:
                        sizes[lang] = min(drawn)
                english = sizes.get("en", (0, 0))[0]
                for lang, (size, nominal) in sizes.items():
                    if size < self.MIN_OF_NOMINAL * nominal and size < self.MIN_OF_ENGLISH * english:
                        small.append("%s [%s] %r: %.1f px of %.1f (English %.1f)"
                                     % (entry.path, lang, words[entry.words][lang], size, nominal, english))
            self.assertEqual(small, [])
        finally:
            kit.text = original


class TablePicture(unittest.TestCase):
    """The drawn cushions and pockets lie where the physics table has them."""

    @classmethod
    def setUpClass(cls):
        path = os.path.join(RES, artdata.SMALL_DIR, "game/ui_table.png")
        surface = cairo.ImageSurface.create_from_png(path)
        cls.w, cls.h = surface.get_width(), surface.get_height()
        cls.stride = surface.get_stride()
        cls.data = bytes(surface.get_data())
        sys.path.insert(0, ASSETS)
        import table
        cls.cushion, cls.pockets, cls.pocket_r, cls.ball_r = table.geometry()

    def pixel(self, x, y):
        """(r, g, b) at table px (x, y), y up."""
        px, py = int(round(x)), int(round(self.h - y))
        i = py * self.stride + px * 4
        b, g, r = self.data[i], self.data[i + 1], self.data[i + 2]
        return r, g, b

    def is_cloth(self, x, y):
        r, g, b = self.pixel(x, y)
        return g > 100 and g > r + 40 and g > b + 40

    def test_pocket_holes_are_dark_across_the_capture_circle(self):
        for px, py in self.pockets:
            for dx, dy in ((0, 0), (self.pocket_r - 2, 0), (0, -(self.pocket_r - 2)), (-(self.pocket_r - 2), 0)):
                with self.subTest(pocket=(px, py), offset=(dx, dy)):
                    self.assertLess(max(self.pixel(px + dx, py + dy)), 60)

    def test_cloth_ends_at_the_cushion_lines(self):
        cases = [  # (point just inside the field, point just beyond the cushion line)
            ((48.25 + 3, 200), (48.25 - 6, 200)),
            ((365.5 - 3, 520), (365.5 + 6, 520)),
            ((200, 44.5 + 3), (200, 44.5 - 6)),
            ((120, 684.25 - 3), (120, 684.25 + 6)),
        ]
        for inside, beyond in cases:
            with self.subTest(inside=inside):
                self.assertTrue(self.is_cloth(*inside))
                self.assertNotEqual(self.pixel(*inside), self.pixel(*beyond))
                self.assertFalse(self.is_cloth(*beyond))

    def test_geometry_is_the_physics_outline(self):
        # The straight cushions of the physics table, and its pocket radius.
        xs = sorted({x for x, _ in self.cushion})
        ys = sorted({y for _, y in self.cushion})
        self.assertIn(48.25, xs)
        self.assertIn(365.5, xs)
        self.assertIn(44.5, ys)
        self.assertIn(684.25, ys)
        self.assertEqual(15.75, self.pocket_r)
        self.assertEqual((48.25, 679.0), self.pockets[0])
        self.assertEqual((381.25, 363.25), self.pockets[4])


class BallMesh(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(RES, "md/ball.md2"), "rb") as f:
            cls.raw = f.read()
        cls.mesh = md2.decode(cls.raw)
        skin = cairo.ImageSurface.create_from_png(os.path.join(RES, "md/ball_00.png"))
        cls.skin = (skin.get_width(), skin.get_height())

    def test_header_counts_and_offsets_fit_the_file(self):
        self.assertEqual(b"IDP2", self.raw[:4])
        self.assertEqual(8, int.from_bytes(self.raw[4:8], "little"))
        self.assertEqual(1, len(self.mesh["frames"]))
        self.assertLessEqual(len(self.mesh["frames"][0]), md2.MAX_VERTICES)
        self.assertLessEqual(len(self.mesh["triangles"]), md2.MAX_TRIANGLES)

    def test_texture_coordinates_lie_inside_the_skin(self):
        w, h = self.skin
        self.assertEqual(self.mesh["skin"], (w, h))
        for s, t in self.mesh["st"]:
            self.assertTrue(0 <= s < w and 0 <= t < h, (s, t))

    def test_sphere_of_radius_half_about_the_origin(self):
        verts = self.mesh["frames"][0]
        step = 1.0 / 255  # one quantisation step of the 8-bit vertices
        for v in verts:
            self.assertAlmostEqual(0.5, math.sqrt(sum(c * c for c in v)), delta=2 * step)
        for k in range(3):
            self.assertAlmostEqual(-0.5, min(v[k] for v in verts), delta=step)
            self.assertAlmostEqual(0.5, max(v[k] for v in verts), delta=step)

    def test_triangles_wind_clockwise_seen_from_outside(self):
        verts = self.mesh["frames"][0]
        for tri, _ in self.mesh["triangles"]:
            a, b, c = (verts[i] for i in tri)
            u = [b[k] - a[k] for k in range(3)]
            v = [c[k] - a[k] for k in range(3)]
            n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
            centre = [(a[k] + b[k] + c[k]) / 3 for k in range(3)]
            self.assertLess(sum(n[k] * centre[k] for k in range(3)), 0, tri)

    def test_texture_coordinates_follow_the_map_the_textures_are_drawn_for(self):
        # s = longitude about z from +x towards +y, t = polar angle from +z.
        w, h = self.skin
        verts = self.mesh["frames"][0]
        for tri, sts in self.mesh["triangles"]:
            for vi, ti in zip(tri, sts):
                x, y, z = verts[vi]
                s, t = self.mesh["st"][ti]
                polar = math.degrees(math.acos(max(-1.0, min(1.0, z / 0.5))))
                self.assertAlmostEqual(polar / 180.0 * h, t, delta=2.5)
                if 3 < polar < 177:  # longitude is meaningless at the poles
                    lon = math.degrees(math.atan2(y, x)) % 360.0
                    expected = lon / 360.0 * w
                    # 8-bit vertices blur longitude more where the rings are small.
                    slack = 1.5 + 1.5 / math.sin(math.radians(polar))
                    self.assertLess(min(abs(expected - s), abs(expected + w - s), abs(expected - w - s)), slack)

    def test_textures_show_numbers_in_white_discs_and_stripes_on_the_equator(self):
        def texel(n, lon, polar):
            surface = cairo.ImageSurface.create_from_png(os.path.join(RES, "md/ball_%02d.png" % n))
            w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
            data = surface.get_data()
            px, py = int(lon / 360.0 * w) % w, min(h - 1, int(polar / 180.0 * h))
            i = py * stride + px * 4
            return data[i + 2], data[i + 1], data[i]

        white = (255, 255, 255)
        for n in range(1, 16):
            with self.subTest(ball=n):
                # Disc rims at +y and -y on the equator (the glyph sits in the middle).
                for lon in (90, 270):
                    self.assertEqual(white, texel(n, lon, 90 - 20))
                # Off the discs: the ball's colour on the equator; white poles on stripes.
                self.assertNotEqual(white, texel(n, 0, 90))
                self.assertNotEqual(white, texel(n, 180, 90))
                if n >= 9:
                    self.assertEqual(white, texel(n, 0, 10))
                    self.assertEqual(texel(n, 0, 90), texel(n - 8, 0, 90))
                else:
                    self.assertNotEqual(white, texel(n, 0, 10))

    def test_truncated_mesh_is_rejected(self):
        with self.assertRaises(md2.Md2Error):
            md2.decode(self.raw[:len(self.raw) // 2])


class RenderRuns(unittest.TestCase):
    """Runs of the renderer on small manifests in a temporary tree."""

    def run_render(self, manifest, source, existing=()):
        with tempfile.TemporaryDirectory() as tmp:
            for rel in existing:
                path = os.path.join(tmp, "res", rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(b"old")
            with open(os.path.join(tmp, "manifest.txt"), "w") as f:
                f.write(manifest)
            with open(os.path.join(tmp, "words.txt"), "w") as f:
                f.write("[hello]\n" + "".join("%s hi\n" % l for l in artdata.LANGS))
            with open(os.path.join(tmp, "shapes.py"), "w") as f:
                f.write(source)
            out = os.path.join(tmp, "res")
            stamp = os.path.join(tmp, "stamp")
            proc = subprocess.run([sys.executable, "-B", os.path.join(TOOLS, "render.py"),
                                   "--manifest", os.path.join(tmp, "manifest.txt"),
                                   "--words", os.path.join(tmp, "words.txt"),
                                   "--out", out, "--stamp", stamp, "--jobs", "2"],
                                  capture_output=True, text=True, timeout=120)
            files = sorted(os.path.relpath(os.path.join(d, f), out)
                           for d, _, fs in os.walk(out) for f in fs)
            return proc, files, os.path.exists(stamp)

    SOURCE = ("def good(ctx, w, h, info):\n"
              "    ctx.rectangle(0, 0, w, h)\n"
              "    ctx.set_source_rgb(1, 0, 0)\n"
              "    ctx.fill()\n"
              "def broken(ctx, w, h, info):\n"
              "    raise ValueError('no such shape')\n"
              "def dies(ctx, w, h, info):\n"
              "    import os\n"
              "    os._exit(3)\n")

    def test_a_good_run_writes_pictures_and_stamp(self):
        proc, files, stamped = self.run_render(
            "a.png 4x4 small shapes.py:good\nb.png 4x4 lang shapes.py:good hello\n", self.SOURCE)
        self.assertEqual(0, proc.returncode, proc.stderr)
        self.assertTrue(stamped)
        self.assertIn("gfx/pocket/small/a.png", files)
        self.assertEqual(len(artdata.LANGS) + 1, len(files))

    def test_pictures_no_longer_placed_somewhere_are_removed_from_there(self):
        # b.png used to be shared; now it carries words and must not shadow the
        # language directories. Files outside the picture folders stay.
        proc, files, _ = self.run_render(
            "b.png 4x4 lang shapes.py:good hello\n", self.SOURCE,
            existing=["gfx/pocket/small/b.png", "gfx/pocket/default/b.png", "raw/strings.xml", "md/ball.md2"])
        self.assertEqual(0, proc.returncode, proc.stderr)
        self.assertNotIn("gfx/pocket/small/b.png", files)
        self.assertNotIn("gfx/pocket/default/b.png", files)
        self.assertIn("raw/strings.xml", files)
        self.assertIn("md/ball.md2", files)
        self.assertIn("gfx/pocket/en/b.png", files)

    def test_a_failing_source_fails_the_run_and_names_itself(self):
        proc, files, stamped = self.run_render(
            "a.png 4x4 small shapes.py:good\nbad.png 4x4 small shapes.py:broken\n", self.SOURCE)
        self.assertNotEqual(0, proc.returncode)
        self.assertIn("shapes.py:broken", proc.stderr)
        self.assertIn("bad.png", proc.stderr)
        self.assertFalse(stamped)
        self.assertNotIn("gfx/pocket/small/bad.png", files)
        self.assertEqual([], [f for f in files if ".tmp" in f])

    def test_a_drawing_process_that_dies_fails_the_run(self):
        proc, _, stamped = self.run_render("a.png 4x4 small shapes.py:dies\n", self.SOURCE)
        self.assertNotEqual(0, proc.returncode)
        self.assertFalse(stamped)

    def test_bad_manifests_are_refused_before_drawing(self):
        cases = [
            ("words on a shared picture", "a.png 4x4 small shapes.py:good hello\n"),
            ("language picture without words", "a.png 4x4 lang shapes.py:good\n"),
            ("unknown words", "a.png 4x4 lang shapes.py:good nothing\n"),
            ("path leaving the tree", "../a.png 4x4 small shapes.py:good\n"),
            ("same path twice", "a.png 4x4 small shapes.py:good\na.png 4x4 small shapes.py:good\n"),
            ("missing function", "a.png 4x4 small shapes.py:absent\n"),
            ("module outside the art folder", "a.png 4x4 small os.py:getcwd\n"),
        ]
        for name, manifest in cases:
            with self.subTest(name):
                proc, files, stamped = self.run_render(manifest, self.SOURCE)
                self.assertNotEqual(0, proc.returncode)
                self.assertFalse(stamped)
                self.assertEqual([], files)


if __name__ == "__main__":
    unittest.main()
