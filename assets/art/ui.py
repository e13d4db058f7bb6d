"""Popups, menus, the title screen, the stage map, the agreement boxes and the logo."""

import math
import random

import kit
from kit import Pango


# ---------------------------------------------------------------- popups

def popup(ctx, w, h, info):
    """Nine-slice panel: corners of 21 px, a 6 px stretchable middle."""
    kit.rrect(ctx, 1, 1, w - 2, h - 2, 16)
    ctx.set_source(kit.vgrad(0, h, [(0, kit.WOOD_LIGHT), (1, kit.WOOD_DARK)]))
    ctx.fill()
    kit.rrect(ctx, 7, 7, w - 14, h - 14, 10)
    ctx.set_source_rgba(*kit.CREAM)
    ctx.fill()
    kit.rrect(ctx, 7, 7, w - 14, h - 14, 10)
    ctx.set_source_rgba(0.55, 0.35, 0.15, 0.6)
    ctx.set_line_width(1.5)
    ctx.stroke()


def close_button(ctx, w, h, info):
    cx, cy, r = kit.disc_button(ctx, w, h, "red", drop=2)
    d = r * 0.38
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.set_line_width(4)
    ctx.set_line_cap(1)
    ctx.move_to(cx - d, cy - d)
    ctx.line_to(cx + d, cy + d)
    ctx.move_to(cx + d, cy - d)
    ctx.line_to(cx - d, cy + d)
    ctx.stroke()


def word_button(ctx, w, h, info):
    kit.label_plate(ctx, w, h, info, info.arg or "gold")


# ---------------------------------------------------------------- icons

def _icon(name):
    def draw(ctx, cx, cy, s):
        ctx.save()
        ctx.translate(cx, cy)
        ctx.scale(s / 2.0, s / 2.0)
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.set_line_width(0.16)
        ctx.set_line_cap(1)
        ctx.set_line_join(1)
        _ICONS[name](ctx)
        ctx.restore()
    return draw


def _i_back(ctx):
    ctx.move_to(0.55, 0)
    ctx.line_to(-0.55, 0)
    ctx.move_to(-0.1, -0.5)
    ctx.line_to(-0.6, 0)
    ctx.line_to(-0.1, 0.5)
    ctx.set_line_width(0.24)
    ctx.stroke()


def _i_gear(ctx):
    for k in range(8):
        ctx.save()
        ctx.rotate(k * math.pi / 4)
        ctx.rectangle(-0.15, -0.78, 0.3, 0.3)
        ctx.fill()
        ctx.restore()
    ctx.arc(0, 0, 0.55, 0, 2 * math.pi)
    ctx.fill()
    ctx.arc(0, 0, 0.22, 0, 2 * math.pi)
    ctx.set_source_rgba(0.12, 0.38, 0.66, 1)
    ctx.fill()


def _i_grid(ctx):
    for x in (-0.45, 0.05):
        for y in (-0.45, 0.05):
            kit.rrect(ctx, x, y, 0.4, 0.4, 0.08)
            ctx.fill()


def _i_pad(ctx):
    kit.rrect(ctx, -0.8, -0.4, 1.6, 0.8, 0.35)
    ctx.fill()
    ctx.set_source_rgba(0.12, 0.38, 0.66, 1)
    ctx.rectangle(-0.55, -0.06, 0.34, 0.12)
    ctx.rectangle(-0.44, -0.17, 0.12, 0.34)
    ctx.fill()
    for x, y in ((0.35, -0.12), (0.52, 0.08)):
        ctx.arc(x, y, 0.08, 0, 2 * math.pi)
        ctx.fill()


def _i_star(ctx):
    kit.star(ctx, 0, 0.04, 0.8, 0.34)
    ctx.fill()


def _i_share(ctx):
    pts = [(0.4, -0.5), (-0.4, 0), (0.4, 0.5)]
    ctx.move_to(*pts[0])
    ctx.line_to(*pts[1])
    ctx.line_to(*pts[2])
    ctx.stroke()
    for p in pts:
        ctx.arc(p[0], p[1], 0.2, 0, 2 * math.pi)
        ctx.fill()


