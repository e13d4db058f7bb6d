"""Simplified national flags, drawn at icon size; the argument is the country code."""

import math

import kit

R = kit.rgb


def _bands(ctx, w, h, colours, vertical=False, weights=None):
    weights = weights or [1] * len(colours)
    total = float(sum(weights))
    pos = 0.0
    for c, wt in zip(colours, weights):
        size = wt / total
        if vertical:
            ctx.rectangle(pos * w, 0, size * w + 0.5, h)
        else:
            ctx.rectangle(0, pos * h, w, size * h + 0.5)
        ctx.set_source_rgba(*R(c))
        ctx.fill()
        pos += size


def _star(ctx, x, y, r, colour, rot=-math.pi / 2):
    kit.star(ctx, x, y, r, r * 0.4, 5, rot)
    ctx.set_source_rgba(*R(colour))
    ctx.fill()


def _disc(ctx, x, y, r, colour):
    ctx.arc(x, y, r, 0, 2 * math.pi)
    ctx.set_source_rgba(*R(colour))
    ctx.fill()


def _kr(ctx, w, h):
    _bands(ctx, w, h, ["#ffffff"])
    cx, cy, r = w / 2.0, h / 2.0, h * 0.24
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(math.atan2(2, 3))
    ctx.arc(0, 0, r, math.pi, 2 * math.pi)
    ctx.set_source_rgba(*R("#cd2e3a"))
    ctx.fill()
    ctx.arc(0, 0, r, 0, math.pi)
    ctx.set_source_rgba(*R("#0047a0"))
    ctx.fill()
    _disc(ctx, -r / 2, 0, r / 2, "#cd2e3a")
    _disc(ctx, r / 2, 0, r / 2, "#0047a0")
    ctx.restore()
    for sx, sy in ((-1, -1), (1, 1), (1, -1), (-1, 1)):
        ctx.save()
        ctx.translate(cx + sx * w * 0.32, cy + sy * h * 0.3)
        ctx.rotate(math.atan2(sy * 2, sx * 3) + math.pi / 2)
        for k in range(3):
            ctx.rectangle(-w * 0.07, -h * 0.1 + k * h * 0.075, w * 0.14, h * 0.045)
        ctx.set_source_rgba(0, 0, 0, 1)
        ctx.fill()
        ctx.restore()


def _jp(ctx, w, h):
    _bands(ctx, w, h, ["#ffffff"])
    _disc(ctx, w / 2.0, h / 2.0, h * 0.3, "#bc002d")


def _cn(ctx, w, h):
    _bands(ctx, w, h, ["#de2910"])
    _star(ctx, w * 0.17, h * 0.27, h * 0.16, "#ffde00")
    for x, y in ((0.33, 0.1), (0.4, 0.2), (0.4, 0.35), (0.33, 0.45)):
        _star(ctx, w * x, h * y, h * 0.055, "#ffde00")


def _tw(ctx, w, h):
    _bands(ctx, w, h, ["#fe0000"])
    ctx.rectangle(0, 0, w / 2.0, h / 2.0)
    ctx.set_source_rgba(*R("#000095"))
    ctx.fill()
    _star(ctx, w / 4.0, h / 4.0, h * 0.17, "#ffffff")
    _disc(ctx, w / 4.0, h / 4.0, h * 0.085, "#ffffff")


def _hk(ctx, w, h):
    _bands(ctx, w, h, ["#de2910"])
    for k in range(5):
        a = k * 2 * math.pi / 5 - math.pi / 2
        _star(ctx, w / 2.0 + math.cos(a) * h * 0.17, h / 2.0 + math.sin(a) * h * 0.17, h * 0.12, "#ffffff", a)


def _es(ctx, w, h):
    _bands(ctx, w, h, ["#aa151b", "#f1bf00", "#aa151b"], weights=[1, 2, 1])
    kit.rrect(ctx, w * 0.24, h * 0.36, w * 0.1, h * 0.28, 2)
    ctx.set_source_rgba(*R("#aa151b"))
    ctx.fill()


def _mx(ctx, w, h):
    _bands(ctx, w, h, ["#006847", "#ffffff", "#ce1126"], vertical=True)
    _disc(ctx, w / 2.0, h / 2.0, h * 0.14, "#8c5a2b")


def _ru(ctx, w, h):
    _bands(ctx, w, h, ["#ffffff", "#0039a6", "#d52b1e"])


def _pt(ctx, w, h):
    _bands(ctx, w, h, ["#006600", "#ff0000"], vertical=True, weights=[2, 3])
    ctx.arc(w * 0.4, h / 2.0, h * 0.22, 0, 2 * math.pi)
    ctx.set_source_rgba(*R("#ffcc00"))
    ctx.set_line_width(h * 0.06)
    ctx.stroke()
    kit.rrect(ctx, w * 0.4 - h * 0.1, h * 0.38, h * 0.2, h * 0.24, 2)
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill()


