#!/usr/bin/python3
"""Draws the first-run welcome notice of the local door server, one PNG per
language: make_welcome.py OUT_DIR writes OUT_DIR/welcome-<lang>.png."""
import math
import os
import sys

import cairo
import gi

gi.require_version("Pango", "1.0")
gi.require_version("PangoCairo", "1.0")
from gi.repository import Pango, PangoCairo  # noqa: E402

# The size the title's notice popup shows its picture at (design units).
WIDTH, HEIGHT = 448, 605

TEXTS = {
    "en": ("Welcome!", "Rack up, aim, shoot.\nA welcome gift of 5 hearts\nand a move item is on its way."),
    "ko": ("환영합니다!", "공을 모으고, 겨누고, 치세요.\n하트 5개와 이동 아이템을\n환영 선물로 드립니다."),
    "ja": ("ようこそ！", "ボールを並べて、狙って、撃とう。\nハート5個と移動アイテムを\nプレゼントします。"),
}


def text(ctx, markup, size, y, colour, weight="bold"):
    layout = PangoCairo.create_layout(ctx)
    layout.set_width(int((WIDTH - 60) * Pango.SCALE))
    layout.set_alignment(Pango.Alignment.CENTER)
    layout.set_font_description(Pango.FontDescription(f"Noto Sans CJK JP {weight} {size}px"))
    layout.set_text(markup, -1)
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


def draw(lang, path):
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
    title, body = TEXTS[lang]
    text(ctx, title, 54, 345, (1, 0.92, 0.55))
    text(ctx, body, 24, 480, (0.95, 0.97, 0.95), weight="normal")
    surface.write_to_png(path)


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: make_welcome.py OUT_DIR")
    os.makedirs(argv[1], exist_ok=True)
    for lang in TEXTS:
        draw(lang, os.path.join(argv[1], f"welcome-{lang}.png"))


if __name__ == "__main__":
    main(sys.argv)
