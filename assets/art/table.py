"""The play-screen table picture, drawn from the physics table's numbers."""

import math
import os
import random

import kit

SCREEN_H = 800.0


def geometry():
    """(cushion vertices, pocket centres, pocket radius, ball radius) in table px."""
    cushion, pockets, values = [], [], {}
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "table_geometry.txt")
    with open(path, encoding="utf-8") as f:
        for raw in f:
            cols = raw.split("#", 1)[0].split()
            if not cols:
                continue
            if cols[0] == "cushion":
                cushion.append((float(cols[1]), float(cols[2])))
            elif cols[0] == "pocket":
                pockets.append((float(cols[1]), float(cols[2])))
            else:
                values[cols[0]] = float(cols[1])
    if len(cushion) != 28 or len(pockets) != 6:
        raise ValueError("table_geometry.txt needs 28 cushion vertices and 6 pockets")
    return cushion, pockets, values["pocket_radius"], values["ball_radius"]


def _p(x, y):
    """Table px (y up) to picture px (y down)."""
    return x, SCREEN_H - y


# Play field: the straight cushion lines.
LEFT, RIGHT, BOTTOM, TOP = 48.25, 365.5, 44.5, 684.25
RUBBER = 18.0  # cushion rubber between the cushion line and the wood
MID_X = (LEFT + RIGHT) / 2.0
MID_Y = (BOTTOM + TOP) / 2.0
# Outer wood, symmetric about the field's centre.
WOOD_HALF_W = 211.5
WOOD_HALF_H = 369.5


def _wood(ctx, x0, y0, x1, y1):
    rnd = random.Random(7)
    kit.rrect(ctx, x0, y0, x1 - x0, y1 - y0, 22)
    ctx.set_source(kit.vgrad(y0, y1, [(0, kit.WOOD_LIGHT), (0.5, kit.WOOD), (1, kit.WOOD_DARK)]))
    ctx.fill_preserve()
    ctx.save()
    ctx.clip()
    # Grain: long faint curves along the rails.
    for _ in range(160):
        vertical = rnd.random() < 0.6
        ctx.set_source_rgba(0.2, 0.09, 0.02, rnd.uniform(0.05, 0.16))
        ctx.set_line_width(rnd.uniform(0.6, 1.8))
        if vertical:
            x = rnd.uniform(x0, x1)
            ctx.move_to(x, y0)
            ctx.curve_to(x + rnd.uniform(-6, 6), y0 + (y1 - y0) * 0.33,
                         x + rnd.uniform(-6, 6), y0 + (y1 - y0) * 0.66, x + rnd.uniform(-4, 4), y1)
        else:
            y = rnd.uniform(y0, y1)
            ctx.move_to(x0, y)
            ctx.curve_to(x0 + (x1 - x0) * 0.33, y + rnd.uniform(-5, 5),
                         x0 + (x1 - x0) * 0.66, y + rnd.uniform(-5, 5), x1, y + rnd.uniform(-3, 3))
        ctx.stroke()
    ctx.restore()
    # Bevel: light top edge, dark lower edge.
    kit.rrect(ctx, x0 + 1.5, y0 + 1.5, x1 - x0 - 3, y1 - y0 - 3, 21)
    ctx.set_source_rgba(1, 0.85, 0.6, 0.35)
    ctx.set_line_width(2)
    ctx.stroke()


def _diamond(ctx, x, y, s=5.0):
    kit.polygon(ctx, [(x, y - s), (x + s * 0.7, y), (x, y + s), (x - s * 0.7, y)])
    ctx.set_source(kit.vgrad(y - s, y + s, [(0, (1, 1, 0.95, 1)), (1, (0.78, 0.74, 0.62, 1))]))
    ctx.fill_preserve()
    ctx.set_source_rgba(0.25, 0.12, 0.03, 0.8)
    ctx.set_line_width(0.8)
    ctx.stroke()


