"""The readers' fault tables from Python: a damaged file raises
kestrano.FormatError carrying the path, the byte offset, the field and the
reason, the same as the C++ reader gives (and kestrano-host inspect prints)
for the same bytes; a file that is not there raises the usual OSErrors."""
import errno
import os
import struct
import threading
import zlib

import pytest

import builders
import kestrano
from conftest import run_host, write

IDS = list(range(500))
VELOCITY_ENTRY = 40 + 77  # the standard cache table: "position" and "velocity" entries take 77 bytes
ID_ENTRY = VELOCITY_ENTRY + 77


def patched(data, offset, fmt, *values):
    data = bytearray(data)
    struct.pack_into(fmt, data, offset, *values)
    return bytes(data)


def cache_with(**changes):
    channels = builders.standard_cache_channels(IDS)
    for index, change in changes.pop("channel", {}).items():
        channels[index].update(change)
    return builders.cache(count=len(IDS), channels=channels, **changes)


def damaged_block():
    block = bytearray(zlib.compress(struct.pack("<500i", *IDS)))
    for i in range(2, len(block), 7):
        block[i] ^= 0xFF
    return bytes(block)


MESH = builders.mesh_bin(vertices=4, fluids=2, velocities=True)
MESH_FACES_AT = 16 + 4 * 12  # face count, after the vertex count and positions
MD = builders.md(vertices=3)

FAULTS = [
    # label, file name, bytes, status, offset (None: any), field
    ("bin identifier", "a0001.bin", patched(builders.particle_bin(), 0, "<I", 0x12345678),
     "wrong identifier", 0, "identifier"),
    ("bin version 8", "a0001.bin", patched(builders.particle_bin(version=12), 254, "<h", 8),
     "unsupported version", 254, "version"),
    ("cache identifier", "a0001.vpc", cache_with(identifier=0x00FABADA), "wrong identifier", 0, "identifier"),
    ("cache version 2", "a0001.vpc", cache_with(version=2), "unsupported version", 4, "version"),
    ("cache element type 0", "a0001.vpc", cache_with(channel={1: {"type": 0}}),
     "unsupported content", VELOCITY_ENTRY + 13, "element type"),
    ("cache channel count", "a0001.vpc", cache_with(channel_count=0x7FFFFFFF),
     "impossible count", 12, "channel count"),
    ("cache name past the end", "a0001.vpc", cache_with(channel={0: {"name_length": 0xFFFFFFF0}}),
     "cut short", 44, "channel name"),
    ("cache compressed size past the end", "a0001.vpc", cache_with(channel={2: {"compressed_size": 1 << 30}}),
     "cut short", ID_ENTRY + 19, "compressed size"),
    ("cache damaged stream", "a0001.vpc", cache_with(channel={2: {"block": damaged_block()}}),
     "damaged block", None, "channel data"),
    ("cache header cut short", "a0001.vpc", cache_with()[:30], "cut short", 0, "header"),
    ("mesh identifier", "m0001.bin", patched(MESH, 0, "<I", 0xDADADADB) + b"", "wrong identifier", 0, "identifier"),
    ("mesh negative vertex count", "m0001.bin", patched(MESH, 12, "<i", -1), "impossible count", 12, "vertex count"),
    ("mesh positions cut short", "m0001.bin", MESH[:16 + 20], "cut short", 16, "vertex positions"),
    ("mesh faces cut short", "m0001.bin", MESH[:MESH_FACES_AT + 4 + 10], "cut short", MESH_FACES_AT + 4, "faces"),
    ("md identifier", "s0001.md", patched(MD, 0, "<I", 0), "wrong identifier", 0, "identifier"),
    ("md vertex records cut short", "s0001.md", builders.md(vertices=3, cut=20), "cut short", None,
     "vertex records"),
    ("lwo form type", "o0001.lwo", builders.lwo(form_type=b"LWOB"), "wrong identifier", 8, "form type"),
    ("lwo form tag", "o0001.lwo", b"FORX" + builders.lwo()[4:], "wrong identifier", 0, "FORM tag"),
    ("lwo chunk past the end", "o0001.lwo", builders.lwo()[:-6], "cut short", None, None),
]


def printed_reason(path):
    """The reason kestrano-host inspect gives for the file: the end of its one error line."""
    status, _, err = run_host("inspect", path)
    assert status == 1
    return err.strip().rsplit(": ", 1)[1]


