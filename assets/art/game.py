"""Pictures of the play screen: cue, guides, HUD controls, banners, results."""

import math

import kit
from kit import Pango


# ---------------------------------------------------------------- cue and guides

def cue(ctx, w, h, info):
    """The cue, tip at the left edge (its anchor point), butt to the right."""
    cy = h / 2.0

    def half(x):  # half thickness along the cue
        return 3.2 + (h / 2.0 - 2.4 - 3.2) * (x / w) ** 1.2

    segments = [
        (0, 4, kit.rgb("#3c7fd0")),           # chalked tip
        (4, 13, kit.rgb("#f4f1e8")),          # ferrule
        (13, w * 0.55, kit.rgb("#e8c98e")),   # maple shaft
        (w * 0.55, w * 0.58, kit.rgb("#f4f1e8")),
        (w * 0.58, w * 0.97, kit.rgb("#3a1d0c")),  # butt
        (w * 0.97, w, kit.rgb("#141414")),    # bumper
    ]
    for x0, x1, c in segments:
        kit.polygon(ctx, [(x0, cy - half(x0)), (x1, cy - half(x1)), (x1, cy + half(x1)), (x0, cy + half(x0))])
        ctx.set_source(kit.vgrad(cy - half(x1), cy + half(x1),
                                 [(0, kit.shade(c, 1.35)), (0.45, c), (1, kit.shade(c, 0.55))]))
        ctx.fill()
    # Inlaid points where the butt starts.
    for k in range(4):
        x = w * 0.58 + k * 10
        kit.polygon(ctx, [(x, cy - half(x) + 1), (x + 16, cy), (x, cy + half(x) - 1)])
        ctx.set_source_rgba(0.93, 0.8, 0.5, 0.85)
        ctx.fill()
    ctx.rectangle(w * 0.8, cy - half(w * 0.8), 3, 2 * half(w * 0.8))
    ctx.set_source_rgba(0.9, 0.75, 0.3, 1)
    ctx.fill()


def guide_ball(ctx, w, h, info):
    r = w / 2.0 - 2
    ctx.arc(w / 2.0, h / 2.0, r, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 0.22)
    ctx.fill_preserve()
    ctx.set_source_rgba(1, 1, 1, 0.95)
    ctx.set_line_width(3.5)
    ctx.stroke()


def guide_line(ctx, w, h, info):
    """A guide line whose anchor is its right end; fades out towards the left."""
    colour = kit.rgb("#ffe04a") if info.arg == "yellow" else kit.rgb("#ffffff")
    g = kit.cairo.LinearGradient(0, 0, w, 0)
    g.add_color_stop_rgba(0, *colour[:3], 0.0)
    g.add_color_stop_rgba(0.35, *colour[:3], 0.7)
    g.add_color_stop_rgba(1, *colour[:3], 0.95)
    kit.rrect(ctx, 0, 0.5, w, h - 1, (h - 1) / 2.0)
    ctx.set_source(g)
    ctx.fill()


def target_marker(ctx, w, h, info):
    cx, cy, r = w / 2.0, h / 2.0, w / 2.0 - 4
    ctx.set_line_width(4)
    ctx.set_source_rgba(1, 0.85, 0.2, 1)
    for k in range(4):
        a = k * math.pi / 2 + math.pi / 4
        ctx.arc(cx, cy, r, a - 0.5, a + 0.5)
        ctx.stroke()
        ctx.move_to(cx + math.cos(a) * (r + 3), cy + math.sin(a) * (r + 3))
        ctx.line_to(cx + math.cos(a) * (r - 7), cy + math.sin(a) * (r - 7))
        ctx.stroke()


def light(ctx, w, h, info):
    ctx.arc(w / 2.0, h / 2.0, w / 2.0, 0, 2 * math.pi)
    ctx.set_source(kit.radial(w / 2.0, h / 2.0, 0, w / 2.0,
                              [(0, (1, 1, 1, 0.95)), (0.4, (1, 1, 1, 0.55)), (1, (1, 1, 1, 0))]))
    ctx.fill()


def move_handle(ctx, w, h, info):
    """Ring with four arrows around the cue ball while it may be placed."""
    cx, cy = w / 2.0, h / 2.0
    ctx.arc(cx, cy, w * 0.3, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 0.9)
    ctx.set_line_width(3)
    ctx.stroke()
    for k in range(4):
        ctx.save()
        ctx.translate(cx, cy)
        ctx.rotate(k * math.pi / 2)
        kit.polygon(ctx, [(w * 0.36, -7), (w * 0.49, 0), (w * 0.36, 7)])
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.fill()
        ctx.restore()


