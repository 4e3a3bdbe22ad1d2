"""Frame and SD file bytes built from the file layouts, independently of the
readers, so that every field can be set to show one fault."""
import struct
import zlib

PARTICLE_BIN_MAGIC = 0x00FABADA
MESH_BIN_MAGIC = 0xDADADADA
CACHE_MAGIC = 0x70FABADA
MD_MAGIC = 0xDABAFADA


def particle_bin(count=3, version=12, stored_count=None, records=None, name=b"fluid", time=0.5, frame=7):
    """Header and `count` records (each field differs by particle and field)."""
    out = struct.pack("<I", PARTICLE_BIN_MAGIC) + name.ljust(250, b"\0")
    out += struct.pack("<hfifiii", version, 1.0, 8, time, frame, 24, count if stored_count is None else stored_count)
    out += struct.pack("<f", 0.1) + struct.pack("<9f", *range(9)) + struct.pack("<9f", *range(10, 19))
    for i in range(count if records is None else records):
        floats = [i * 100.0 + k + 0.5 for k in range(15)]
        out += struct.pack("<15f", *floats) + struct.pack("<i", 3 * i + 1)
        out += struct.pack("<3f", i + 0.25, i + 0.5, i + 0.75) + struct.pack("<H", i % 65536)
        out += struct.pack("<7f", *[i * 10.0 + k for k in range(7)])
        out += struct.pack("<q", 5_000_000_000 + i) if version > 11 else struct.pack("<i", -i - 1)
    return out


def proxy(count=3, version=3.0, stored_count=None):
    out = struct.pack("<fi", version, count if stored_count is None else stored_count)
    for i in range(count):
        out += struct.pack("<q", 7000 + i) if version >= 3.0 else struct.pack("<i", 7000 + i)
        out += struct.pack("<6f", *[i * 10.0 + k + 0.5 for k in range(3)], *[-i * 10.0 - k - 0.25 for k in range(3)])
    return out


def cache_channel(name, element_type, payload, name_length=None, block=None, compressed_size=None):
    return dict(name=name, type=element_type, payload=payload, name_length=name_length, block=block,
                compressed_size=compressed_size)


ELEMENT_SIZES = {1: 12, 2: 24, 3: 8, 4: 8, 5: 2, 6: 1, 7: 4, 8: 1, 9: 4, 10: 8, 11: 16}
ELEMENT_COMPONENTS = {1: 3, 2: 3, 3: 2, 11: 4}


def standard_cache_channels(ids):
    position = [v for i in ids for v in (i + 0.0, i + 0.1, i + 0.2)]
    velocity = [v for i in ids for v in (-i - 0.0, -i - 0.1, -i - 0.2)]
    return [
        cache_channel("position", 1, struct.pack(f"<{len(position)}f", *position)),
        cache_channel("velocity", 1, struct.pack(f"<{len(velocity)}f", *velocity)),
        cache_channel("id", 7, struct.pack(f"<{len(ids)}i", *ids)),
    ]


