"""kestrano.check gives the report of kestrano-host check --json as a dict
equal to the parsed JSON; kestrano.sequence the run the importers play."""
import json
import os
import shutil
import subprocess

import pytest

import builders
import kestrano
from conftest import demo_writer, run_host, write


def host_check(path, lod=100):
    status, out, err = run_host("check", path, "--json", "--lod", lod)
    assert status in (0, 1), err
    return status, json.loads(out)


@pytest.fixture(scope="module")
def demo(tmp_path_factory):
    folder = tmp_path_factory.mktemp("demo")
    subprocess.run([demo_writer("particles"), folder, "12", "200"], check=True, capture_output=True)
    subprocess.run([demo_writer("mesh"), folder, "6"], check=True, capture_output=True)
    return folder


def gap_and_damage(folder):
    (folder / "fluid0005.bin").unlink()
    (folder / "fluid0006.bin").unlink()
    data = bytearray((folder / "fluid0008.bin").read_bytes())
    data[254:256] = (3).to_bytes(2, "little")  # an old version
    (folder / "fluid0008.bin").write_bytes(bytes(data))
    os.mkfifo(folder / "fluid0010.bin.tmp")  # not a frame name: not listed
    (folder / "fluid0011.bin").unlink()
    (folder / "fluid0011.bin").mkdir()  # a folder named like a frame: a frame that does not read


SCENES = [
    # label, prepare(folder), picked file, lod
    ("complete particles", None, "fluid0001.bin", 100),
    ("complete particles at half", None, "fluid0003.bin", 50),
    ("gaps and damaged frames", gap_and_damage, "fluid0001.bin", 100),
    ("picked beyond a gap", gap_and_damage, "fluid0009.bin", 100),
    ("mesh sequence", None, "sphere0002.bin", 100),
    ("no frame digits", lambda f: shutil.copy(f / "fluid0001.bin", f / "still.bin"), "still.bin", 100),
    ("proxy frames", lambda f: [write(f / f"p{k:03d}.pxy", builders.proxy(count=k)) for k in (1, 2, 4)],
     "p001.pxy", 100),
    ("cache frames, one damaged", lambda f: [write(f / f"c{k}.vpc", builders.cache(count=8)[: 60 if k == 2 else None])
                                             for k in (1, 2, 3)], "c1.vpc", 25),
]


@pytest.mark.parametrize("label,prepare,picked,lod", SCENES, ids=[s[0] for s in SCENES])
def test_check_equals_the_hosts_json(demo, tmp_path, label, prepare, picked, lod):
    folder = tmp_path / "shot"
    shutil.copytree(demo, folder)
    if prepare:
        prepare(folder)
    report = kestrano.check(folder / picked, lod=lod)
    status, printed = host_check(folder / picked, lod)
    assert report == printed
    assert report["summary"]["complete"] == (status == 0)


def test_gaps_and_damage_are_reported_frame_by_frame(demo, tmp_path):
    folder = tmp_path / "shot"
    shutil.copytree(demo, folder)
    gap_and_damage(folder)
    report = kestrano.check(folder / "fluid0001.bin")
    assert report["importerRange"] == {"first": 1, "last": 4}
    assert report["range"] == {"first": 1, "last": 12}
    assert report["missing"] == [{"first": 5, "last": 6}]
    damaged = {f["frame"]: f["reason"] for f in report["frames"] if f["status"] == "damaged"}
    assert damaged == {8: "unsupported version at byte 254 (version)", 11: "not a regular file"}
    assert report["frames"][0]["header"] == {"time": 0.041666668, "frame": 1}
    assert report["summary"] == {"frames": 12, "read": 8, "missing": 2, "damaged": 2, "complete": False}


def test_sequence_is_the_run_the_importer_plays(demo, tmp_path):
    folder = tmp_path / "shot"
    shutil.copytree(demo, folder)
    gap_and_damage(folder)
    s = kestrano.sequence(folder / "fluid0002.bin")
    assert (s["type"], s["folder"], s["name"], s["padding"]) == ("particle-bin", f"{folder}/", "fluid", 4)
    assert (s["first"], s["last"]) == (1, 4)
    assert s["paths"] == [f"{folder}/fluid{k:04d}.bin" for k in range(1, 5)]
    _, printed = host_check(folder / "fluid0002.bin")
    assert (s["first"], s["last"]) == (printed["importerRange"]["first"], printed["importerRange"]["last"])
    mesh = kestrano.sequence(folder / "sphere0003.bin")
    assert (mesh["type"], mesh["first"], mesh["last"]) == ("mesh-bin", 1, 6)


def test_a_name_without_frame_digits_is_a_one_frame_sequence(folder):
    path = write(folder / "still.pxy", builders.proxy(count=2))
    s = kestrano.sequence(path)
    assert s["padding"] == 0 and s["paths"] == [str(path)]


def test_a_file_of_no_frame_type_is_refused(folder):
    path = write(folder / "notes0001.txt", b"text")
    for call in (kestrano.sequence, kestrano.check):
        with pytest.raises(ValueError, match="not a frame file of a known type"):
            call(path)
    assert run_host("check", path, "--json")[0] == 1


def test_a_file_picked_without_a_folder_reports_as_the_host_does(demo, tmp_path, monkeypatch):
    shutil.copytree(demo, tmp_path / "shot")
    monkeypatch.chdir(tmp_path / "shot")
    report = kestrano.check("fluid0003.bin")
    assert report == host_check("fluid0003.bin")[1]
    assert report["folder"] == "" and report["range"] == {"first": 1, "last": 12}
    assert kestrano.sequence("fluid0003.bin")["paths"][0] == "fluid0001.bin"