def move_hand(ctx, w, h, info):
    """A pointing finger beside the handle."""
    ctx.save()
    ctx.translate(w / 2.0, h / 2.0)
    ctx.rotate(-math.pi / 4)
    s = w / 24.0
    ctx.scale(s, s)
    kit.rrect(ctx, -3, -11, 6, 12, 3)
    kit.rrect(ctx, -7, -1, 14, 11, 4)
    ctx.set_source_rgba(1, 0.9, 0.75, 1)
    ctx.fill_preserve()
    ctx.set_source_rgba(0.3, 0.15, 0.05, 1)
    ctx.set_line_width(1.3)
    ctx.stroke()
    ctx.restore()


def ball_marker(ctx, w, h, info):
    """Called-pocket marker: a black ball on a bright ring."""
    cx, cy = w / 2.0, h / 2.0
    ctx.arc(cx, cy, w / 2.0 - 1, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 0.95, 0.4, 1)
    ctx.fill()
    kit.ball_top(ctx, cx, cy, w / 2.0 - 6, 8)


def hole_cover(ctx, w, h, info):
    cx, cy, r = w / 2.0, h / 2.0, w / 2.0 - 1.5
    ctx.arc(cx, cy + 1.5, r, 0, 2 * math.pi)
    ctx.set_source_rgba(0, 0, 0, 0.4)
    ctx.fill()
    ctx.arc(cx, cy, r - 1, 0, 2 * math.pi)
    kit.fill_stroke(ctx, kit.radial(cx, cy, 0, r, [(0, kit.rgb("#b9c2c9")), (1, kit.rgb("#56606a"))],
                                    fx=cx - r * 0.4, fy=cy - r * 0.4), kit.rgb("#2a3036"), 2)
    ctx.set_line_width(4.5)
    ctx.set_line_cap(1)
    ctx.set_source_rgba(0.8, 0.12, 0.1, 1)
    d = r * 0.45
    ctx.move_to(cx - d, cy - d)
    ctx.line_to(cx + d, cy + d)
    ctx.move_to(cx + d, cy - d)
    ctx.line_to(cx - d, cy + d)
    ctx.stroke()


# ---------------------------------------------------------------- HUD column

def _icon_button(ctx, w, h, scheme):
    return kit.disc_button(ctx, w, h, scheme)


def ui_pause(ctx, w, h, info):
    cx, cy, r = _icon_button(ctx, w, h, "blue")
    for dx in (-r * 0.28, r * 0.12):
        kit.rrect(ctx, cx + dx, cy - r * 0.42, r * 0.16 * 1.0 + 1, r * 0.84, 2)
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.fill()


def ui_detail(ctx, w, h, info):
    """Aim precision: a cross-hair in a magnifier."""
    cx, cy, r = _icon_button(ctx, w, h, "blue")
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.set_line_width(2.6)
    ctx.arc(cx - r * 0.1, cy - r * 0.1, r * 0.42, 0, 2 * math.pi)
    ctx.stroke()
    ctx.set_line_width(1.6)
    ctx.move_to(cx - r * 0.1, cy - r * 0.42)
    ctx.line_to(cx - r * 0.1, cy + r * 0.22)
    ctx.move_to(cx - r * 0.42, cy - r * 0.1)
    ctx.line_to(cx + r * 0.22, cy - r * 0.1)
    ctx.stroke()
    ctx.set_line_width(4.5)
    ctx.set_line_cap(1)
    ctx.move_to(cx + r * 0.22, cy + r * 0.22)
    ctx.line_to(cx + r * 0.5, cy + r * 0.5)
    ctx.stroke()


def _replay_arrow(ctx, cx, cy, r):
    """A circular arrow turning back on itself, white."""
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.set_line_width(r * 0.16)
    ctx.set_line_cap(1)
    ctx.arc(cx, cy, r * 0.46, math.radians(-60), math.radians(215))
    ctx.stroke()
    # Head at the arc's start, pointing along it.
    a = math.radians(-60)
    tx, ty = cx + r * 0.46 * math.cos(a), cy + r * 0.46 * math.sin(a)
    ctx.move_to(tx + r * 0.26, ty - r * 0.02)
    ctx.line_to(tx - r * 0.08, ty - r * 0.26)
    ctx.line_to(tx - r * 0.06, ty + r * 0.16)
    ctx.close_path()
    ctx.fill()


