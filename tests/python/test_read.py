"""Every format of the frame table read from Python: the arrays hold what
kestrano-host inspect (the C++ readers) prints for the same file, with the
documented shapes and types, as views of the frame's memory."""
import numpy as np
import pytest

import builders
import kestrano
from conftest import inspect, write

# Python array name -> key of an inspect record.
RECORD_KEY = {
    "positions": "position", "velocities": "velocity", "forces": "force", "vorticities": "vorticity",
    "normals": "normal", "neighbors": "neighbors", "textures": "texture", "info": "info", "ages": "age",
    "isolations": "isolation", "viscosities": "viscosity", "densities": "density", "pressures": "pressure",
    "masses": "mass", "temperatures": "temperature", "ids": "id", "curvatures": "curvature",
    "identities": "identity", "weights": "weights",
}

FORMATS = [
    # file name, bytes, type, arrays expected (name: (dtype, columns or None for one dimension))
    ("fluid0001.bin", builders.particle_bin(count=5, version=12), "particle-bin",
     {"positions": ("<f4", 3), "velocities": ("<f4", 3), "forces": ("<f4", 3), "vorticities": ("<f4", 3),
      "normals": ("<f4", 3), "neighbors": ("<i4", None), "textures": ("<f4", 3), "info": ("<u2", None),
      "ages": ("<f4", None), "isolations": ("<f4", None), "viscosities": ("<f4", None),
      "densities": ("<f4", None), "pressures": ("<f4", None), "masses": ("<f4", None),
      "temperatures": ("<f4", None), "ids": ("<i8", None)}),
    ("old0001.bin", builders.particle_bin(count=4, version=9), "particle-bin", {"ids": ("<i8", None)}),
    ("proxy0001.pxy", builders.proxy(count=4), "particle-proxy",
     {"ids": ("<i8", None), "positions": ("<f4", 3), "velocities": ("<f4", 3)}),
    ("short0001.pxy", builders.proxy(count=3, version=2.5), "particle-proxy", {"ids": ("<i8", None)}),
    ("cache0001.vpc", builders.cache(count=6), "particle-cache",
     {"position": ("<f4", 3), "velocity": ("<f4", 3), "id": ("<i4", None)}),
    ("sphere0001.bin", builders.mesh_bin(vertices=4, fluids=3), "mesh-bin",
     {"positions": ("<f4", 3), "textures": ("<f4", 3), "weights": ("<f4", 3), "velocities": ("<f4", 3),
      "triangles": ("<i4", 3)}),
    ("plain0001.bin", builders.mesh_bin(vertices=3, faces=((0, 1, 2),), fluids=None, velocities=False), "mesh-bin",
     {"positions": ("<f4", 3), "triangles": ("<i4", 3)}),
    ("surface0001.md", builders.md(vertices=3), "mesh-md",
     {"positions": ("<f4", 3), "velocities": ("<f4", 3), "densities": ("<f4", None), "triangles": ("<i4", 3)}),
    ("quad0001.lwo", builders.lwo(), "mesh-lwo", {"positions": ("<f4", 3), "triangles": ("<i4", 3)}),
]


def compare_with_records(frame, report):
    """Each array row against inspect's record of the same element."""
    records = report.get("records", report.get("vertices"))
    assert len(frame) == len(records)
    for name, array in frame.arrays.items():
        if name == "triangles":
            assert array.tolist() == report["faces"]
            continue
        key = RECORD_KEY.get(name, name)
        expected = [r[key] for r in records]
        if array.dtype.kind == "f" or frame.type == "particle-cache":
            np.testing.assert_array_equal(array.astype(np.float32),
                                          np.asarray(expected, dtype=np.float32).reshape(array.shape))
        else:
            assert array.tolist() == expected, name


@pytest.mark.parametrize("name,data,kind,arrays", FORMATS, ids=[f[0] for f in FORMATS])
def test_every_format_reads_as_its_cpp_reader_prints_it(folder, name, data, kind, arrays):
    path = write(folder / name, data)
    frame = kestrano.read(path)
    assert frame.type == kind
    assert frame.path == str(path)
    for array_name, (dtype, columns) in arrays.items():
        array = frame[array_name]
        assert array.dtype == np.dtype(dtype), array_name
        assert array.shape == ((len(frame), columns) if columns and array_name != "triangles" else
                               (array.shape[0], 3) if array_name == "triangles" else (len(frame),)), array_name
        assert not array.flags.writeable
    compare_with_records(frame, inspect(path))


def test_header_fields_are_the_ones_inspect_prints(folder):
    path = write(folder / "fluid0001.bin", builders.particle_bin(count=2, name=b"water", time=0.25, frame=9))
    header = kestrano.read(path).header
    printed = inspect(path)["header"]
    for key, value in printed.items():
        got = header[key]
        if isinstance(value, list):
            np.testing.assert_array_equal(np.float32(got), np.float32(value))
        elif isinstance(value, float):
            assert np.float32(got) == np.float32(value), key
        else:
            assert got == value, key
    assert header["fluidName"] == "water" and header["frame"] == 9


