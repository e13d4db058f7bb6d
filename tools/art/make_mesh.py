#!/usr/bin/env python3
"""Writes the ball mesh: a UV sphere of radius 0.5 centred on the origin.

The poles lie on the z axis. Texture coordinates are an equirectangular map
of the skin: s = longitude / 360 degrees x skin width (longitude measured from
+x towards +y), t = polar angle from +z / 180 degrees x skin height. The ball
textures are drawn for exactly this map.
"""

import argparse
import math
import os
import sys

import md2


def sphere(rings, segments, skin_w, skin_h):
    """(vertices, st, triangles) of the sphere, triangles clockwise seen from outside."""
    verts = [(0.0, 0.0, 0.5)]
    for i in range(1, rings):
        theta = math.pi * i / rings
        for j in range(segments):
            phi = 2.0 * math.pi * j / segments
            verts.append((0.5 * math.sin(theta) * math.cos(phi),
                          0.5 * math.sin(theta) * math.sin(phi),
                          0.5 * math.cos(theta)))
    verts.append((0.0, 0.0, -0.5))
    south = len(verts) - 1

    def vid(i, j):
        if i == 0:
            return 0
        if i == rings:
            return south
        return 1 + (i - 1) * segments + (j % segments)

    # One texture-coordinate row per ring plus a duplicate seam column, so the
    # map never wraps backwards across s = 0.
    st = []
    for i in range(rings + 1):
        for j in range(segments + 1):
            s = round(skin_w * j / segments)
            t = round(skin_h * i / rings)
            st.append((min(s, skin_w - 1) if j == segments else s, min(t, skin_h - 1)))

    def tid(i, j):
        return i * (segments + 1) + j

    tris = []
    for i in range(rings):
        for j in range(segments):
            a, b = (i, j), (i, j + 1)
            c, d = (i + 1, j + 1), (i + 1, j)
            # Seen from outside with +z up, longitude grows to the right and
            # ring numbers grow downwards, so a -> b -> d runs clockwise.
            if i != 0:
                tris.append(((vid(*a), vid(*b), vid(*d)), (tid(*a), tid(*b), tid(*d))))
            if i != rings - 1:
                tris.append(((vid(*b), vid(*c), vid(*d)), (tid(*b), tid(*c), tid(*d))))
    return verts, st, tris


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--skin", default="512x256")
    parser.add_argument("--rings", type=int, default=20)
    parser.add_argument("--segments", type=int, default=40)
    args = parser.parse_args(argv)
    skin_w, skin_h = (int(v) for v in args.skin.split("x"))
    verts, st, tris = sphere(args.rings, args.segments, skin_w, skin_h)
    try:
        data = md2.encode(skin_w, skin_h, ["md/ball_00.png"], st, tris, [("ball", verts)])
    except md2.Md2Error as err:
        print("art: mesh: %s" % err, file=sys.stderr)
        return 1
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    tmp = args.out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