@pytest.mark.parametrize("label,name,data,status,offset,field", FAULTS, ids=[f[0] for f in FAULTS])
def test_damaged_files_raise_format_error_with_the_readers_reason(folder, label, name, data, status, offset, field):
    path = write(folder / name, data)
    with pytest.raises(kestrano.FormatError) as raised:
        kestrano.read(path)
    e = raised.value
    assert e.path == str(path)
    assert e.status == status
    if offset is not None:
        assert e.offset == offset
    if field is not None:
        assert e.field == field
    assert e.reason == printed_reason(path)
    assert str(e) == f"{path}: {e.reason}"
    assert isinstance(e, ValueError)


def test_the_same_fault_at_every_level_of_detail(folder):
    path = write(folder / "a0001.vpc", cache_with(channel={2: {"compressed_size": 1 << 30}}))
    for lod in (100, 50, 0):
        with pytest.raises(kestrano.FormatError) as raised:
            kestrano.read(path, lod=lod)
        assert (raised.value.offset, raised.value.field) == (ID_ENTRY + 19, "compressed size")


def test_a_missing_file_raises_file_not_found(folder):
    path = folder / "gone0001.bin"
    with pytest.raises(FileNotFoundError) as raised:
        kestrano.read(path)
    assert raised.value.errno == errno.ENOENT and raised.value.filename == str(path)
    for call in (kestrano.read_sd, kestrano.sequence, kestrano.check):
        with pytest.raises(FileNotFoundError):
            call(folder / "gone0001.sd" if call is kestrano.read_sd else path)


def test_a_folder_named_like_a_frame_raises_is_a_directory(folder):
    (folder / "dir0001.bin").mkdir()
    with pytest.raises(IsADirectoryError):
        kestrano.read(folder / "dir0001.bin")


@pytest.mark.parametrize("name", ["pipe0001.bin", "pipe0001.pxy", "pipe.sd"])
def test_a_fifo_named_like_a_frame_is_refused_without_waiting(folder, name):
    path = folder / name
    os.mkfifo(path)
    outcome = {}

    def read():
        try:
            (kestrano.read_sd if name.endswith(".sd") else kestrano.read)(path)
        except kestrano.FormatError as e:
            outcome["status"] = e.status

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    reader.join(timeout=20)
    if reader.is_alive():
        # Let the blocked open go before failing, so that the run can end.
        with open(path, "wb"):
            pass
        pytest.fail("the read waited on a FIFO")
    assert outcome == {"status": "not a regular file"}


SEEDS = {
    "fluid0001.bin": builders.particle_bin(count=20),
    "proxy0001.pxy": builders.proxy(count=20),
    "cache0001.vpc": builders.cache(count=20),
    "mesh0001.bin": builders.mesh_bin(vertices=6, faces=[(0, 1, 2), (2, 3, 4), (4, 5, 0)]),
    "surface0001.md": builders.md(vertices=5, faces=((0, 1, 2), (2, 3, 4))),
    "object0001.lwo": builders.lwo(),
}


@pytest.mark.parametrize("name", sorted(SEEDS))
def test_randomly_damaged_files_read_or_raise_format_error(folder, name):
    # Whatever the bytes, a read gives a frame whose every array can be read
    # whole, or a FormatError; nothing else.
    import random
    rng = random.Random(name)
    seed = SEEDS[name]
    for _ in range(300):
        data = bytearray(seed)
        for _ in range(rng.randint(1, 4)):
            if len(data) < 8:
                break
            kind = rng.random()
            if kind < 0.5:
                data[rng.randrange(len(data))] = rng.randrange(256)
            elif kind < 0.8:
                at = rng.randrange(len(data) - 3)
                data[at:at + 4] = rng.choice([b"\xff\xff\xff\x7f", b"\0\0\0\x80", b"\xff\xff\xff\xff", b"\0\0\0\0"])
            else:
                del data[rng.randrange(len(data)):]
        path = write(folder / name, bytes(data))
        try:
            frame = kestrano.read(path, lod=rng.choice([100, 100, 50]))
        except kestrano.FormatError:
            continue
        for array in frame.arrays.values():
            assert array.shape[0] <= max(len(frame), len(frame["triangles"]) if "triangles" in frame else 0)
            array.copy()