def test_arrays_are_views_of_the_records_without_a_copy(folder):
    path = write(folder / "fluid0001.bin", builders.particle_bin(count=1000))
    frame = kestrano.read(path)
    positions, velocities, ids = frame["positions"], frame["velocities"], frame["ids"]
    # One record per particle: every array steps by the record, and they share it.
    assert positions.strides[0] == velocities.strides[0] == ids.strides[0]
    assert velocities.__array_interface__["data"][0] - positions.__array_interface__["data"][0] == 12
    assert positions.base is not None


@pytest.mark.parametrize("name,data", [
    ("fluid0001.bin", builders.particle_bin(count=40)),
    ("proxy0001.pxy", builders.proxy(count=40)),
    ("cache0001.vpc", builders.cache(count=40)),
    ("sphere0001.bin", builders.mesh_bin(vertices=40, faces=[(0, i, i + 1) for i in range(1, 39)])),
], ids=lambda value: value if isinstance(value, str) else "")
@pytest.mark.parametrize("lod", [0, 25, 50, 100])
def test_level_of_detail_keeps_what_the_cpp_reader_keeps(folder, name, data, lod):
    path = write(folder / name, data)
    frame = kestrano.read(path, lod=lod)
    compare_with_records(frame, inspect(path, "--lod", lod))


@pytest.mark.parametrize("lod", [-1, 101])
def test_level_of_detail_outside_a_percentage_is_refused(folder, lod):
    path = write(folder / "fluid0001.bin", builders.particle_bin(count=2))
    with pytest.raises(ValueError):
        kestrano.read(path, lod=lod)


def test_cache_channel_types_have_their_numpy_types(folder):
    n = 3
    channels = [
        builders.cache_channel("f3", 1, np.arange(3 * n, dtype="<f4").tobytes()),
        builders.cache_channel("d3", 2, np.arange(3 * n, dtype="<f8").tobytes()),
        builders.cache_channel("f2", 3, np.arange(2 * n, dtype="<f4").tobytes()),
        builders.cache_channel("u64", 4, np.array([2**63 + 1, 2, 3], dtype="<u8").tobytes()),
        builders.cache_channel("u16", 5, np.array([1, 65535, 3], dtype="<u2").tobytes()),
        builders.cache_channel("u8", 6, np.array([1, 255, 3], dtype="u1").tobytes()),
        builders.cache_channel("i32", 7, np.array([-1, 2, 3], dtype="<i4").tobytes()),
        builders.cache_channel("i8", 8, np.array([-128, 2, 3], dtype="i1").tobytes()),
        builders.cache_channel("f", 9, np.array([0.5, 1.5, 2.5], dtype="<f4").tobytes()),
        builders.cache_channel("d", 10, np.array([0.25, 1e300, 2.5], dtype="<f8").tobytes()),
        builders.cache_channel("f4", 11, np.arange(4 * n, dtype="<f4").tobytes()),
    ]
    path = write(folder / "types0001.vpc", builders.cache(count=n, channels=channels))
    frame = kestrano.read(path)
    for c in channels:
        array = frame[c["name"]]
        expected = np.frombuffer(c["payload"], dtype=array.dtype).reshape(array.shape)
        np.testing.assert_array_equal(array, expected)
    assert frame["f4"].shape == (n, 4) and frame["d3"].shape == (n, 3) and frame["u64"][0] == 2**63 + 1


def test_a_repeated_cache_channel_name_gives_the_first_as_the_importers_read_it(folder):
    channels = [
        builders.cache_channel("density", 9, np.array([1, 2], dtype="<f4").tobytes()),
        builders.cache_channel("density", 9, np.array([7, 8], dtype="<f4").tobytes()),
    ]
    frame = kestrano.read(write(folder / "twice0001.vpc", builders.cache(count=2, channels=channels)))
    assert frame["density"].tolist() == [1.0, 2.0]
    assert [c["name"] for c in frame.header["channels"]] == ["density", "density"]


def test_empty_frames_give_empty_arrays(folder):
    frame = kestrano.read(write(folder / "none0001.bin", builders.particle_bin(count=0)))
    assert len(frame) == 0 and frame["positions"].shape == (0, 3)
    mesh = kestrano.read(write(folder / "none0001.lwo", builders.lwo(points=(), polygons=())))
    assert mesh["positions"].shape == (0, 3) and mesh["triangles"].shape == (0, 3)


def test_a_short_file_holds_only_the_records_it_has(folder):
    # The header promises 10 records; 3 are in the file. The arrays are the
    # kept records, not the stored count.
    path = write(folder / "cut0001.bin", builders.particle_bin(count=3, stored_count=10))
    frame = kestrano.read(path)
    assert frame.header["count"] == 10
    assert len(frame) == len(inspect(path)["records"]) == 3
    assert frame["positions"].shape == (3, 3)


def test_paths_may_be_bytes_and_path_like(folder):
    path = write(folder / "fluid0001.bin", builders.particle_bin(count=2))
    for given in (path, str(path), bytes(path)):
        assert len(kestrano.read(given)) == 2