def ui_replay(ctx, w, h, info):
    """Watch the last shot again: a circular arrow around a play triangle."""
    cx, cy, r = _icon_button(ctx, w, h, "blue")
    _replay_arrow(ctx, cx, cy, r)
    ctx.move_to(cx - r * 0.14, cy - r * 0.22)
    ctx.line_to(cx + r * 0.24, cy)
    ctx.line_to(cx - r * 0.14, cy + r * 0.22)
    ctx.close_path()
    ctx.fill()


def ui_replay_slow(ctx, w, h, info):
    """Watch it slowly: the circular arrow around a quarter sign."""
    cx, cy, r = _icon_button(ctx, w, h, "blue")
    _replay_arrow(ctx, cx, cy, r)
    kit.text(ctx, "en", "\u00bc", cx, cy, r * 0.62, r * 0.62, r * 0.6)


def ui_spin(ctx, w, h, info):
    """Spin: a cue ball with an off-centre red contact point."""
    cx, cy, r = _icon_button(ctx, w, h, "blue")
    kit.ball_top(ctx, cx, cy, r * 0.6, 0)
    ctx.arc(cx + r * 0.15, cy + r * 0.22, r * 0.13, 0, 2 * math.pi)
    ctx.set_source_rgba(0.9, 0.1, 0.1, 1)
    ctx.fill()


def button_effect(ctx, w, h, info):
    """Frame k of the pulsing ring that draws the eye to a button."""
    k = int(info.arg)
    t = k / 4.0
    cx, cy = w / 2.0, h / 2.0
    r = w * (0.36 + 0.12 * t)
    a = 0.95 - 0.7 * t
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 0.9, 0.3, a)
    ctx.set_line_width(5 - 2.5 * t)
    ctx.stroke()
    ctx.arc(cx, cy, r - 4, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 0.7, a * 0.4)
    ctx.set_line_width(2)
    ctx.stroke()


def ui_power(ctx, w, h, info):
    """Power gauge: the handle rests at the top, power grows downwards."""
    kit.rrect(ctx, 2, 2, w - 4, h - 4, 14)
    kit.fill_stroke(ctx, kit.vgrad(0, h, [(0, kit.rgb("#2c4a66")), (1, kit.rgb("#15283a"))]), kit.rgb("#0a1520"), 2)
    # The handle's top edge runs from 324 (rest) down to 33 above the gauge's
    # foot, so the track spans that range in picture rows.
    tx, tw = w / 2.0 - 9, 18
    ty0, ty1 = h - 330, h - 6
    kit.rrect(ctx, tx, ty0, tw, ty1 - ty0, 9)
    ctx.set_source(kit.vgrad(ty0, ty1, [(0, kit.rgb("#4fd16a")), (0.5, kit.rgb("#ffd43b")), (1, kit.rgb("#ff3b2e"))]))
    ctx.fill_preserve()
    ctx.set_source_rgba(0, 0, 0, 0.5)
    ctx.set_line_width(1.5)
    ctx.stroke()
    for k in range(11):
        y = ty0 + 8 + (ty1 - ty0 - 16) * k / 10.0
        ctx.move_to(4, y)
        ctx.line_to(tx - 3, y)
        ctx.move_to(tx + tw + 3, y)
        ctx.line_to(w - 4, y)
        ctx.set_source_rgba(1, 1, 1, 0.45 if k % 5 else 0.8)
        ctx.set_line_width(1.4 if k % 5 else 2.2)
        ctx.stroke()


def ui_power_handle(ctx, w, h, info):
    """The grip pulled down the gauge."""
    kit.plate(ctx, 1, 1, w - 2, h - 2, "grey", r=10, drop=2)
    for k in range(3):
        y = h * 0.3 + k * h * 0.17
        ctx.move_to(w * 0.22, y)
        ctx.line_to(w / 2.0, y + h * 0.12)
        ctx.line_to(w * 0.78, y)
        ctx.set_source_rgba(0.15, 0.2, 0.25, 0.85)
        ctx.set_line_width(2.4)
        ctx.stroke()


