"""Writing frames from numpy arrays through the format library's writers:
byte for byte what the C++ writers write, read back by the C++ readers as
given, and refused where the file could not give back what was written."""
import subprocess

import numpy as np
import pytest

import builders
import kestrano
from conftest import demo_writer, inspect, write
from test_read import compare_with_records


@pytest.fixture(scope="module")
def demo_frames(tmp_path_factory):
    """Frames written by the C++ writers of the demo: particles (version 12, every
    field set) and a mesh with weights, texture coordinates and velocities."""
    folder = tmp_path_factory.mktemp("demo")
    subprocess.run([demo_writer("particles"), folder, "3", "300"], check=True, capture_output=True)
    subprocess.run([demo_writer("mesh"), folder, "2"], check=True, capture_output=True)
    return folder


@pytest.mark.parametrize("name,writer", [
    ("fluid0002.bin", kestrano.write_particle_bin),
    ("sphere0002.bin", kestrano.write_mesh_bin),
])
def test_a_frame_read_and_written_again_has_the_cpp_writers_bytes(demo_frames, folder, name, writer):
    original = demo_frames / name
    frame = kestrano.read(original)
    copy = folder / name
    writer(copy, frame.header, frame)
    assert copy.read_bytes() == original.read_bytes()
    assert sorted(p.name for p in folder.iterdir()) == [name]  # the temporary file took the name


def particle_arrays(n, rng):
    return {
        "positions": rng.standard_normal((n, 3)),  # float64: written as float32
        "velocities": rng.standard_normal((n, 3)).astype(np.float32),
        "densities": rng.uniform(900, 1100, n).astype(np.float32),
        "neighbors": rng.integers(0, 40, n),
        "info": rng.integers(0, 65535, n).astype(np.uint16),
        "ids": np.arange(n, dtype=np.int64) * 3_000_000_007,
    }


def test_particles_written_from_numpy_read_back_in_the_cpp_reader(folder):
    rng = np.random.default_rng(7)
    arrays = particle_arrays(257, rng)
    header = {"fluidName": "water", "time": 1.5, "frame": 36, "fps": 24, "scale": 2.0,
              "emitterScale": (1.0, 2.0, 3.0)}
    path = folder / "out0036.bin"
    kestrano.write_particle_bin(path, header, arrays)
    printed = inspect(path)
    assert printed["header"]["fluidName"] == "water" and printed["header"]["version"] == 12
    assert printed["header"]["count"] == printed["kept"] == 257
    assert printed["header"]["emitterScale"] == [1.0, 2.0, 3.0]
    frame = kestrano.read(path)
    compare_with_records(frame, printed)
    for name, values in arrays.items():
        np.testing.assert_array_equal(frame[name], np.asarray(values).astype(frame[name].dtype))
    # Arrays not given are zeros.
    assert not frame["forces"].any() and not frame["temperatures"].any()


def test_a_mesh_written_from_numpy_reads_back_in_the_cpp_reader(folder):
    rng = np.random.default_rng(3)
    positions = rng.standard_normal((30, 3)).astype(np.float32)
    triangles = np.array([(0, i, i + 1) for i in range(1, 29)])
    first = rng.uniform(0, 1, 30).astype(np.float32)
    weights = np.stack([first, np.float32(1) - first], axis=1)
    arrays = {"positions": positions, "triangles": triangles, "weights": weights,
              "textures": rng.uniform(0, 1, (30, 3)).astype(np.float32),
              "velocities": rng.standard_normal((30, 3)).astype(np.float32)}
    path = folder / "mesh0001.bin"
    kestrano.write_mesh_bin(path, {}, arrays)
    printed = inspect(path)
    assert printed["header"]["fluidCount"] == 2 and printed["hasTexture"] and printed["hasVelocity"]
    frame = kestrano.read(path)
    compare_with_records(frame, printed)
    for name, values in arrays.items():
        np.testing.assert_array_equal(frame[name], values)


def test_a_mesh_without_sections_writes_none(folder):
    path = folder / "bare0001.bin"
    kestrano.write_mesh_bin(path, {}, {"positions": np.zeros((3, 3)), "triangles": [(0, 1, 2)]})
    frame = kestrano.read(path)
    assert sorted(frame.keys()) == ["positions", "triangles"]
    assert path.read_bytes() == builders.mesh_bin(vertices=0, faces=(), fluids=None, velocities=False)[:12] + \
        path.read_bytes()[12:]  # the header words the reader checks are the format's own
    assert frame.header["textureMarker"] == 0 and frame.header["velocityMarker"] == 0


def test_a_thinned_copy_keeps_the_chosen_particles(folder):
    source = write(folder / "fluid0001.bin", builders.particle_bin(count=50))
    frame = kestrano.read(source)
    keep = frame["ids"] % 2 == 0
    kestrano.write_particle_bin(folder / "thin0001.bin", frame.header,
                                {name: array[keep] for name, array in frame.arrays.items()})
    thin = kestrano.read(folder / "thin0001.bin")
    assert len(thin) == 25 and thin.header["count"] == 25
    for name, array in frame.arrays.items():
        np.testing.assert_array_equal(thin[name], array[keep])


def ids(values):
    return {"positions": np.zeros((len(values), 3)), "ids": np.array(values)}


