"""Shared drawing kit for the game's pictures: palette, shapes, plates, balls, text.

Every drawing function of the art sources has the shape f(ctx, w, h, info): ctx a
cairo context on a transparent w x h picture (origin top left, y down), info the
language, the words to draw and the manifest's argument.
"""

import math

import cairo
import gi

gi.require_version("Pango", "1.0")
gi.require_version("PangoCairo", "1.0")
from gi.repository import Pango, PangoCairo  # noqa: E402


def rgb(hexcode, a=1.0):
    h = hexcode.lstrip("#")
    return (int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0, a)


# Palette shared by every picture.
CLOTH = rgb("#1f8a47")
CLOTH_LIGHT = rgb("#2fae5c")
CLOTH_DARK = rgb("#12592c")
CUSHION = rgb("#0c4522")
WOOD = rgb("#7a4320")
WOOD_LIGHT = rgb("#a5642f")
WOOD_DARK = rgb("#4a260f")
NIGHT = rgb("#142330")
NIGHT_LIGHT = rgb("#24405a")
GOLD = rgb("#ffcf48")
GOLD_DARK = rgb("#e0870f")
CREAM = rgb("#fff7e3")
INK = rgb("#2b1a0e")
WHITE = (1.0, 1.0, 1.0, 1.0)
BLACK = (0.0, 0.0, 0.0, 1.0)

# Plate colour schemes: (top, bottom, rim, text outline).
PLATES = {
    "gold": (rgb("#ffd95a"), rgb("#f08a1c"), rgb("#8a4a0c"), rgb("#7a3e06")),
    "blue": (rgb("#58bdf0"), rgb("#1f62a8"), rgb("#0f3460"), rgb("#0c2f57")),
    "green": (rgb("#86d958"), rgb("#2c8c2e"), rgb("#17501a"), rgb("#16481a")),
    "red": (rgb("#ff8a6e"), rgb("#c4321f"), rgb("#6e170c"), rgb("#62140a")),
    "purple": (rgb("#c08af0"), rgb("#6a35b0"), rgb("#361663"), rgb("#2f1257")),
    "grey": (rgb("#c9d0d6"), rgb("#6f7a84"), rgb("#3a4148"), rgb("#333a40")),
}

BALL_COLOURS = {
    1: rgb("#f7c400"), 2: rgb("#1c4fc0"), 3: rgb("#d8281d"), 4: rgb("#5d2b8c"),
    5: rgb("#f27a10"), 6: rgb("#138040"), 7: rgb("#7c1b22"), 8: rgb("#161616"),
}


def ball_colour(n):
    return BALL_COLOURS[8 if n == 8 else (n - 1) % 8 + 1] if n else WHITE


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))


def shade(c, f):
    """Darker (f < 1) or lighter (f > 1) version of a colour."""
    if f < 1:
        return (c[0] * f, c[1] * f, c[2] * f, c[3])
    t = f - 1
    return (c[0] + (1 - c[0]) * t, c[1] + (1 - c[1]) * t, c[2] + (1 - c[2]) * t, c[3])


# ---------------------------------------------------------------- shapes

def rrect(ctx, x, y, w, h, r):
    r = max(0.0, min(r, w / 2.0, h / 2.0))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def vgrad(y0, y1, stops):
    g = cairo.LinearGradient(0, y0, 0, y1)
    for off, c in stops:
        g.add_color_stop_rgba(off, *c)
    return g


def radial(cx, cy, r0, r1, stops, fx=None, fy=None):
    g = cairo.RadialGradient(cx if fx is None else fx, cy if fy is None else fy, r0, cx, cy, r1)
    for off, c in stops:
        g.add_color_stop_rgba(off, *c)
    return g


def polygon(ctx, pts):
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    ctx.close_path()


def star(ctx, cx, cy, r_out, r_in, points=5, rot=-math.pi / 2):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    polygon(ctx, pts)


def heart(ctx, cx, cy, s):
    """Heart of width about 2s centred on (cx, cy)."""
    ctx.move_to(cx, cy + s * 0.95)
    ctx.curve_to(cx - s * 1.5, cy - s * 0.05, cx - s * 0.85, cy - s * 1.25, cx, cy - s * 0.45)
    ctx.curve_to(cx + s * 0.85, cy - s * 1.25, cx + s * 1.5, cy - s * 0.05, cx, cy + s * 0.95)
    ctx.close_path()


def check_mark(ctx, cx, cy, s):
    ctx.move_to(cx - s * 0.9, cy)
    ctx.line_to(cx - s * 0.3, cy + s * 0.6)
    ctx.line_to(cx + s * 0.95, cy - s * 0.75)