def _i_people(ctx):
    for x, s in ((-0.3, 0.8), (0.3, 1.0)):
        ctx.arc(x, -0.3 * s, 0.22 * s, 0, 2 * math.pi)
        ctx.fill()
        ctx.arc(x, 0.55, 0.45 * s, math.pi, 2 * math.pi)
        ctx.fill()


def _i_play(ctx):
    kit.rrect(ctx, -0.8, -0.55, 1.6, 1.1, 0.3)
    ctx.fill()
    kit.polygon(ctx, [(-0.2, -0.3), (0.35, 0), (-0.2, 0.3)])
    ctx.set_source_rgba(0.75, 0.1, 0.1, 1)
    ctx.fill()


def _i_trophy(ctx):
    ctx.move_to(-0.5, -0.65)
    ctx.line_to(0.5, -0.65)
    ctx.curve_to(0.5, 0.0, 0.2, 0.15, 0.0, 0.15)
    ctx.curve_to(-0.2, 0.15, -0.5, 0.0, -0.5, -0.65)
    ctx.fill()
    ctx.rectangle(-0.08, 0.1, 0.16, 0.35)
    ctx.rectangle(-0.35, 0.45, 0.7, 0.18)
    ctx.fill()
    ctx.arc(-0.5, -0.38, 0.2, math.pi / 2, 3 * math.pi / 2)
    ctx.stroke()
    ctx.arc(0.5, -0.38, 0.2, -math.pi / 2, math.pi / 2)
    ctx.stroke()


def _i_podium(ctx):
    ctx.rectangle(-0.75, -0.05, 0.48, 0.7)
    ctx.rectangle(-0.24, -0.55, 0.48, 1.2)
    ctx.rectangle(0.27, 0.2, 0.48, 0.45)
    ctx.fill()


def _i_flag(ctx):
    ctx.move_to(-0.5, 0.75)
    ctx.line_to(-0.5, -0.75)
    ctx.set_line_width(0.18)
    ctx.stroke()
    kit.polygon(ctx, [(-0.45, -0.75), (0.65, -0.45), (-0.45, -0.1)])
    ctx.fill()


def _i_two(ctx):
    for x in (-0.38, 0.38):
        ctx.arc(x, -0.3, 0.24, 0, 2 * math.pi)
        ctx.fill()
        ctx.arc(x, 0.6, 0.4, math.pi, 2 * math.pi)
        ctx.fill()


def _i_globe(ctx):
    ctx.arc(0, 0, 0.72, 0, 2 * math.pi)
    ctx.stroke()
    ctx.save()
    ctx.scale(0.4, 1)
    ctx.arc(0, 0, 0.72, 0, 2 * math.pi)
    ctx.restore()
    ctx.stroke()
    ctx.move_to(-0.72, 0)
    ctx.line_to(0.72, 0)
    ctx.move_to(-0.62, -0.36)
    ctx.line_to(0.62, -0.36)
    ctx.move_to(-0.62, 0.36)
    ctx.line_to(0.62, 0.36)
    ctx.stroke()


def _i_sound_on(ctx):
    kit.polygon(ctx, [(-0.7, -0.25), (-0.35, -0.25), (0.05, -0.6), (0.05, 0.6), (-0.35, 0.25), (-0.7, 0.25)])
    ctx.fill()
    for r in (0.35, 0.6):
        ctx.arc(0.1, 0, r, -0.8, 0.8)
        ctx.stroke()


def _i_sound_off(ctx):
    kit.polygon(ctx, [(-0.7, -0.25), (-0.35, -0.25), (0.05, -0.6), (0.05, 0.6), (-0.35, 0.25), (-0.7, 0.25)])
    ctx.fill()
    ctx.move_to(0.3, -0.3)
    ctx.line_to(0.75, 0.3)
    ctx.move_to(0.75, -0.3)
    ctx.line_to(0.3, 0.3)
    ctx.stroke()