REFUSED = [
    # label, writer, header, arrays, exception
    ("ids beyond 4 bytes at version 9", kestrano.write_particle_bin, {"version": 9}, ids([1, 2**31]), ValueError),
    ("negative ids beyond 4 bytes at version 11", kestrano.write_particle_bin, {"version": 11}, ids([-2**31 - 1]),
     ValueError),
    ("neighbours beyond 4 bytes", kestrano.write_particle_bin, {},
     {"positions": np.zeros((1, 3)), "neighbors": [2**33]}, ValueError),
    ("info below 0", kestrano.write_particle_bin, {}, {"positions": np.zeros((1, 3)), "info": [-1]}, ValueError),
    ("ids as floats", kestrano.write_particle_bin, {}, ids([1.5]), TypeError),
    ("uint64 ids beyond int64", kestrano.write_particle_bin, {}, ids(np.array([2**63], dtype=np.uint64)),
     TypeError),
    ("arrays of two lengths", kestrano.write_particle_bin, {},
     {"positions": np.zeros((3, 3)), "velocities": np.zeros((2, 3))}, ValueError),
    ("positions of two columns", kestrano.write_particle_bin, {}, {"positions": np.zeros((3, 2))}, ValueError),
    ("an unknown array", kestrano.write_particle_bin, {}, {"position": np.zeros((3, 3))}, KeyError),
    ("an unknown header field", kestrano.write_particle_bin, {"fluid": "x"}, ids([1]), KeyError),
    ("a fluid name of 250 bytes", kestrano.write_particle_bin, {"fluidName": "x" * 250}, ids([1]), ValueError),
    ("version 8", kestrano.write_particle_bin, {"version": 8}, ids([1]), ValueError),
    ("another identifier", kestrano.write_particle_bin, {"identifier": 1}, ids([1]), ValueError),
    ("a corner outside the vertices", kestrano.write_mesh_bin, {},
     {"positions": np.zeros((3, 3)), "triangles": [(0, 1, 3)]}, ValueError),
    ("a negative corner", kestrano.write_mesh_bin, {},
     {"positions": np.zeros((3, 3)), "triangles": [(0, -1, 2)]}, ValueError),
    ("weights not adding up to one", kestrano.write_mesh_bin, {},
     {"positions": np.zeros((2, 3)), "triangles": np.zeros((0, 3), int), "weights": [(0.5, 0.6), (0.5, 0.5)]},
     ValueError),
    ("no positions", kestrano.write_mesh_bin, {}, {"triangles": [(0, 1, 2)]}, KeyError),
    ("velocities of another length", kestrano.write_mesh_bin, {},
     {"positions": np.zeros((3, 3)), "velocities": np.zeros((2, 3))}, ValueError),
    ("an unknown mesh array", kestrano.write_mesh_bin, {}, {"positions": np.zeros((3, 3)), "normals": []},
     KeyError),
]


@pytest.mark.parametrize("label,writer,header,arrays,exception", REFUSED, ids=[r[0] for r in REFUSED])
def test_what_would_not_read_back_as_given_is_refused_and_the_file_kept(folder, label, writer, header, arrays,
                                                                       exception):
    path = write(folder / "kept0001.bin", b"earlier frame")
    with pytest.raises(exception):
        writer(path, header, arrays)
    assert path.read_bytes() == b"earlier frame"
    assert [p.name for p in folder.iterdir()] == ["kept0001.bin"]


def test_ids_of_8_bytes_fit_from_version_12(folder):
    path = folder / "long0001.bin"
    kestrano.write_particle_bin(path, {}, ids([2**40, -2**40]))
    assert inspect(path)["records"][0]["id"] == 2**40
    assert kestrano.read(path)["ids"].tolist() == [2**40, -2**40]


def test_a_write_into_a_missing_folder_raises_file_not_found(folder):
    with pytest.raises(FileNotFoundError):
        kestrano.write_particle_bin(folder / "missing" / "a0001.bin", {}, ids([1]))
    assert list(folder.iterdir()) == []


def test_a_write_that_cannot_take_the_name_leaves_what_was_there(folder):
    # A folder holds the frame's name: the rename fails, and neither the folder
    # nor a temporary file is left changed behind.
    (folder / "a0001.bin").mkdir()
    (folder / "a0001.bin" / "inside").write_bytes(b"x")
    with pytest.raises(OSError):
        kestrano.write_mesh_bin(folder / "a0001.bin", {}, {"positions": np.zeros((3, 3))})
    assert sorted(p.name for p in folder.iterdir()) == ["a0001.bin"]
    assert (folder / "a0001.bin" / "inside").read_bytes() == b"x"


def test_a_fluid_name_that_is_not_utf8_is_written_back_byte_for_byte(folder):
    source = write(folder / "name0001.bin", builders.particle_bin(count=2, name=b"caf\xe9 \xff"))
    frame = kestrano.read(source)
    assert frame.header["fluidName"].encode("utf-8", "surrogateescape") == b"caf\xe9 \xff"
    kestrano.write_particle_bin(folder / "copy0001.bin", frame.header, frame)
    assert (folder / "copy0001.bin").read_bytes()[:256] == source.read_bytes()[:256]