def fill_stroke(ctx, fill, stroke=None, width=1.0):
    ctx.set_source(fill) if isinstance(fill, cairo.Pattern) else ctx.set_source_rgba(*fill)
    if stroke is None:
        ctx.fill()
        return
    ctx.fill_preserve()
    ctx.set_source_rgba(*stroke)
    ctx.set_line_width(width)
    ctx.stroke()


def shadow(ctx, path_fn, dx=0, dy=3, alpha=0.35):
    ctx.save()
    ctx.translate(dx, dy)
    path_fn()
    ctx.set_source_rgba(0, 0, 0, alpha)
    ctx.fill()
    ctx.restore()


def plate(ctx, x, y, w, h, scheme="gold", r=None, gloss=True, drop=3):
    """A raised button plate inside (x, y, w, h), the drop shadow included."""
    top, bottom, rim, _ = PLATES[scheme]
    r = h * 0.32 if r is None else r
    hh = h - drop
    if drop:
        rrect(ctx, x + 1, y + drop, w - 2, hh, r)
        ctx.set_source_rgba(0, 0, 0, 0.35)
        ctx.fill()
    rrect(ctx, x + 1, y + 1, w - 2, hh - 2, r)
    fill_stroke(ctx, vgrad(y, y + hh, [(0, top), (1, bottom)]), rim, 2.0)
    if gloss:
        ctx.save()
        rrect(ctx, x + 4, y + 3.5, w - 8, (hh - 6) * 0.45, r * 0.8)
        ctx.set_source(vgrad(y + 3, y + 3 + hh * 0.45, [(0, (1, 1, 1, 0.55)), (1, (1, 1, 1, 0.08))]))
        ctx.fill()
        ctx.restore()
    return y + (hh - 1) / 2.0 + 0.5  # text centre line


def disc_button(ctx, w, h, scheme="blue", drop=3):
    """A round icon button filling the picture; returns (cx, cy, r) of its face."""
    top, bottom, rim, _ = PLATES[scheme]
    r = min(w, h - drop) / 2.0 - 1.5
    cx, cy = w / 2.0, (h - drop) / 2.0
    ctx.arc(cx, cy + drop, r, 0, 2 * math.pi)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.fill()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    fill_stroke(ctx, vgrad(cy - r, cy + r, [(0, top), (1, bottom)]), rim, 2.0)
    ctx.save()
    ctx.arc(cx, cy, r - 3, 0, 2 * math.pi)
    ctx.clip()
    ctx.arc(cx, cy - r * 0.55, r * 0.8, 0, 2 * math.pi)
    ctx.set_source(vgrad(cy - r, cy, [(0, (1, 1, 1, 0.5)), (1, (1, 1, 1, 0.05))]))
    ctx.fill()
    ctx.restore()
    return cx, cy, r


def panel(ctx, x, y, w, h, r=14, fill=CREAM, rim=WOOD, rim_w=5):
    rrect(ctx, x + rim_w / 2, y + rim_w / 2, w - rim_w, h - rim_w, r)
    fill_stroke(ctx, vgrad(y, y + h, [(0, shade(fill, 1.05)), (1, shade(fill, 0.94))]), rim, rim_w)


# ---------------------------------------------------------------- text

_FAMILY = "Noto Sans, Noto Sans CJK KR, Noto Sans Thai, Noto Sans Devanagari, DejaVu Sans"
_LANG_TAGS = {"kor": "ko", "ja": "ja", "zh_cn": "zh-cn", "zh": "zh-tw", "in": "id", "en": "en"}
_CJK = {"kor": "Noto Sans CJK KR", "ja": "Noto Sans CJK JP", "zh_cn": "Noto Sans CJK SC",
        "zh": "Noto Sans CJK TC"}


def _layout(ctx, lang, text, px, weight, align):
    layout = PangoCairo.create_layout(ctx)
    pctx = layout.get_context()
    tag = _LANG_TAGS.get(lang, lang or "en")
    pctx.set_language(Pango.Language.from_string(tag))
    family = _CJK.get(lang, "Noto Sans") + ", " + _FAMILY
    desc = Pango.FontDescription.from_string(family)
    desc.set_weight(weight)
    desc.set_absolute_size(px * Pango.SCALE)
    layout.set_font_description(desc)
    layout.set_alignment(align)
    layout.set_text(text, -1)
    return layout


def _fit(ctx, lang, words, max_w, max_h, px, weight, palign, outline_w, min_px):
    """The largest size up to px at which words fit max_w x max_h, with its layout
    and extents; None when they do not fit even at min_px."""
    while True:
        layout = _layout(ctx, lang, words, px, weight, palign)
        ink, logical = layout.get_pixel_extents()
        tw = max(ink.width, logical.width) + outline_w
        th = logical.height
        if tw <= max_w and th <= max_h:
            return px, layout, ink, logical
        if px <= min_px:
            return None
        px = max(min_px, px * min(0.94, max_w / max(tw, 1), max_h / max(th, 1)))