def _i_info(ctx):
    ctx.arc(0, 0, 0.72, 0, 2 * math.pi)
    ctx.stroke()
    ctx.arc(0, -0.35, 0.1, 0, 2 * math.pi)
    ctx.fill()
    ctx.rectangle(-0.08, -0.15, 0.16, 0.55)
    ctx.fill()


def _i_menu(ctx):
    for y in (-0.45, 0, 0.45):
        ctx.move_to(-0.6, y)
        ctx.line_to(0.6, y)
    ctx.set_line_width(0.2)
    ctx.stroke()


def _i_retry(ctx):
    ctx.arc(0, 0, 0.55, -math.pi * 0.35, math.pi * 1.45)
    ctx.set_line_width(0.2)
    ctx.stroke()
    kit.polygon(ctx, [(0.15, -0.85), (0.6, -0.5), (0.1, -0.25)])
    ctx.fill()


def _i_next(ctx):
    kit.polygon(ctx, [(-0.6, -0.55), (0.05, 0), (-0.6, 0.55)])
    kit.polygon(ctx, [(0.0, -0.55), (0.65, 0), (0.0, 0.55)])
    ctx.fill()


def _i_map(ctx):
    kit.polygon(ctx, [(-0.75, -0.5), (-0.25, -0.7), (0.25, -0.5), (0.75, -0.7),
                      (0.75, 0.5), (0.25, 0.7), (-0.25, 0.5), (-0.75, 0.7)])
    ctx.fill()
    ctx.set_source_rgba(0.1, 0.3, 0.1, 0.7)
    ctx.set_line_width(0.1)
    ctx.move_to(-0.25, -0.7)
    ctx.line_to(-0.25, 0.5)
    ctx.move_to(0.25, -0.5)
    ctx.line_to(0.25, 0.7)
    ctx.stroke()


def _i_play_arrow(ctx):
    kit.polygon(ctx, [(-0.45, -0.65), (0.65, 0), (-0.45, 0.65)])
    ctx.fill()


def _i_mail(ctx):
    kit.rrect(ctx, -0.75, -0.5, 1.5, 1.0, 0.1)
    ctx.fill()
    ctx.set_source_rgba(0.12, 0.38, 0.66, 1)
    ctx.set_line_width(0.12)
    ctx.move_to(-0.7, -0.45)
    ctx.line_to(0, 0.1)
    ctx.line_to(0.7, -0.45)
    ctx.stroke()


def _i_key(ctx):
    ctx.arc(-0.35, 0, 0.32, 0, 2 * math.pi)
    ctx.set_line_width(0.2)
    ctx.stroke()
    ctx.move_to(-0.03, 0)
    ctx.line_to(0.75, 0)
    ctx.move_to(0.55, 0)
    ctx.line_to(0.55, 0.3)
    ctx.move_to(0.3, 0)
    ctx.line_to(0.3, 0.25)
    ctx.stroke()


def _i_door(ctx):
    ctx.rectangle(-0.55, -0.75, 0.8, 1.5)
    ctx.set_line_width(0.16)
    ctx.stroke()
    ctx.move_to(0.05, 0)
    ctx.line_to(0.8, 0)
    ctx.stroke()
    kit.polygon(ctx, [(0.85, 0), (0.55, -0.25), (0.55, 0.25)])
    ctx.fill()


def _i_check(ctx):
    kit.check_mark(ctx, 0, 0, 0.75)
    ctx.set_line_width(0.28)
    ctx.stroke()


def _i_cross(ctx):
    ctx.move_to(-0.5, -0.5)
    ctx.line_to(0.5, 0.5)
    ctx.move_to(0.5, -0.5)
    ctx.line_to(-0.5, 0.5)
    ctx.set_line_width(0.28)
    ctx.stroke()


def _i_ball(ctx):
    kit.ball_top(ctx, 0, 0, 0.8, 8, shine=True)


def _i_home(ctx):
    kit.polygon(ctx, [(-0.8, -0.05), (0, -0.8), (0.8, -0.05)])
    ctx.fill()
    ctx.rectangle(-0.55, -0.1, 1.1, 0.8)
    ctx.fill()
    ctx.set_source_rgba(0.12, 0.38, 0.66, 1)
    ctx.rectangle(-0.15, 0.25, 0.3, 0.45)
    ctx.fill()


