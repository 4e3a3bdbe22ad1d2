"""SD animation files from Python: objects and the camera with their frames
as numpy arrays, as kestrano-host inspect (the C++ reader) prints them."""
import numpy as np
import pytest

import builders
import kestrano
from conftest import inspect, run_host, write


def f32(values):
    return np.asarray(values, dtype=np.float32)


def assert_as_printed(animation, printed, rows):
    """`animation` read in Python against inspect's JSON, frame rows `rows`."""
    h = animation["header"]
    for key, value in printed["header"].items():
        assert (np.float32(h[key]) == np.float32(value)) if isinstance(value, float) else h[key] == value, key
    assert len(animation["objects"]) == len(printed["objects"])
    for i, (o, p) in enumerate(zip(animation["objects"], printed["objects"])):
        assert (o["name"], o["mode"], o["texture"], o["vertexCount"], o["faceCount"]) == \
            (p["name"], p["mode"], p["texture"], p["vertexCount"], p["faceCount"])
        np.testing.assert_array_equal(o["vertices"], f32(p["vertices"]).reshape(-1, 3))
        assert o["faces"].tolist() == [q["corners"] for q in p["faces"]]
        np.testing.assert_array_equal(o["uvw"], f32([q["uvw"] for q in p["faces"]]).reshape(-1, 3, 3))
        for row, frame in zip(rows, printed["frames"]):
            record = frame["objects"][i]
            assert o["frameNames"][row] == record["name"]
            np.testing.assert_array_equal(o["matrices"][row].ravel(), f32(record["matrix"]))
            for key, printed_key in (("origins", "origin"), ("rotations", "rotation"), ("scales", "scale"),
                                     ("pivots", "pivot")):
                np.testing.assert_array_equal(o[key][row], f32(record[printed_key]))
            if record["points"] is None:
                assert o["points"] is None
            else:
                np.testing.assert_array_equal(o["points"][row], f32(record["points"]).reshape(-1, 3))
    assert animation["frames"].tolist() == [f["frame"] for f in printed["frames"]]
    if printed["camera"] is None:
        assert animation["cameras"] == []
        return
    camera = animation["cameras"][0]
    assert np.float32(camera["fovVertical"]) == np.float32(printed["camera"]["fovVertical"])
    for row, frame in zip(rows, printed["frames"]):
        c = frame["camera"]
        np.testing.assert_array_equal(camera["matrices"][row].ravel(), f32(c["matrix"]))
        for key, printed_key in (("eyes", "eye"), ("targets", "target"), ("ups", "up")):
            np.testing.assert_array_equal(camera[key][row], f32(c[printed_key]))
        assert np.float32(camera["banks"][row]) == np.float32(c["bank"])


@pytest.mark.parametrize("layout", [1, 0])
@pytest.mark.parametrize("camera", [True, False])
def test_an_sd_file_reads_as_the_cpp_reader_prints_it(folder, layout, camera):
    path = write(folder / "shot.sd", builders.sd(frames=(5, 8), camera=camera, layout=layout))
    animation = kestrano.read_sd(path)
    assert animation["frames"].tolist() == [5, 6, 7, 8]
    box, cloth = animation["objects"]
    assert box["matrices"].shape == (4, 4, 3) and box["points"] is None
    assert cloth["points"].shape == (4, 4, 3) and cloth["vertices"].shape == (4, 3)
    assert_as_printed(animation, inspect(path), range(4))


def test_one_frame_reads_alone_as_its_row_of_the_whole(folder):
    path = write(folder / "shot.sd", builders.sd(frames=(1, 6)))
    whole = kestrano.read_sd(path)
    one = kestrano.read_sd(path, frame=4)
    assert one["frames"].tolist() == [4]
    for o, w in zip(one["objects"], whole["objects"]):
        for key in ("matrices", "origins", "rotations", "scales", "pivots"):
            np.testing.assert_array_equal(o[key][0], w[key][3])
    np.testing.assert_array_equal(one["objects"][1]["points"][0], whole["objects"][1]["points"][3])
    np.testing.assert_array_equal(one["cameras"][0]["eyes"][0], whole["cameras"][0]["eyes"][3])
    assert_as_printed(one, inspect(path, "--frame", 4), [0])


@pytest.mark.parametrize("frame", [0, 7, -1])
def test_a_frame_the_file_does_not_hold_raises_index_error(folder, frame):
    path = write(folder / "shot.sd", builders.sd(frames=(1, 6)))
    with pytest.raises(IndexError, match=f"holds no frame {frame} "):
        kestrano.read_sd(path, frame=frame)


def test_a_file_shorter_than_its_header_promises_is_damaged(folder):
    # The last frame record is cut: the whole read says so, rather than give
    # the frames before it as if that were all; the frames there still read.
    path = write(folder / "cut.sd", builders.sd(frames=(1, 3), cut=10))
    with pytest.raises(kestrano.FormatError) as raised:
        kestrano.read_sd(path)
    assert raised.value.status == "cut short" and raised.value.offset == path.stat().st_size
    assert run_host("inspect", path)[0] == 1
    assert kestrano.read_sd(path, frame=2)["frames"].tolist() == [2]
    with pytest.raises(IndexError):
        kestrano.read_sd(path, frame=3)


def test_a_damaged_object_table_raises_the_readers_reason(folder):
    data = bytearray(builders.sd())
    data[83 + 13:83 + 17] = (0x7FFFFFF0).to_bytes(4, "little")  # the first object's name length
    path = write(folder / "bad.sd", bytes(data))
    with pytest.raises(kestrano.FormatError) as raised:
        kestrano.read_sd(path)
    status, _, err = run_host("inspect", path)
    assert status == 1 and err.strip().endswith(raised.value.reason)
    assert raised.value.field and raised.value.path == str(path)


def test_rest_geometry_beyond_the_file_is_refused_before_anything_is_taken_for_it(folder):
    # The last object claims two billion vertices and the file ends: the
    # reader refuses the count before any array of that size is made.
    data = bytearray(builders.sd(objects=(("box", 0, 3),), camera=False, frames=(1, 0)))
    at = 83 + 1 + 12 + 4 + 3 + 4 + 7  # after mode, colour, name and texture
    data[at:at + 4] = (0x7FFFFFFF).to_bytes(4, "little")
    path = write(folder / "huge.sd", bytes(data))
    with pytest.raises(kestrano.FormatError) as raised:
        kestrano.read_sd(path)
    assert raised.value.status == "impossible count" and raised.value.field == "vertex and face counts"
    assert run_host("inspect", path)[2].strip().endswith(raised.value.reason)
