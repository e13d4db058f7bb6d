"""Ball textures for the sphere mesh, and flat ball icons.

The textures use the mesh's equirectangular map: s = longitude / 360 x width
(longitude from +x towards +y around the z axis), t = polar angle from +z /
180 x height. The number sits in a white disc on the equator at +y and at -y,
upright towards +z; the stripe is a band around the same equator.
"""

import math

import kit
from kit import Pango

DISC_DEG = 31.0   # angular radius of the number disc
STRIPE_DEG = 38.0  # half height of the stripe band


def _to_pixel(w, h, d):
    x, y, z = d
    lon = math.degrees(math.atan2(y, x)) % 360.0
    polar = math.degrees(math.acos(max(-1.0, min(1.0, z))))
    return lon / 360.0 * w, polar / 180.0 * h


def _disc_outline(w, h, lon_deg, radius_deg, steps=120):
    """Texture outline of a spherical cap centred on the equator at lon_deg."""
    lon = math.radians(lon_deg)
    c = (math.cos(lon), math.sin(lon), 0.0)
    e1 = (-math.sin(lon), math.cos(lon), 0.0)  # east
    e2 = (0.0, 0.0, 1.0)                        # north
    a = math.radians(radius_deg)
    pts = []
    for i in range(steps):
        t = 2 * math.pi * i / steps
        d = tuple(math.cos(a) * c[k] + math.sin(a) * (math.cos(t) * e1[k] + math.sin(t) * e2[k])
                  for k in range(3))
        pts.append(_to_pixel(w, h, d))
    return pts


def texture(ctx, w, h, info):
    n = int(info.arg)
    colour = kit.ball_colour(n)
    stripe = n >= 9
    ctx.set_source_rgba(*(kit.WHITE if (n == 0 or stripe) else colour))
    ctx.paint()
    if stripe:
        band = STRIPE_DEG / 180.0 * h
        ctx.rectangle(0, h / 2.0 - band, w, 2 * band)
        ctx.set_source_rgba(*colour)
        ctx.fill()
    for lon in (90.0, 270.0):
        cx, cy = _to_pixel(w, h, (math.cos(math.radians(lon)), math.sin(math.radians(lon)), 0.0))
        if n == 0:
            # Cue ball: two small red spots show it rolling.
            kit.polygon(ctx, _disc_outline(w, h, lon, 6.0, 48))
            ctx.set_source_rgba(0.85, 0.12, 0.1, 1)
            ctx.fill()
            continue
        kit.polygon(ctx, _disc_outline(w, h, lon, DISC_DEG))
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.fill()
        disc_px = 2 * DISC_DEG / 360.0 * w
        label = str(n)
        ctx.save()
        kit.text(ctx, "en", label, cx, cy, disc_px * 0.78, disc_px * 0.78, disc_px * (0.72 if n < 10 else 0.6),
                 kit.INK, weight=Pango.Weight.HEAVY)
        if n in (6, 9):  # tell 6 from 9 when upside down
            ctx.rectangle(cx - disc_px * 0.18, cy + disc_px * 0.33, disc_px * 0.36, disc_px * 0.045)
            ctx.set_source_rgba(*kit.INK)
            ctx.fill()
        ctx.restore()


def icon(ctx, w, h, info):
    """Flat top view of ball n, its number facing up; fills the picture."""
    n = int(info.arg)
    r = min(w, h) / 2.0 - 0.5
    kit.ball_top(ctx, w / 2.0, h / 2.0, r, n)