def _i_computer(ctx):
    """A screen on a stand: the computer as the second player."""
    kit.rrect(ctx, -0.8, -0.7, 1.6, 1.05, 0.14)
    ctx.fill()
    ctx.set_source_rgba(0.12, 0.38, 0.66, 1)
    kit.rrect(ctx, -0.62, -0.54, 1.24, 0.72, 0.06)
    ctx.fill()
    ctx.set_source_rgba(1, 1, 1, 1)
    kit.polygon(ctx, [(-0.16, 0.35), (0.16, 0.35), (0.26, 0.62), (-0.26, 0.62)])
    ctx.fill()
    kit.rrect(ctx, -0.5, 0.6, 1.0, 0.16, 0.06)
    ctx.fill()


_ICONS = {n[3:]: f for n, f in dict(globals()).items() if n.startswith("_i_")}


def icon_button(ctx, w, h, info):
    """Round icon button; argument "icon" or "icon,scheme"."""
    name, _, scheme = info.arg.partition(",")
    cx, cy, r = kit.disc_button(ctx, w, h, scheme or "blue")
    _icon(name)(ctx, cx, cy, r * 1.1)


def icon_word_button(ctx, w, h, info):
    """Word plate with an icon; argument "icon,scheme"."""
    name, _, scheme = info.arg.partition(",")
    kit.label_plate(ctx, w, h, info, scheme or "gold", icon=_icon(name))


def ball_word_button(ctx, w, h, info):
    """Word plate with a numbered ball on the left; argument "ball,scheme"."""
    number, _, scheme = info.arg.partition(",")

    def ball(ctx, cx, cy, s):
        # Drawn at its real size: the number must be large enough to set.
        kit.ball_top(ctx, cx, cy, s * 0.5, int(number))

    kit.label_plate(ctx, w, h, info, scheme or "gold", icon=ball)


def level_button(ctx, w, h, info):
    """A computer level: words over a row of 1-3 stars; argument "stars,scheme"."""
    stars, _, scheme = info.arg.partition(",")
    scheme = scheme or "blue"
    drop = 3
    cy = kit.plate(ctx, 0, 0, w, h, scheme, drop=drop)
    face = h - drop
    outline = kit.PLATES[scheme][3]
    kit.text(ctx, info.lang, info.text, w / 2.0, cy - face * 0.14, w - 16, face * 0.5, face * 0.36,
             kit.WHITE, outline, 2.0)
    n = int(stars)
    r = face * 0.11
    gap = r * 2.5
    for i in range(n):
        x = w / 2.0 + (i - (n - 1) / 2.0) * gap
        kit.star(ctx, x, cy + face * 0.25, r, r * 0.45)
        kit.fill_stroke(ctx, kit.GOLD if scheme != "gold" else kit.WHITE, outline, 1.2)


# ---------------------------------------------------------------- title screen

def main_bg(ctx, w, h, info):
    """Title backdrop: lamp-lit cloth seen from above, balls resting out of focus."""
    ctx.set_source(kit.radial(w / 2.0, h * 0.42, 30, h * 0.75,
                              [(0, kit.CLOTH_LIGHT), (0.55, kit.CLOTH), (1, kit.shade(kit.CLOTH_DARK, 0.5))]))
    ctx.paint()
    rnd = random.Random(11)
    for _ in range(9000):  # felt speckle
        ctx.rectangle(rnd.uniform(0, w), rnd.uniform(0, h), 1, 1)
        ctx.set_source_rgba(1, 1, 1, 0.035) if rnd.random() < 0.5 else ctx.set_source_rgba(0, 0, 0, 0.05)
        ctx.fill()
    # Balls resting at the screen's edges, clear of the buttons.
    for n, x, y, r in ((3, 16, 236, 30), (11, 466, 420, 28), (0, 18, 556, 22), (14, 464, 648, 24)):
        ctx.arc(x + 5, y + 7, r, 0, 2 * math.pi)
        ctx.set_source_rgba(0, 0, 0, 0.3)
        ctx.fill()
        kit.ball_top(ctx, x, y, r, n)
    # Vignette towards the corners of the room.
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(kit.radial(w / 2.0, h / 2.0, h * 0.3, h * 0.72, [(0, (0, 0, 0, 0)), (1, (0, 0, 0, 0.55))]))
    ctx.fill()