def spin_ball(ctx, w, h, info):
    cx, cy = w / 2.0, h / 2.0
    r = w / 2.0 - 2
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    kit.fill_stroke(ctx, kit.radial(cx, cy, 0, r, [(0, (1, 1, 1, 1)), (0.8, (0.93, 0.93, 0.9, 1)), (1, (0.7, 0.7, 0.68, 1))],
                                    fx=cx - r * 0.3, fy=cy - r * 0.35), (0.2, 0.2, 0.2, 1), 2.5)
    ctx.set_source_rgba(0.2, 0.3, 0.4, 0.5)
    ctx.set_line_width(1.2)
    for rr in (r * 0.33, r * 0.66):
        ctx.arc(cx, cy, rr, 0, 2 * math.pi)
        ctx.stroke()
    ctx.move_to(cx - r, cy)
    ctx.line_to(cx + r, cy)
    ctx.move_to(cx, cy - r)
    ctx.line_to(cx, cy + r)
    ctx.stroke()


def spin_point(ctx, w, h, info):
    cx, cy, r = w / 2.0, h / 2.0, w / 2.0 - 1.5
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    kit.fill_stroke(ctx, kit.radial(cx, cy, 0, r, [(0, kit.rgb("#ff6a5a")), (1, kit.rgb("#b01010"))]), (1, 1, 1, 1), 2)


def ui_move(ctx, w, h, info):
    """Move item: available (hand), in use (confirm) or none left (greyed)."""
    kind = info.arg
    scheme = {"available": "purple", "confirm": "green", "empty": "grey"}[kind]
    cx, cy, r = _icon_button(ctx, w, h, scheme)
    kit.ball_top(ctx, cx - r * 0.12, cy + r * 0.1, r * 0.42, 0)
    if kind == "confirm":
        kit.check_mark(ctx, cx + r * 0.18, cy - r * 0.2, r * 0.38)
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.set_line_width(4.5)
        ctx.set_line_cap(1)
        ctx.set_line_join(1)
        ctx.stroke()
        return
    ctx.save()
    ctx.translate(cx + r * 0.32, cy - r * 0.3)
    for k in range(4):
        ctx.save()
        ctx.rotate(k * math.pi / 2)
        kit.polygon(ctx, [(r * 0.1, -r * 0.1), (r * 0.3, 0), (r * 0.1, r * 0.1)])
        ctx.set_source_rgba(1, 1, 1, 0.5 if kind == "empty" else 1)
        ctx.fill()
        ctx.restore()
    ctx.restore()


# ---------------------------------------------------------------- info panels

def ui_info_frame(ctx, w, h, info):
    kit.rrect(ctx, 1, 1, w - 2, h - 2, 12)
    kit.fill_stroke(ctx, kit.vgrad(0, h, [(0, kit.rgb("#3b2414")), (1, kit.rgb("#24150a"))]), kit.rgb("#c58a3e"), 2)


def ui_info_glow(ctx, w, h, info):
    """Soft gold halo laid behind the panel of the player whose turn it is."""
    for i in range(6):
        inset = 1 + i * 1.6
        kit.rrect(ctx, inset, inset, w - 2 * inset, h - 2 * inset, 16 - i)
        ctx.set_source_rgba(1.0, 0.81, 0.28, 0.14 + 0.15 * i)
        ctx.set_line_width(2.2)
        ctx.stroke()


def ui_info_inner(ctx, w, h, info):
    kit.rrect(ctx, 1, 1, w - 2, h - 2, 9)
    kit.fill_stroke(ctx, kit.vgrad(0, h, [(0, kit.rgb("#1c3346")), (1, kit.rgb("#0e1c28"))]), (1, 1, 1, 0.15), 1)


def hud_word(ctx, w, h, info):
    """Small gold word on the dark info panels."""
    kit.text(ctx, info.lang, info.text, w / 2.0, h / 2.0, w - 2, h, h * 0.78, kit.GOLD, kit.rgb("#3a2000"), 1.5)


def hud_word_white(ctx, w, h, info):
    kit.text(ctx, info.lang, info.text, w / 2.0, h / 2.0, w - 2, h, h * 0.78, kit.WHITE, kit.rgb("#102030"), 1.5)


def ui_times(ctx, w, h, info):
    """The multiplication sign before the shot count."""
    ctx.set_source_rgba(*kit.GOLD)
    ctx.set_line_width(2.4)
    ctx.set_line_cap(1)
    ctx.move_to(3, 3)
    ctx.line_to(w - 3, h - 3)
    ctx.move_to(w - 3, 3)
    ctx.line_to(3, h - 3)
    ctx.stroke()


def ui_mission_tag(ctx, w, h, info):
    """A small pennant in front of the mission text."""
    ctx.move_to(w * 0.25, h * 0.1)
    ctx.line_to(w * 0.25, h * 0.95)
    ctx.set_source_rgba(*kit.GOLD)
    ctx.set_line_width(2)
    ctx.stroke()
    kit.polygon(ctx, [(w * 0.27, h * 0.1), (w * 0.9, h * 0.3), (w * 0.27, h * 0.52)])
    ctx.set_source_rgba(0.9, 0.2, 0.15, 1)
    ctx.fill()


