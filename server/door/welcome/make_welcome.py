#!/usr/bin/python3
"""Draws the first-run welcome notice of the local door server, one PNG per
language of the game's string tables, with the words of their "welcomenotice"
string: make_welcome.py OUT_DIR writes OUT_DIR/welcome-<code>.png, <code> the
door's notice language ("en", "ko", "ja", else the table's own code)."""
import math
import os
import sys

import cairo
import gi

gi.require_version("Pango", "1.0")
gi.require_version("PangoCairo", "1.0")
from gi.repository import Pango, PangoCairo  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "text"))
import gen_texts  # noqa: E402

# The size the title's notice popup shows its picture at (design units).
WIDTH, HEIGHT = 448, 605
TEXT_WIDTH = WIDTH - 60

# The door's notice keys for the tables whose code differs.
NOTICE_CODES = {"e": "en", "k": "ko", "j": "ja"}

# Fonts the game itself uses for each script (fonts-noto-core, fonts-noto-cjk).
FAMILIES = {"hangul": "Noto Sans CJK KR", "japanese": "Noto Sans CJK JP", "thai": "Noto Sans Thai",
            "devanagari": "Noto Sans Devanagari"}
HAN_FAMILIES = {"zh_cn": "Noto Sans CJK SC", "zh": "Noto Sans CJK TC"}
FALLBACK = "Noto Sans, Noto Sans CJK JP, DejaVu Sans"
PANGO_LANGUAGES = {"zh_cn": "zh-cn", "zh": "zh-tw", "in": "id"}


class Language:
    def __init__(self, notice, script, code):
        self.notice, self.script, self.code = notice, script, code


def welcome_texts():
    """(Language, heading, body) for every table language."""
    folder = os.path.join(ROOT, "assets", "text")
    languages, reference = gen_texts.load_languages(os.path.join(folder, "languages.txt"))
    entries = gen_texts.load_strings(os.path.join(folder, "strings.txt"), languages, reference)
    words = next(e for e in entries if e.key == "welcomenotice").texts
    for lang in languages:
        heading, _, body = words[lang.code].partition("|")
        notice = NOTICE_CODES.get(lang.code, lang.code)
        yield Language(notice, lang.script, lang.code), heading, body.replace("|", "\n")


def text(ctx, lang, words, size, y, colour, max_lines, weight="bold"):
    """words centred on y, made smaller until they take at most max_lines lines."""
    family = HAN_FAMILIES.get(lang.code) or FAMILIES.get(lang.script, "Noto Sans")
    while True:
        layout = PangoCairo.create_layout(ctx)
        layout.get_context().set_language(Pango.Language.from_string(PANGO_LANGUAGES.get(lang.code, lang.notice)))
        layout.set_width(int(TEXT_WIDTH * Pango.SCALE))
        layout.set_alignment(Pango.Alignment.CENTER)
        layout.set_font_description(Pango.FontDescription(f"{family}, {FALLBACK} {weight} {size}px"))
        layout.set_text(words, -1)
        if layout.get_line_count() <= max_lines or size <= 12:
            break
        size -= 2
    _, logical = layout.get_pixel_extents()
    ctx.set_source_rgb(*colour)
    ctx.move_to(30, y - logical.height / 2)
    PangoCairo.show_layout(ctx, layout)


def ball(ctx, x, y, r, colour, stripe=False):
    ctx.arc(x, y, r, 0, 2 * math.pi)
    ctx.set_source_rgb(*colour)
    ctx.fill()
    if stripe:
        ctx.save()
        ctx.arc(x, y, r, 0, 2 * math.pi)
        ctx.clip()
        ctx.rectangle(x - r, y - r, 2 * r, r * 0.45)
        ctx.rectangle(x - r, y + r * 0.55, 2 * r, r * 0.45)
        ctx.set_source_rgb(0.97, 0.96, 0.92)
        ctx.fill()
        ctx.restore()
    ctx.arc(x - r * 0.35, y - r * 0.35, r * 0.28, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 0.45)
    ctx.fill()


def draw(lang, heading, body, path):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, WIDTH, HEIGHT)
    ctx = cairo.Context(surface)
    felt = cairo.LinearGradient(0, 0, 0, HEIGHT)
    felt.add_color_stop_rgb(0, 0.05, 0.42, 0.25)
    felt.add_color_stop_rgb(1, 0.02, 0.26, 0.15)
    ctx.set_source(felt)
    ctx.paint()
    ctx.set_line_width(10)
    ctx.set_source_rgb(0.45, 0.27, 0.12)
    ctx.rectangle(5, 5, WIDTH - 10, HEIGHT - 10)
    ctx.stroke()
    # A small rack.
    colours = [(0.95, 0.78, 0.1), (0.1, 0.3, 0.8), (0.85, 0.15, 0.12), (0.45, 0.1, 0.6), (0.95, 0.5, 0.1),
               (0.1, 0.55, 0.25), (0.55, 0.12, 0.1), (0.05, 0.05, 0.05), (0.95, 0.78, 0.1), (0.1, 0.3, 0.8)]
    r, n = 22, 0
    for row in range(4):
        for i in range(row + 1):
            x = WIDTH / 2 + (i - row / 2) * 2 * r
            y = 150 - row * r * math.sqrt(3) + 30
            ball(ctx, x, y, r - 1, colours[n % len(colours)], stripe=n % 2 == 1)
            n += 1
    ball(ctx, WIDTH / 2, 250, r - 1, (0.97, 0.96, 0.92))
    text(ctx, lang, heading, 54, 345, (1, 0.92, 0.55), 1)
    text(ctx, lang, body, 24, 480, (0.95, 0.97, 0.95), 5, weight="normal")
    surface.write_to_png(path)


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: make_welcome.py OUT_DIR")
    os.makedirs(argv[1], exist_ok=True)
    for lang, heading, body in welcome_texts():
        draw(lang, heading, body, os.path.join(argv[1], f"welcome-{lang.notice}.png"))


if __name__ == "__main__":
    main(sys.argv)