def main_bottom(ctx, w, h, info):
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(kit.vgrad(0, h, [(0, kit.rgb("#2a1608")), (1, kit.rgb("#140a03"))]))
    ctx.fill()
    ctx.rectangle(0, 0, w, 3)
    ctx.set_source_rgba(*kit.GOLD_DARK)
    ctx.fill()


def title(ctx, w, h, info):
    """The game's logo: a rack of balls over the name in gold."""
    for i, n in enumerate((9, 1, 8, 3, 12)):
        kit.ball_top(ctx, w / 2.0 + (i - 2) * 52, 32 + abs(i - 2) * 8, 24, n)
    kit.text(ctx, "en", "POCKET", w / 2.0, 100, w - 20, 62, 58, kit.GOLD, kit.rgb("#5a2a00"), 5,
             Pango.Weight.HEAVY)
    kit.text(ctx, "en", "POOL", w / 2.0, 154, w - 20, 62, 58, kit.WHITE, kit.rgb("#0c2f57"), 5,
             Pango.Weight.HEAVY)


def callhome(ctx, w, h, info):
    """Cross-link banner: a little house and an arrow towards our other games."""
    cy = kit.plate(ctx, 0, 0, w, h, "purple")
    _icon("home")(ctx, w * 0.3, cy, (h - 3) * 0.6)
    _icon("play_arrow")(ctx, w * 0.5, cy, (h - 3) * 0.35)
    _icon("grid")(ctx, w * 0.7, cy, (h - 3) * 0.6)


def side_panel(ctx, w, h, info):
    """Slide-in panel of the game-service buttons."""
    kit.rrect(ctx, 0, 0, w + 20, h, 18)
    ctx.set_source(kit.vgrad(0, h, [(0, kit.rgb("#1f3a52")), (1, kit.rgb("#0f1e2b"))]))
    ctx.fill()
    kit.rrect(ctx, 1.5, 1.5, w + 20, h - 3, 17)
    ctx.set_source_rgba(*kit.GOLD_DARK)
    ctx.set_line_width(3)
    ctx.stroke()
    _icon("pad")(ctx, w / 2.0, 42, 48)


# ---------------------------------------------------------------- stage map

