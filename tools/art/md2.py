"""Writer and checking reader for MD2 meshes (ident "IDP2", version 8, little-endian).

Layout: a 68-byte header of 17 int32 (ident, version, skin width, skin height,
frame size, skin count, vertex count, texture-coordinate count, triangle count,
GL-command count, frame count, then the offsets of skins, texture coordinates,
triangles, frames, GL commands and the end), then the sections it points to:
skin names (64 bytes each), texture coordinates (int16 s, t in skin pixels),
triangles (uint16 vertex indices x3, uint16 texture-coordinate indices x3),
frames (scale 3 floats, translate 3 floats, 16-byte name, then per vertex
three uint8 coordinates and a uint8 normal index).
"""

import struct

IDENT = b"IDP2"
VERSION = 8
HEADER = struct.Struct("<4s16i")
MAX_VERTICES = 2048
MAX_TRIANGLES = 4096


class Md2Error(Exception):
    pass


def frame_size(vertex_count):
    return 40 + 4 * vertex_count


def encode(skin_w, skin_h, skins, st, triangles, frames):
    """Bytes of an MD2 file.

    st: [(s, t)] ints in skin pixels; triangles: [((v0, v1, v2), (t0, t1, t2))];
    frames: [(name, [(x, y, z)])], every frame with the same vertex count.
    Vertices are quantised to 8 bits over each frame's bounding box.
    """
    if not frames:
        raise Md2Error("no frames")
    nverts = len(frames[0][1])
    if not 0 < nverts <= MAX_VERTICES or not 0 < len(triangles) <= MAX_TRIANGLES:
        raise Md2Error("vertex or triangle count out of range")
    for tri, sts in triangles:
        if any(not 0 <= i < nverts for i in tri) or any(not 0 <= i < len(st) for i in sts):
            raise Md2Error("triangle index out of range")

    body_skins = b"".join(struct.pack("<64s", name.encode("ascii")) for name in skins)
    body_st = b"".join(struct.pack("<hh", s, t) for s, t in st)
    body_tris = b"".join(struct.pack("<6H", *tri, *sts) for tri, sts in triangles)
    fsize = frame_size(nverts)
    body_frames = bytearray()
    for name, verts in frames:
        if len(verts) != nverts:
            raise Md2Error("frames differ in vertex count")
        lo = [min(v[k] for v in verts) for k in range(3)]
        hi = [max(v[k] for v in verts) for k in range(3)]
        scale = [(hi[k] - lo[k]) / 255.0 or 1.0 for k in range(3)]
        frame = bytearray(struct.pack("<3f3f16s", *scale, *lo, name.encode("ascii")))
        for v in verts:
            q = [max(0, min(255, round((v[k] - lo[k]) / scale[k]))) for k in range(3)]
            frame += struct.pack("<4B", *q, 0)  # normal index: the ball is unlit
        assert len(frame) == fsize
        body_frames += frame

    off_skins = HEADER.size
    off_st = off_skins + len(body_skins)
    off_tris = off_st + len(body_st)
    off_frames = off_tris + len(body_tris)
    off_glcmds = off_frames + len(body_frames)
    off_end = off_glcmds
    header = HEADER.pack(IDENT, VERSION, skin_w, skin_h, fsize, len(skins), nverts, len(st),
                         len(triangles), 0, len(frames),
                         off_skins, off_st, off_tris, off_frames, off_glcmds, off_end)
    return header + body_skins + body_st + body_tris + bytes(body_frames)


def decode(data):
    """Checks an MD2 file and returns its parts; raises Md2Error on a bad file."""
    if len(data) < HEADER.size:
        raise Md2Error("shorter than the header")
    (ident, version, skin_w, skin_h, fsize, nskins, nverts, nst, ntris, nglcmds, nframes,
     off_skins, off_st, off_tris, off_frames, off_glcmds, off_end) = HEADER.unpack_from(data)
    if ident != IDENT or version != VERSION:
        raise Md2Error("not an MD2 version 8 file")
    if min(nverts, nst, ntris, nframes) <= 0 or min(nskins, nglcmds) < 0:
        raise Md2Error("bad counts")
    if fsize != frame_size(nverts):
        raise Md2Error("frame size does not match the vertex count")
    for name, off, length in (("skins", off_skins, 64 * nskins), ("texture coordinates", off_st, 4 * nst),
                              ("triangles", off_tris, 12 * ntris), ("frames", off_frames, fsize * nframes),
                              ("GL commands", off_glcmds, 4 * nglcmds)):
        if off < HEADER.size or off + length > len(data):
            raise Md2Error("%s lie outside the file" % name)
    if off_end > len(data):
        raise Md2Error("end offset past the file")
    st = [struct.unpack_from("<hh", data, off_st + 4 * i) for i in range(nst)]
    tris = []
    for i in range(ntris):
        v = struct.unpack_from("<6H", data, off_tris + 12 * i)
        if any(k >= nverts for k in v[:3]) or any(k >= nst for k in v[3:]):
            raise Md2Error("triangle %d indexes past its arrays" % i)
        tris.append((v[:3], v[3:]))
    frames = []
    for f in range(nframes):
        base = off_frames + f * fsize
        scale = struct.unpack_from("<3f", data, base)
        translate = struct.unpack_from("<3f", data, base + 12)
        verts = []
        for i in range(nverts):
            b = struct.unpack_from("<4B", data, base + 40 + 4 * i)
            verts.append(tuple(b[k] * scale[k] + translate[k] for k in range(3)))
        frames.append(verts)
    return {"skin": (skin_w, skin_h), "st": st, "triangles": tris, "frames": frames,
            "skins": [data[off_skins + 64 * i:off_skins + 64 * (i + 1)].split(b"\0", 1)[0].decode("ascii", "replace")
                      for i in range(nskins)]}