def cache(count=4, channels=None, identifier=CACHE_MAGIC, version=3, channel_count=None):
    channels = standard_cache_channels(list(range(count))) if channels is None else channels
    out = struct.pack("<IIII", identifier, version, count, len(channels) if channel_count is None else channel_count)
    out += struct.pack("<6f", *[0.5 + i for i in range(6)])
    blocks = []
    for c in channels:
        block = zlib.compress(c["payload"]) if c["block"] is None else c["block"]
        blocks.append(block)
        name = c["name"].encode()
        out += struct.pack("<I", len(name) + 1 if c["name_length"] is None else c["name_length"]) + name + b"\0"
        out += struct.pack("<IQQ", c["type"], 0x1122334455667788,
                           len(block) if c["compressed_size"] is None else c["compressed_size"])
        s = ELEMENT_SIZES.get(c["type"], 4)
        out += b"\xab" * (3 * s + 2 * (s // ELEMENT_COMPONENTS.get(c["type"], 1)))
    return out + b"".join(blocks)


def mesh_bin(vertices=4, faces=((0, 1, 2), (0, 2, 3)), fluids=2, velocities=True, face_count=None, end=True):
    """Vertices, faces (stored last corner first), the weights and texture
    section when `fluids` is not None, the velocity section when asked."""
    out = struct.pack("<IIIi", MESH_BIN_MAGIC, 4, 0xCCCCCCCC, vertices)
    for i in range(vertices):
        out += struct.pack("<3f", i + 0.5, i * 2.0, -i * 1.0)
    out += struct.pack("<i", len(faces) if face_count is None else face_count)
    for a, b, c in faces:
        out += struct.pack("<3i", c, b, a)
    if fluids is None:
        out += struct.pack("<I", 0)
    else:
        out += struct.pack("<Ii", 0xCCCCCC00, fluids)
        for i in range(vertices):
            out += struct.pack(f"<{fluids - 1}f", *[0.25] * (fluids - 1)) if fluids > 1 else b""
            out += struct.pack("<3f", i * 0.1, i * 0.3, i * 0.2)
    if velocities:
        out += struct.pack("<I", 0xCCCCCC11)
        for i in range(vertices):
            out += struct.pack("<3f", i * 1.5, 0.5, -0.5)
    else:
        out += struct.pack("<I", 0)
    return out + (struct.pack("<I", 0xDEDEDEDE) if end else b"")


MD_SCALAR, MD_VECTOR = 4, 6


def md(vertices=3, faces=((0, 1, 2),), channels=(("position", MD_VECTOR), ("velocity", MD_VECTOR),
                                                   ("density", MD_SCALAR)), header_text=b"md frame",
       vertex_count=None, cut=0):
    out = struct.pack("<IH", MD_MAGIC, 1) + struct.pack("<I", len(header_text)) + header_text
    out += struct.pack("<iii", len(channels), vertices if vertex_count is None else vertex_count, len(faces))
    for i, (name, value_type) in enumerate(channels):
        raw = name.encode()
        out += struct.pack("<II", i, len(raw)) + raw + struct.pack("<I", 2) + b"tx" + struct.pack("<I", value_type)
    for v in range(vertices):
        for k, (_, value_type) in enumerate(channels):
            n = 3 if value_type == MD_VECTOR else 1
            out += struct.pack(f"<{n}f", *[v * 10.0 + k + 0.5 * j for j in range(n)])
    for a, b, c in faces:
        out += struct.pack("<3i", c, b, a)
    return out[: len(out) - cut] if cut else out


def lwo(points=((0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)), polygons=((0, 1, 2, 3),), form_type=b"LWO2",
        pols_type=b"FACE"):
    """FORM with PNTS and POLS (quads fanned into triangles by the reader)."""
    pnts = b"".join(struct.pack(">3f", *p) for p in points)
    pols = pols_type + b"".join(struct.pack(">H", len(p)) + b"".join(struct.pack(">H", i) for i in p)
                                for p in polygons)
    body = form_type + b"PNTS" + struct.pack(">I", len(pnts)) + pnts + b"POLS" + struct.pack(">I", len(pols)) + pols
    return b"FORM" + struct.pack(">I", len(body)) + body


def sd(objects=(("box", 0, 3), ("cloth", 1, 4)), frames=(1, 3), camera=True, version=6.0, layout=1, cut=0):
    """A version 6 SD file: per object (name, mode, vertices) a triangle fan
    of rest geometry, one frame record per frame, and a camera."""
    first, last = frames
    out = b"scene".ljust(30, b"\0") + struct.pack("<fiiBi", version, 0, 0, 1 if camera else 0, layout)
    out += b"\0" * 24 + struct.pack("<iii", len(objects), first, last)
    for n, (name, mode, vertices) in enumerate(objects):
        raw, texture = name.encode(), f"{name}.png".encode()
        out += struct.pack("<B3fi", mode, 0.1 * n, 0.2, 0.3, len(raw)) + raw
        out += struct.pack("<i", len(texture)) + texture + struct.pack("<ii", vertices, vertices - 2)
        for v in range(vertices):
            out += struct.pack("<3f", v + n, v * 2.0, -v - 0.5)
        for q in range(vertices - 2):
            out += struct.pack("<3i", 0, q + 1, q + 2)
            out += struct.pack("<9f", *[q + 0.1 * k for k in range(9)]) + struct.pack("<4i", 1, 1, 1, 1)
    if camera:
        out += struct.pack("<3f3f", 0.8, 1.0, 1000.0, 0.0, 1.0, 0.0)

    def triple(x, y, z):
        return struct.pack("<3f", z, y, x) if layout in (1, 6) else struct.pack("<3f", x, y, z)

    for f in range(first, last + 1):
        out += struct.pack("<i", f)
        for n, (name, mode, vertices) in enumerate(objects):
            raw = f"{name}@{f}".encode()[: len(name.encode())].ljust(len(name.encode()), b"_")
            out += struct.pack("<i", len(raw)) + raw
            out += struct.pack("<12f", *[f * 100 + n * 10 + k for k in range(12)])
            for t in range(4):
                out += triple(f + t, n + 0.5, -t - 0.25)
            out += struct.pack("<9d", *[0.0] * 9)
            if mode == 1:
                for v in range(vertices):
                    out += struct.pack("<3f", f + v, n * 1.0, v * 0.5)
        if camera:
            out += struct.pack("<16f", *[f + k * 0.5 for k in range(16)])
            out += struct.pack("<9f", *[f * 2.0 + k for k in range(9)]) + struct.pack("<f", f * 0.1)
    return out[: len(out) - cut] if cut else out


def srf(surfaces=(("skin", ""),), images=("foam.png",)):
    """A surface file: FORM ... SRF, a PDAT chunk of 12 bytes passed over, then
    a SURF sub-chunk per surface (name, source, a colour) and a CLIP with a STIL
    per image."""
    def s0(text):
        raw = text.encode() + b"\0"
        return raw + (b"\0" if len(raw) % 2 else b"")

    body = b"\0" * 12
    for name, source in surfaces:
        surf = s0(name) + s0(source) + b"COLR" + struct.pack(">H", 14) + struct.pack(">3fH", 1, 0, 0, 0)
        body += b"SURF" + struct.pack(">I", len(surf)) + surf
    for index, image in enumerate(images, 1):
        still = s0(image)
        clip = struct.pack(">I", index) + b"STIL" + struct.pack(">H", len(still)) + still
        body += b"CLIP" + struct.pack(">I", len(clip)) + clip
    chunk = b"PDAT" + struct.pack(">I", len(body)) + body
    return b"FORM" + struct.pack(">I", len(chunk) + 4) + b"SRF " + chunk
