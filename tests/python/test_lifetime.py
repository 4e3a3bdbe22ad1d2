"""Arrays are views of the frame's memory: they keep the frame alive for as
long as any of them lives, never see it change, and cannot write into it."""
import gc
import weakref

import numpy as np
import pytest

import builders
import kestrano
from conftest import write


@pytest.mark.parametrize("name,data", [
    ("fluid0001.bin", builders.particle_bin(count=2000)),
    ("proxy0001.pxy", builders.proxy(count=2000)),
    ("cache0001.vpc", builders.cache(count=2000)),
    ("sphere0001.bin", builders.mesh_bin(vertices=2000, faces=[(0, 1, 2)] * 100)),
    ("surface0001.md", builders.md(vertices=200)),
], ids=lambda value: value if isinstance(value, str) else "")
def test_arrays_outlive_their_frame_object(folder, name, data):
    path = write(folder / name, data)
    frame = kestrano.read(path)
    alive = weakref.ref(frame)
    arrays = frame.arrays
    copies = {k: np.array(v) for k, v in arrays.items()}
    del frame
    gc.collect()
    assert alive() is not None  # the arrays hold it
    # Memory freed and taken again elsewhere would show here.
    others = [kestrano.read(path) for _ in range(5)]
    junk = [bytearray(b"\xff" * len(data)) for _ in range(5)]
    for k in arrays:
        np.testing.assert_array_equal(arrays[k], copies[k])
    del others, junk
    last = arrays.pop(next(iter(arrays)))
    arrays.clear()
    gc.collect()
    assert alive() is not None
    del last
    gc.collect()
    assert alive() is None  # the last view gone, the frame goes


def test_a_view_of_a_view_keeps_the_frame_too(folder):
    path = write(folder / "fluid0001.bin", builders.particle_bin(count=100))
    frame = kestrano.read(path)
    alive = weakref.ref(frame)
    x = frame["positions"][10:20, 0]
    expected = x.copy()
    del frame
    gc.collect()
    assert alive() is not None
    np.testing.assert_array_equal(x, expected)


def test_arrays_cannot_write_into_the_frame(folder):
    frame = kestrano.read(write(folder / "fluid0001.bin", builders.particle_bin(count=3)))
    positions = frame["positions"]
    before = positions[0, 0]
    with pytest.raises(ValueError):
        positions[0, 0] = before + 1
    with pytest.raises(ValueError):
        positions.flags.writeable = True
    changed = positions.copy()
    changed[0, 0] = before + 1
    assert frame["positions"][0, 0] == before