# A one-line text that would shrink below this share of its size is also tried
# broken in two at a space; the larger of the two sizes wins.
WRAP_BELOW = 0.8


def text(ctx, lang, words, cx, cy, max_w, max_h, px, colour=WHITE, outline=None,
         outline_w=3.0, weight=Pango.Weight.BOLD, align="center", min_px=6):
    """Draws words centred on (cx, cy) (left-aligned from cx when align is "left"),
    shrinking the size until they fit max_w x max_h (a long line may go on two
    lines instead). Returns the final size."""
    palign = Pango.Alignment.LEFT if align == "left" else Pango.Alignment.CENTER
    extra = outline_w if outline else 0
    best = _fit(ctx, lang, words, max_w, max_h, px, weight, palign, extra, min_px)
    if (best is None or best[0] < px * WRAP_BELOW) and "\n" not in words and " " in words.strip():
        spaces = [i for i, c in enumerate(words) if c == " "]
        for i in sorted(spaces, key=lambda i: abs(i - len(words) / 2.0))[:3]:
            two = words[:i].rstrip() + "\n" + words[i + 1:].lstrip()
            tried = _fit(ctx, lang, two, max_w, max_h, px, weight, palign, extra, min_px)
            if tried and (best is None or tried[0] > best[0] * 1.05):
                best = tried
    if best is None:
        raise ValueError("%r does not fit %gx%g even at %g px" % (words, max_w, max_h, min_px))
    px, layout, ink, logical = best
    ctx.save()
    if align == "left":
        x = cx - logical.x
    else:
        x = cx - logical.width / 2.0 - logical.x
    # Centre on the ink box vertically so scripts with tall marks still sit in the middle.
    y = cy - (ink.y + ink.height / 2.0)
    ctx.move_to(x, y)
    if outline:
        PangoCairo.layout_path(ctx, layout)
        ctx.set_source_rgba(*outline)
        ctx.set_line_width(outline_w * 2)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.stroke()
        ctx.move_to(x, y)
    ctx.set_source_rgba(*colour)
    PangoCairo.show_layout(ctx, layout)
    ctx.restore()
    return px


def label_plate(ctx, w, h, info, scheme="gold", px=None, icon=None, drop=3):
    """A word button filling the picture: plate, optional icon on the left, words."""
    cy = plate(ctx, 0, 0, w, h, scheme, drop=drop)
    outline = PLATES[scheme][3]
    left = 10
    if icon:
        size = (h - drop) * 0.62
        icon(ctx, 10 + size / 2, cy, size)
        left = 14 + size
    text(ctx, info.lang, info.text, (left + w - 10) / 2.0, cy, w - left - 12, h - drop - 8,
         px or (h - drop) * 0.46, WHITE, outline, 2.2)


# ---------------------------------------------------------------- balls

def ball_top(ctx, cx, cy, r, n, shine=True):
    """A ball seen from above with its number facing up."""
    base = ball_colour(n)
    ctx.save()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.clip()
    if n == 0 or n >= 9:
        ctx.set_source_rgba(*shade(WHITE, 0.97))
        ctx.paint()
    if n != 0:
        if n >= 9:
            ctx.rectangle(cx - r, cy - r * 0.55, 2 * r, r * 1.1)
            ctx.set_source_rgba(*base)
            ctx.fill()
        else:
            ctx.set_source_rgba(*base)
            ctx.paint()
        ctx.arc(cx, cy, r * 0.5, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.fill()
        text(ctx, "en", str(n), cx, cy, r * 0.9, r * 0.9, r * (0.72 if n < 10 else 0.6), INK,
             weight=Pango.Weight.HEAVY, min_px=4)
    # Shading for a round look, light from the upper left.
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source(radial(cx, cy, 0, r, [(0, (0, 0, 0, 0)), (0.72, (0, 0, 0, 0.05)), (1, (0, 0, 0, 0.42))],
                          fx=cx - r * 0.3, fy=cy - r * 0.35))
    ctx.fill()
    if shine:
        ctx.arc(cx - r * 0.38, cy - r * 0.42, r * 0.26, 0, 2 * math.pi)
        ctx.set_source(radial(cx - r * 0.38, cy - r * 0.42, 0, r * 0.26,
                              [(0, (1, 1, 1, 0.85)), (1, (1, 1, 1, 0))]))
        ctx.fill()
    ctx.restore()
    ctx.arc(cx, cy, r - 0.25, 0, 2 * math.pi)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.set_line_width(0.5)
    ctx.stroke()