def _hud_column(ctx, w, h, wood_right):
    x = wood_right + 2
    ctx.rectangle(x, 0, w - x, h)
    ctx.set_source(kit.vgrad(0, h, [(0, kit.NIGHT_LIGHT), (1, kit.NIGHT)]))
    ctx.fill()
    # Sockets behind the column's controls (table y of each centre).
    for ty in (692, 596, 114, 33):
        cx, cy = _p(444, ty)
        ctx.arc(cx, cy, 30, 0, 2 * math.pi)
        ctx.set_source_rgba(0, 0, 0, 0.35)
        ctx.fill()
        ctx.arc(cx, cy + 1, 30, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, 0.08)
        ctx.set_line_width(1)
        ctx.stroke()
    # Channel of the power gauge.
    gx0, gy0 = _p(444 - 31, 545)
    kit.rrect(ctx, gx0, gy0, 62, 370, 14)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.fill()


def ui_table(ctx, w, h, info):
    cushion, pockets, pocket_r, ball_r = geometry()
    # Backdrop behind everything: the HUD column and the strip above the table.
    ctx.set_source(kit.vgrad(0, h, [(0, kit.NIGHT), (1, kit.NIGHT_LIGHT)]))
    ctx.paint()

    wx0, wx1 = MID_X - WOOD_HALF_W, MID_X + WOOD_HALF_W
    wy1, wy0 = _p(0, MID_Y - WOOD_HALF_H)[1], _p(0, MID_Y + WOOD_HALF_H)[1]
    _hud_column(ctx, w, h, wx1)
    # Shadow of the table on the backdrop.
    kit.rrect(ctx, wx0, wy0 + 4, wx1 - wx0 + 4, wy1 - wy0, 22)
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.fill()
    _wood(ctx, wx0, wy0, wx1, wy1)

    # Cushion rubber band between the field and the wood.
    rx0, ry0 = _p(LEFT - RUBBER, TOP + RUBBER)
    rx1, ry1 = _p(RIGHT + RUBBER, BOTTOM - RUBBER)
    kit.rrect(ctx, rx0, ry0, rx1 - rx0, ry1 - ry0, 6)
    ctx.set_source_rgba(*kit.CUSHION)
    ctx.fill()
    # Light along the top of the rubber so the band reads as a raised cushion.
    fx0, fy0 = _p(LEFT, TOP)
    fx1, fy1 = _p(RIGHT, BOTTOM)
    ctx.rectangle(fx0 - RUBBER / 2.0, fy0 - RUBBER / 2.0, fx1 - fx0 + RUBBER, fy1 - fy0 + RUBBER)
    ctx.set_source_rgba(0.4, 0.75, 0.45, 0.22)
    ctx.set_line_width(4)
    ctx.stroke()
    kit.rrect(ctx, rx0, ry0, rx1 - rx0, ry1 - ry0, 6)
    ctx.set_source_rgba(0, 0, 0, 0.4)
    ctx.set_line_width(2)
    ctx.stroke()

    # Pocket liners on the rail around each hole.
    for px, py in pockets:
        cx, cy = _p(px, py)
        ctx.arc(cx, cy, pocket_r + 9, 0, 2 * math.pi)
        ctx.set_source(kit.radial(cx, cy, pocket_r, pocket_r + 9,
                                  [(0, (0.05, 0.03, 0.02, 1)), (0.8, (0.16, 0.1, 0.06, 1)), (1, (0.3, 0.2, 0.12, 1))]))
        ctx.fill()

    # Cloth: everything inside the cushion outline.
    outline = [_p(x, y) for x, y in cushion]
    kit.polygon(ctx, outline)
    fcx, fcy = _p(MID_X, MID_Y)
    ctx.set_source(kit.radial(fcx, fcy, 20, 400, [(0, kit.CLOTH_LIGHT), (1, kit.CLOTH)]))
    ctx.fill()

    ctx.save()
    kit.polygon(ctx, outline)
    ctx.clip()
    rnd = random.Random(3)
    for _ in range(5000):  # felt speckle
        x, y = rnd.uniform(0, w), rnd.uniform(0, h)
        ctx.rectangle(x, y, 1, 1)
        ctx.set_source_rgba(1, 1, 1, 0.03) if rnd.random() < 0.5 else ctx.set_source_rgba(0, 0, 0, 0.04)
        ctx.fill()
    # Throats behind the cushion lines darken towards the holes.
    fx0, fy0 = _p(LEFT, TOP)
    fx1, fy1 = _p(RIGHT, BOTTOM)
    ctx.save()
    ctx.rectangle(0, 0, w, h)
    ctx.rectangle(fx0, fy0, fx1 - fx0, fy1 - fy0)
    ctx.set_fill_rule(1)  # even-odd: outside the field only
    ctx.clip()
    ctx.set_fill_rule(0)
    ctx.set_source_rgba(0, 0, 0, 0.3)
    ctx.paint()
    for px, py in pockets:
        cx, cy = _p(px, py)
        ctx.arc(cx, cy, pocket_r + 40, 0, 2 * math.pi)
        ctx.set_source(kit.radial(cx, cy, pocket_r, pocket_r + 40,
                                  [(0, (0, 0, 0, 0.75)), (1, (0, 0, 0, 0))]))
        ctx.fill()
    ctx.restore()
    # Soft shadow the cushions cast on the cloth.
    ctx.rectangle(fx0, fy0, fx1 - fx0, fy1 - fy0)
    ctx.set_source_rgba(0, 0, 0, 0.25)
    ctx.set_line_width(6)
    ctx.stroke()
    ctx.restore()

    # Cushion nose: the line the balls bounce off.
    kit.polygon(ctx, outline)
    ctx.set_source_rgba(0.55, 0.9, 0.6, 0.55)
    ctx.set_line_width(1.2)
    ctx.stroke()

    # Markings: head string and foot spot.
    hx0, hy = _p(LEFT, BOTTOM + (TOP - BOTTOM) / 4.0)
    hx1, _ = _p(RIGHT, 0)
    ctx.move_to(hx0 + 2, hy)
    ctx.line_to(hx1 - 2, hy)
    ctx.set_source_rgba(1, 1, 1, 0.16)
    ctx.set_line_width(1.2)
    ctx.stroke()
    for sy in (BOTTOM + (TOP - BOTTOM) / 4.0, BOTTOM + (TOP - BOTTOM) * 0.625):
        sx, syp = _p(MID_X, sy)
        ctx.arc(sx, syp, 2.6, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, 0.45)
        ctx.fill()

    # Holes: a ball is captured as soon as it overlaps the pocket circle, so the
    # dark mouth is the pocket circle itself with a thin rim.
    for px, py in pockets:
        cx, cy = _p(px, py)
        ctx.arc(cx, cy, pocket_r + 1.5, 0, 2 * math.pi)
        ctx.set_source(kit.radial(cx, cy, 0, pocket_r + 1.5,
                                  [(0, (0, 0, 0, 1)), (0.7, (0.02, 0.02, 0.02, 1)), (1, (0.12, 0.1, 0.08, 1))],
                                  fx=cx + 2, fy=cy + 3))
        ctx.fill()
        ctx.arc(cx, cy, pocket_r + 1.5, 0, 2 * math.pi)
        ctx.set_source_rgba(0.6, 0.55, 0.45, 0.5)
        ctx.set_line_width(1)
        ctx.stroke()

    # Diamond sights on the wood.
    lx = (MID_X - WOOD_HALF_W + LEFT - RUBBER) / 2.0
    rxd = (MID_X + WOOD_HALF_W + RIGHT + RUBBER) / 2.0
    for k in (1, 2, 3, 5, 6, 7):
        ty = BOTTOM + (TOP - BOTTOM) * k / 8.0
        _diamond(ctx, *_p(lx, ty))
        _diamond(ctx, *_p(rxd, ty))
    by = (MID_Y - WOOD_HALF_H + BOTTOM - RUBBER) / 2.0
    tyd = (MID_Y + WOOD_HALF_H + TOP + RUBBER) / 2.0
    for k in (1, 2, 3):
        tx = LEFT + (RIGHT - LEFT) * k / 4.0
        _diamond(ctx, *_p(tx, by))
        _diamond(ctx, *_p(tx, tyd))