def _br(ctx, w, h):
    _bands(ctx, w, h, ["#009c3b"])
    kit.polygon(ctx, [(w * 0.08, h / 2.0), (w / 2.0, h * 0.1), (w * 0.92, h / 2.0), (w / 2.0, h * 0.9)])
    ctx.set_source_rgba(*R("#ffdf00"))
    ctx.fill()
    _disc(ctx, w / 2.0, h / 2.0, h * 0.22, "#002776")


def _de(ctx, w, h):
    _bands(ctx, w, h, ["#000000", "#dd0000", "#ffce00"])


def _fr(ctx, w, h):
    _bands(ctx, w, h, ["#0055a4", "#ffffff", "#ef4135"], vertical=True)


def _it(ctx, w, h):
    _bands(ctx, w, h, ["#009246", "#ffffff", "#ce2b37"], vertical=True)


def _th(ctx, w, h):
    _bands(ctx, w, h, ["#a51931", "#f4f5f8", "#2d2a4a", "#f4f5f8", "#a51931"], weights=[1, 1, 2, 1, 1])


def _id(ctx, w, h):
    _bands(ctx, w, h, ["#ce1126", "#ffffff"])


def _vn(ctx, w, h):
    _bands(ctx, w, h, ["#da251d"])
    _star(ctx, w / 2.0, h / 2.0 + h * 0.03, h * 0.32, "#ffff00")


def _in(ctx, w, h):
    _bands(ctx, w, h, ["#ff9933", "#ffffff", "#138808"])
    ctx.arc(w / 2.0, h / 2.0, h * 0.13, 0, 2 * math.pi)
    ctx.set_source_rgba(*R("#000080"))
    ctx.set_line_width(1.2)
    ctx.stroke()
    for k in range(12):
        a = k * math.pi / 6
        ctx.move_to(w / 2.0, h / 2.0)
        ctx.line_to(w / 2.0 + math.cos(a) * h * 0.13, h / 2.0 + math.sin(a) * h * 0.13)
    ctx.set_line_width(0.5)
    ctx.stroke()


def _tr(ctx, w, h):
    _bands(ctx, w, h, ["#e30a17"])
    _disc(ctx, w * 0.38, h / 2.0, h * 0.25, "#ffffff")
    _disc(ctx, w * 0.42, h / 2.0, h * 0.2, "#e30a17")
    _star(ctx, w * 0.6, h / 2.0, h * 0.12, "#ffffff", 0)


def _us(ctx, w, h):
    _bands(ctx, w, h, ["#b22234", "#ffffff"] * 6 + ["#b22234"])
    ctx.rectangle(0, 0, w * 0.42, h * 7 / 13.0)
    ctx.set_source_rgba(*R("#3c3b6e"))
    ctx.fill()
    for row in range(4):
        for col in range(5):
            _disc(ctx, w * 0.05 + col * w * 0.08, h * 0.07 + row * h * 0.125, h * 0.025, "#ffffff")


def _gb(ctx, w, h):
    _bands(ctx, w, h, ["#012169"])
    for width, colour in ((h * 0.2, "#ffffff"), (h * 0.08, "#c8102e")):
        ctx.move_to(0, 0)
        ctx.line_to(w, h)
        ctx.move_to(w, 0)
        ctx.line_to(0, h)
        ctx.set_source_rgba(*R(colour))
        ctx.set_line_width(width)
        ctx.stroke()
    for width, colour in ((h * 0.33, "#ffffff"), (h * 0.2, "#c8102e")):
        ctx.move_to(w / 2.0, 0)
        ctx.line_to(w / 2.0, h)
        ctx.move_to(0, h / 2.0)
        ctx.line_to(w, h / 2.0)
        ctx.set_source_rgba(*R(colour))
        ctx.set_line_width(width)
        ctx.stroke()


def _ca(ctx, w, h):
    _bands(ctx, w, h, ["#d80621", "#ffffff", "#d80621"], vertical=True, weights=[1, 2, 1])
    _star(ctx, w / 2.0, h / 2.0, h * 0.26, "#d80621")


def _au(ctx, w, h):
    _bands(ctx, w, h, ["#00008b"])
    ctx.save()
    ctx.scale(0.5, 0.5)
    _gb(ctx, w, h)
    ctx.restore()
    _star(ctx, w * 0.25, h * 0.75, h * 0.13, "#ffffff")
    for x, y in ((0.75, 0.2), (0.62, 0.45), (0.87, 0.42), (0.75, 0.8)):
        _star(ctx, w * x, h * y, h * 0.07, "#ffffff")


FLAGS = {k[1:]: v for k, v in dict(globals()).items() if len(k) == 3 and k.startswith("_")}


def flag(ctx, w, h, info):
    ctx.save()
    kit.rrect(ctx, 1, 1, w - 2, h - 2, 3)
    ctx.clip()
    FLAGS[info.arg](ctx, w, h)
    ctx.restore()
    kit.rrect(ctx, 1, 1, w - 2, h - 2, 3)
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.set_line_width(1)
    ctx.stroke()