def map_bg(ctx, w, h, info):
    """Stage map backdrop: a valley of rolling hills under an evening sky, trees
    and flowers kept soft so the stage plates and the path arrows stand out.
    The top 110 px lie under the top bar; the sky shows just below it."""
    rnd = random.Random(5)
    # Sky with a low sun.
    ctx.set_source(kit.vgrad(0, 300, [(0, kit.rgb("#6fb6e8")), (0.6, kit.rgb("#bfe3f2")),
                                      (1, kit.rgb("#f6e7b8"))]))
    ctx.paint()
    ctx.arc(w * 0.72, 232, 90, 0, 2 * math.pi)
    ctx.set_source(kit.radial(w * 0.72, 232, 14, 90, [(0, (1, 0.97, 0.8, 0.95)), (0.3, (1, 0.92, 0.6, 0.45)),
                                                   (1, (1, 0.9, 0.6, 0))]))
    ctx.fill()
    for cx, cy, s in ((90, 150, 1.0), (330, 128, 0.8), (430, 175, 0.6)):
        for dx, dy, r in ((-22, 4, 16), (0, -6, 22), (24, 2, 17), (44, 7, 11)):
            ctx.arc(cx + dx * s, cy + dy * s, r * s, 0, 2 * math.pi)
            ctx.set_source_rgba(1, 1, 1, 0.55)
            ctx.fill()

    def ridge(base, amp, waves, phase, colour_top, colour_bottom, bottom=h):
        """A band of hills whose crest waves around y = base."""
        ctx.move_to(0, bottom)
        for x in range(0, w + 5, 5):
            y = base
            for k, (f, a) in enumerate(waves):
                y -= amp * a * math.sin(x / w * math.pi * f + phase + k)
            ctx.line_to(x, y)
        ctx.line_to(w, bottom)
        ctx.close_path()
        ctx.set_source(kit.vgrad(base - amp, bottom, [(0, colour_top), (1, colour_bottom)]))
        ctx.fill()

    # Far mountains, then hills coming nearer and darker.
    ridge(270, 40, ((3.0, 0.6), (7.0, 0.25)), 0.4, kit.rgb("#8fb0c8"), kit.rgb("#a9c4cf"), 340)
    ridge(305, 26, ((2.0, 0.7), (5.0, 0.3)), 1.9, kit.rgb("#7fbf6a"), kit.rgb("#5e9f52"))
    ridge(380, 30, ((1.5, 0.8), (4.0, 0.2)), 0.2, kit.rgb("#5fa64f"), kit.rgb("#3f8a3c"))
    ridge(500, 34, ((1.2, 0.8), (3.5, 0.25)), 2.6, kit.rgb("#4a9642"), kit.rgb("#2f7434"))
    ridge(640, 30, ((1.0, 0.9), (3.0, 0.2)), 1.1, kit.rgb("#3b8a3a"), kit.rgb("#225c2a"))

    def tree(x, y, s):
        ctx.rectangle(x - 2.5 * s, y - 4 * s, 5 * s, 16 * s)
        ctx.set_source_rgba(*kit.shade(kit.WOOD, 0.8))
        ctx.fill()
        for dx, dy, r in ((0, -18, 13), (-9, -8, 10), (9, -8, 10)):
            ctx.arc(x + dx * s, y + dy * s, r * s, 0, 2 * math.pi)
        ctx.set_source(kit.radial(x - 5 * s, y - 22 * s, 2, 28 * s,
                                  [(0, kit.rgb("#6cc25a")), (1, kit.rgb("#1f6a2c"))]))
        ctx.fill()

    # Shadows on the grass first, then the trees, nearer ones larger and lower.
    spots = []
    for band_y, scale, n in ((330, 0.45, 9), (420, 0.65, 7), (560, 0.85, 6), (720, 1.05, 5)):
        for _ in range(n):
            spots.append((rnd.uniform(8, w - 8), band_y + rnd.uniform(-20, 30), scale))
    spots.sort(key=lambda t: t[1])
    for x, y, s in spots:
        ctx.save()
        ctx.translate(x + 6 * s, y + 12 * s)
        ctx.scale(1, 0.3)
        ctx.arc(0, 0, 16 * s, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgba(0, 0.1, 0, 0.2)
        ctx.fill()
        tree(x, y, s)
    # Grass tufts and flowers on the near slopes.
    for _ in range(420):
        x, y = rnd.uniform(0, w), rnd.uniform(330, h)
        ctx.move_to(x, y)
        ctx.line_to(x + rnd.uniform(-3, 3), y - rnd.uniform(3, 7))
        ctx.set_source_rgba(0.75, 0.95, 0.55, 0.25)
        ctx.set_line_width(1)
        ctx.stroke()
    for _ in range(140):
        x, y = rnd.uniform(0, w), rnd.uniform(360, h)
        colour = rnd.choice(((1, 1, 1), (1, 0.85, 0.3), (1, 0.6, 0.7), (0.75, 0.7, 1)))
        ctx.arc(x, y, rnd.uniform(1.2, 2.2), 0, 2 * math.pi)
        ctx.set_source_rgba(*colour, 0.55)
        ctx.fill()
    # Soft edges towards the bottom corners keep the eye on the path.
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(kit.radial(w / 2.0, h * 0.45, h * 0.35, h * 0.75, [(0, (0, 0, 0, 0)), (1, (0, 0.05, 0, 0.35))]))
    ctx.fill()


def stage_button(ctx, w, h, info):
    """Stage plate; its number is a label the code puts on top."""
    cx, cy = w / 2.0, (h - 4) / 2.0
    r = min(w, h - 4) / 2.0 - 2
    ctx.arc(cx, cy + 4, r, 0, 2 * math.pi)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.fill()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    kit.fill_stroke(ctx, kit.vgrad(cy - r, cy + r, [(0, kit.rgb("#fff8e6")), (1, kit.rgb("#e8cf9a"))]),
                    kit.rgb("#8a5a2a"), 4)
    ctx.arc(cx, cy, r - 9, 0, 2 * math.pi)
    ctx.set_source_rgba(0.55, 0.35, 0.15, 0.35)
    ctx.set_line_width(2)
    ctx.stroke()


def stage_highlight(ctx, w, h, info):
    cx, cy = w / 2.0, h / 2.0
    ctx.arc(cx, cy, w / 2.0, 0, 2 * math.pi)
    ctx.set_source(kit.radial(cx, cy, w * 0.3, w / 2.0, [(0, (1, 0.9, 0.3, 0.9)), (1, (1, 0.8, 0.2, 0))]))
    ctx.fill()
    for k in range(12):
        a = k * math.pi / 6
        kit.polygon(ctx, [(cx + math.cos(a - 0.08) * w * 0.36, cy + math.sin(a - 0.08) * w * 0.36),
                          (cx + math.cos(a) * w * 0.5, cy + math.sin(a) * w * 0.5),
                          (cx + math.cos(a + 0.08) * w * 0.36, cy + math.sin(a + 0.08) * w * 0.36)])
        ctx.set_source_rgba(1, 0.95, 0.5, 0.7)
        ctx.fill()


def lock(ctx, w, h, info):
    """Padlock on a dim medallion; the medallion covers the stage number under it
    and matches the greyed plate of a locked stage."""
    cx, cy = w / 2.0, h / 2.0
    r = min(w, h) / 2.0 - 1
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    kit.fill_stroke(ctx, kit.vgrad(cy - r, cy + r, [(0, kit.rgb("#85796a")), (1, kit.rgb("#6a5c48"))]),
                    kit.rgb("#4a3a26", 0.8), 2)
    s = r / 25.0
    bw, bh = 30 * s, 24 * s
    bx, by = cx - bw / 2.0, cy - 2 * s
    ctx.arc(cx, by, bw * 0.3, math.pi, 2 * math.pi)
    ctx.set_source_rgba(0.8, 0.82, 0.85, 1)
    ctx.set_line_width(5 * s)
    ctx.stroke()
    kit.rrect(ctx, bx, by, bw, bh, 5 * s)
    kit.fill_stroke(ctx, kit.vgrad(by, by + bh, [(0, kit.GOLD), (1, kit.GOLD_DARK)]), kit.rgb("#6a3a08"), 1.5)
    ctx.arc(cx, by + bh * 0.4, 3.5 * s, 0, 2 * math.pi)
    ctx.set_source_rgba(0.3, 0.15, 0.02, 1)
    ctx.fill()
    ctx.rectangle(cx - 1.6 * s, by + bh * 0.4, 3.2 * s, bh * 0.34)
    ctx.fill()


def clear_mark(ctx, w, h, info):
    """Cleared stage: three gold stars on a ribbon."""
    kit.rrect(ctx, 2, h * 0.25, w - 4, h * 0.55, h * 0.25)
    kit.fill_stroke(ctx, kit.vgrad(0, h, [(0, kit.rgb("#ff6a4a")), (1, kit.rgb("#b52a18"))]), kit.rgb("#5a1005"), 1.5)
    for i, s in enumerate((0.8, 1.0, 0.8)):
        x = w / 2.0 + (i - 1) * w * 0.28
        kit.star(ctx, x, h * 0.5, h * 0.45 * s, h * 0.2 * s)
        kit.fill_stroke(ctx, kit.vgrad(0, h, [(0, kit.GOLD), (1, kit.GOLD_DARK)]), kit.rgb("#6a3a08"), 1.2)


def arrow(ctx, w, h, info):
    """Path arrow to the next stage, pointing right ("h") or up ("v"); cream
    chevrons with a dark rim so they read on the sky as well as on the grass."""
    ctx.save()
    if info.arg == "v":
        ctx.translate(w / 2.0, h)
        ctx.rotate(-math.pi / 2)
        length, thick = h, w
    else:
        ctx.translate(0, h / 2.0)
        length, thick = w, h
    for k in range(3):
        x = length * (0.18 + k * 0.28)
        kit.polygon(ctx, [(x, -thick * 0.36), (x + thick * 0.45, 0), (x, thick * 0.36), (x + thick * 0.15, 0)])
        ctx.set_line_join(1)
        kit.fill_stroke(ctx, (1, 0.95, 0.75, 0.7 + 0.1 * k), kit.rgb("#3a2410", 0.6), 1.5)
    ctx.restore()


def top_info(ctx, w, h, info):
    ctx.rectangle(0, 0, w, h - 6)
    ctx.set_source(kit.vgrad(0, h, [(0, kit.rgb("#3b2414")), (1, kit.rgb("#24150a"))]))
    ctx.fill()
    ctx.rectangle(0, h - 8, w, 4)
    ctx.set_source_rgba(*kit.GOLD_DARK)
    ctx.fill()
    ctx.rectangle(0, h - 4, w, 4)
    ctx.set_source(kit.vgrad(h - 4, h, [(0, (0, 0, 0, 0.45)), (1, (0, 0, 0, 0))]))
    ctx.fill()
    # Tray of the hearts: ten sockets along the lower row (code: y 31 from the bottom).
    ty = h - 31
    kit.rrect(ctx, 12, ty - 17, 356, 34, 17)
    ctx.set_source_rgba(0, 0, 0, 0.4)
    ctx.fill()
    for k in range(10):
        kit.heart(ctx, 33 + 35 * k, ty, 11)
        ctx.set_source_rgba(1, 1, 1, 0.12)
        ctx.fill()


def heart_icon(ctx, w, h, info):
    cx, cy, s = w / 2.0, h / 2.0 + 1, w * 0.4
    kit.heart(ctx, cx, cy, s)
    kit.fill_stroke(ctx, kit.radial(cx, cy, 0, s * 1.5, [(0, kit.rgb("#ff7a8a")), (1, kit.rgb("#c81e3a"))],
                                    fx=cx - s * 0.4, fy=cy - s * 0.4), kit.rgb("#5a0a18"), 1.5)
    ctx.arc(cx - s * 0.45, cy - s * 0.35, s * 0.2, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 0.7)
    ctx.fill()


# ---------------------------------------------------------------- agreement

def check_box(ctx, w, h, info):
    """Check box at the left (centred on (13, 17) from the lower left) and its words."""
    bx, by = 13 - 12, h - 17 - 12
    kit.rrect(ctx, bx, by, 24, 24, 5)
    kit.fill_stroke(ctx, (1, 1, 1, 1), kit.rgb("#5a3a1a"), 2.5)
    kit.text(ctx, info.lang, info.text, 34, h - 17, w - 36, h, 20, kit.WHITE, kit.rgb("#1a1a1a"), 2,
             align="left")


def check_tick(ctx, w, h, info):
    kit.check_mark(ctx, w / 2.0, h / 2.0, w * 0.38)
    ctx.set_line_cap(1)
    ctx.set_line_join(1)
    ctx.set_source_rgba(0.1, 0.6, 0.15, 1)
    ctx.set_line_width(5)
    ctx.stroke()


# ---------------------------------------------------------------- logo

def logo(ctx, w, h, info):
    """The maker's mark on the white logo screen."""
    cx = w / 2.0
    kit.ball_top(ctx, cx, 62, 48, 8)
    ctx.arc(cx, 62, 56, math.pi * 0.1, math.pi * 0.9)
    ctx.set_source_rgba(*kit.CLOTH)
    ctx.set_line_width(5)
    ctx.stroke()
    kit.text(ctx, "en", "POCKETPOOL", cx, 145, w - 10, 40, 34, kit.rgb("#1a2a38"), weight=Pango.Weight.HEAVY)
    kit.text(ctx, "en", "GAMES", cx, 178, w - 10, 26, 18, kit.CLOTH, weight=Pango.Weight.BOLD)