def ping(ctx, w, h, info):
    """Connection quality: k of four bars lit."""
    k = int(info.arg)
    colour = [kit.rgb("#ff4a3a"), kit.rgb("#ff9a2a"), kit.rgb("#ffd43b"), kit.rgb("#8ee05a"), kit.rgb("#4fd16a")][k]
    for i in range(4):
        bh = h * (0.3 + 0.23 * i)
        x = 2 + i * (w - 4) / 4.0
        kit.rrect(ctx, x, h - bh, (w - 4) / 4.0 - 2, bh - 1, 1.5)
        ctx.set_source_rgba(*(colour if i < k else (1, 1, 1, 0.25)))
        ctx.fill()


def ui_time_frame(ctx, w, h, info):
    kit.rrect(ctx, 0.5, 0.5, w - 1, h - 1, h / 2.0)
    kit.fill_stroke(ctx, (0, 0, 0, 0.6), (1, 1, 1, 0.35), 1)


def ui_time_bar(ctx, w, h, info):
    """Remaining time; the code crops it from the right, so red sits on the left."""
    g = kit.cairo.LinearGradient(0, 0, w, 0)
    g.add_color_stop_rgba(0, *kit.rgb("#ff3b2e"))
    g.add_color_stop_rgba(0.3, *kit.rgb("#ffd43b"))
    g.add_color_stop_rgba(1, *kit.rgb("#4fd16a"))
    ctx.rectangle(0, 1, w, h - 2)
    ctx.set_source(g)
    ctx.fill()
    ctx.rectangle(0, 1, w, (h - 2) * 0.4)
    ctx.set_source_rgba(1, 1, 1, 0.35)
    ctx.fill()


# ---------------------------------------------------------------- banners and results

def banner(ctx, w, h, info):
    """Big words with a ribbon behind them (START, FOUL)."""
    red = info.arg == "red"
    top, bottom = (kit.rgb("#ff6a4a"), kit.rgb("#a81e12")) if red else (kit.rgb("#ffd95a"), kit.rgb("#e0780f"))
    ry, rh = h * 0.22, h * 0.56
    kit.polygon(ctx, [(0, ry + rh * 0.1), (w * 0.08, ry + rh / 2), (0, ry + rh * 0.9),
                      (w, ry + rh * 0.9), (w * 0.92, ry + rh / 2), (w, ry + rh * 0.1)])
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.fill()
    kit.rrect(ctx, w * 0.06, ry, w * 0.88, rh, 10)
    kit.fill_stroke(ctx, kit.vgrad(ry, ry + rh, [(0, top), (1, bottom)]), (1, 1, 1, 0.9), 3)
    kit.text(ctx, info.lang, info.text, w / 2.0, h / 2.0, w * 0.8, h * 0.9, h * 0.42, kit.WHITE,
             kit.rgb("#5a1a05") if red else kit.rgb("#6a3300"), 4, Pango.Weight.HEAVY)


def big_words(ctx, w, h, info):
    """Result words over the dimmed table, coloured by the manifest argument."""
    colours = {"gold": (kit.GOLD, kit.rgb("#6a3300")), "red": (kit.rgb("#ff6a4a"), kit.rgb("#4a0a02")),
               "white": (kit.WHITE, kit.rgb("#102a44")), "green": (kit.rgb("#8ef06a"), kit.rgb("#0f3a10"))}
    fill, outline = colours[info.arg or "gold"]
    kit.text(ctx, info.lang, info.text, w / 2.0, h / 2.0, w - 10, h - 6, h * 0.5, fill, outline, 4,
             Pango.Weight.HEAVY)


def word_button(ctx, w, h, info):
    kit.label_plate(ctx, w, h, info, info.arg or "gold")


def share(ctx, w, h, info):
    cx, cy, r = kit.disc_button(ctx, w, h, "green")
    pts = [(cx + r * 0.3, cy - r * 0.4), (cx - r * 0.35, cy), (cx + r * 0.3, cy + r * 0.4)]
    ctx.move_to(*pts[0])
    ctx.line_to(*pts[1])
    ctx.line_to(*pts[2])
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.set_line_width(3)
    ctx.stroke()
    for p in pts:
        ctx.arc(p[0], p[1], r * 0.16, 0, 2 * math.pi)
        ctx.fill()


# ---------------------------------------------------------------- quest

def mission_text(ctx, w, h, info):
    kit.text(ctx, info.lang, info.text, 2, h / 2.0, w - 4, h, h * 0.68, kit.WHITE, kit.rgb("#102030"), 1.5,
             align="left")


def mission_icon(ctx, w, h, info):
    """What the mission asks, shown with balls: all in, the 8 alone, in order."""
    kind = int(info.arg)
    cy = h / 2.0
    r = h * 0.3
    if kind == 0:
        for i, n in enumerate((1, 10, 3, 12)):
            kit.ball_top(ctx, 22 + i * (r * 2 + 4), cy, r, n)
        _arrow(ctx, w - 52, cy, w - 32, cy)
        _pocket(ctx, w - 16, cy, r * 1.05)
    elif kind == 1:
        kit.ball_top(ctx, w / 2.0 - 40, cy, r * 1.2, 8)
        _arrow(ctx, w / 2.0 - 15, cy, w / 2.0 + 15, cy)
        _pocket(ctx, w / 2.0 + 38, cy, r * 1.1)
    else:
        for i, n in enumerate((1, 2, 3)):
            x = 22 + i * 62
            kit.ball_top(ctx, x, cy, r * 1.1, n)
            if i < 2:
                _arrow(ctx, x + r * 1.3, cy, x + 62 - r * 1.3, cy)


def _arrow(ctx, x0, y0, x1, y1):
    ctx.move_to(x0, y0)
    ctx.line_to(x1 - 5, y1)
    ctx.set_source_rgba(*kit.GOLD)
    ctx.set_line_width(3)
    ctx.stroke()
    kit.polygon(ctx, [(x1, y1), (x1 - 7, y1 - 5), (x1 - 7, y1 + 5)])
    ctx.fill()


def _pocket(ctx, cx, cy, r):
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    kit.fill_stroke(ctx, (0.02, 0.02, 0.02, 1), kit.rgb("#c58a3e"), 2.5)


def block(ctx, w, h, info):
    """Quest block; the argument is shape and hits left, e.g. "square3"."""
    shape = "square" if info.arg.startswith("square") else "circle"
    hits = int(info.arg[len(shape):])
    colours = {1: "#e8553f", 2: "#f0962f", 3: "#e8c83a", 4: "#4fb85a", 5: "#3f8fd8"}
    base = kit.rgb(colours[hits])
    cx, cy = w / 2.0, h / 2.0

    def outline(inset):
        if shape == "square":
            kit.rrect(ctx, inset, inset, w - 2 * inset, h - 2 * inset, 8 - inset * 0.3)
        else:
            ctx.arc(cx, cy, w / 2.0 - inset, 0, 2 * math.pi)

    outline(1)
    kit.fill_stroke(ctx, kit.vgrad(0, h, [(0, kit.shade(base, 1.25)), (1, kit.shade(base, 0.6))]),
                    kit.shade(base, 0.4), 2)
    outline(7)
    ctx.set_source(kit.vgrad(0, h, [(0, kit.shade(base, 0.85)), (1, kit.shade(base, 1.1))]))
    ctx.fill()
    # Cracks grow as hits are used up; a fresh five-hit block has none.
    cracks = [[(0.5, 0.12), (0.44, 0.3), (0.55, 0.42), (0.48, 0.55)],
              [(0.15, 0.6), (0.32, 0.55), (0.4, 0.68)],
              [(0.85, 0.35), (0.68, 0.45), (0.72, 0.6), (0.6, 0.7)],
              [(0.35, 0.88), (0.45, 0.75), (0.58, 0.82)]]
    ctx.save()
    outline(7)
    ctx.clip()
    for crack in cracks[:5 - hits]:
        ctx.move_to(crack[0][0] * w, crack[0][1] * h)
        for x, y in crack[1:]:
            ctx.line_to(x * w, y * h)
        ctx.set_source_rgba(0.1, 0.05, 0.02, 0.75)
        ctx.set_line_width(2.2)
        ctx.stroke()
    ctx.restore()
    # Hits left as pips across the middle.
    pr = w * 0.045
    total = (hits - 1) * pr * 2.8
    for k in range(hits):
        x = cx - total / 2.0 + k * pr * 2.8
        ctx.arc(x, cy, pr, 0, 2 * math.pi)
        kit.fill_stroke(ctx, (1, 1, 1, 0.95), kit.shade(base, 0.35), 1.2)
