"""Every JSON output of kestrano-host against the schema docs/schemas gives
it: inspect for each file kind, check --json, and the script verbs panel-json,
rendered, geometry, keys and transform. A schema that lets a dropped key or a
wrong type through shows nothing, so each is also shown to refuse such an output."""
import copy
import json
import os
import shutil
import subprocess
import struct
from pathlib import Path

import jsonschema
import pytest

import builders
from conftest import demo_writer, run_host, write

SCHEMAS = Path(__file__).resolve().parents[2] / "docs" / "schemas"


def validator(name):
    schema = json.loads((SCHEMAS / f"{name}.schema.json").read_text())
    jsonschema.Draft202012Validator.check_schema(schema)
    return jsonschema.Draft202012Validator(schema)


def assert_refused(check, document, spoil):
    spoiled = copy.deepcopy(document)
    spoil(spoiled)
    with pytest.raises(jsonschema.ValidationError):
        check.validate(spoiled)


def nan_bin():
    data = bytearray(builders.particle_bin(count=2))
    data[280:284] = struct.pack("<f", float("nan"))  # the radius
    return bytes(data)


FILES = [
    # label, file name, bytes, its type
    ("particle .bin", "fluid0001.bin", builders.particle_bin(), "particle-bin"),
    ("particle .bin, version 9 ids", "old0001.bin", builders.particle_bin(version=9), "particle-bin"),
    ("particle .bin holding a NaN, shown as null", "nan0001.bin", nan_bin(), "particle-bin"),
    ("proxy", "p001.pxy", builders.proxy(), "particle-proxy"),
    ("cache", "c1.vpc", builders.cache(), "particle-cache"),
    ("mesh .bin", "m0001.bin", builders.mesh_bin(), "mesh-bin"),
    ("mesh .bin without texture or velocity", "plain0001.bin", builders.mesh_bin(fluids=None, velocities=False),
     "mesh-bin"),
    (".md", "m1.md", builders.md(), "mesh-md"),
    ("object file", "box.lwo", builders.lwo(), "mesh-lwo"),
    ("surface file", "skin.srf", builders.srf(), "surface-file"),
    ("SD, version 6", "scene.sd", builders.sd(), "sd"),
    ("SD without a camera", "nocam.sd", builders.sd(camera=False), "sd"),
]


@pytest.mark.parametrize("label,name,data,kind", FILES, ids=[f[0] for f in FILES])
def test_inspect_follows_its_schema(folder, label, name, data, kind):
    check = validator("file-dump")
    path = write(folder / name, data)
    for records in ("0", "2", "all"):
        status, out, err = run_host("inspect", path, "--records", records)
        assert status == 0, err
        document = json.loads(out)
        assert document["schema"] == "kestrano.inspect/1"
        assert document["type"] == kind
        if name.startswith("nan"):
            assert document["header"]["radius"] is None
        check.validate(document)
    assert_refused(check, document, lambda d: d.update(type="particle-binary"))
    assert_refused(check, document, lambda d: d.pop("schema"))
    assert_refused(check, document, lambda d: d.update(schema="kestrano.inspect/2"))
    first_list = next(key for key in ("records", "vertices", "surfaces", "objects") if key in document)
    assert_refused(check, document, lambda d: d.pop(first_list))


@pytest.fixture(scope="module")
def demo(tmp_path_factory):
    folder = tmp_path_factory.mktemp("demo")
    subprocess.run([demo_writer("particles"), folder, "6", "50"], check=True, capture_output=True)
    subprocess.run([demo_writer("mesh"), folder / "mesh", "4"], check=True, capture_output=True)
    return folder


def test_check_follows_its_schema(demo, tmp_path):
    check = validator("check")
    folder = tmp_path / "shot"
    shutil.copytree(demo, folder)
    complete = run_host("check", folder / "fluid0001.bin", "--json")
    (folder / "fluid0003.bin").unlink()
    data = bytearray((folder / "fluid0005.bin").read_bytes())
    data[254:256] = (3).to_bytes(2, "little")
    (folder / "fluid0005.bin").write_bytes(bytes(data))
    broken = run_host("check", folder / "fluid0001.bin", "--json")
    mesh = run_host("check", folder / "mesh" / "sphere0001.bin", "--json", "--lod", "50")
    for (status, out, err), want in ((complete, 0), (broken, 1), (mesh, 0)):
        assert status == want, err
        document = json.loads(out)
        assert document["schema"] == "kestrano.check/1"
        check.validate(document)
    report = json.loads(broken[1])
    assert [f["status"] for f in report["frames"]].count("damaged") == 1
    assert_refused(check, report, lambda d: next(f for f in d["frames"] if f["status"] == "damaged").pop("reason"))
    assert_refused(check, report, lambda d: d["summary"].update(complete="no"))
    assert_refused(check, report, lambda d: d.update(levelOfDetail=150))


def run_script(tmp_path, lines):
    module = os.environ.get("KESTRANO_MODULE")
    if not module:
        pytest.skip("KESTRANO_MODULE names no module (run through ctest)")
    script = tmp_path / "schemas.khs"
    script.write_text("\n".join([f"module {module}", *lines]) + "\n")
    status, out, err = run_host("run", script)
    assert status == 0, err
    return [json.loads(line) for line in out.splitlines() if line.startswith("{\"schema\"")]


def test_panel_json_and_rendered_follow_their_schemas(demo, tmp_path):
    documents = run_script(tmp_path, [
        "command ApplyServer MasterHandler RERevezuv",
        "command EditServer MasterHandler 1",
        "panel-json",
        "set File path = " + str(demo / "fluid0001.bin"),
        "press Add",
        "close-panel Voluxa Particle Import",
        "command EditServer MasterHandler 1",
        "panel-json",
        "tab Mesh Import",
        "set File Path = " + str(demo / "mesh" / "sphere0001.bin"),
        "press Add",
        "close-panel",
        "command EditServer MasterHandler 1",
        "tab Mesh Import",
        "panel-json",
        "render 1 2 2",
        "rendered",
    ])
    panels = [d for d in documents if d["schema"] == "kestrano.panel/1"]
    rendered = [d for d in documents if d["schema"] == "kestrano.rendered/1"]
    assert len(panels) == 3 and len(rendered) >= 4
    assert any("rows" in c for c in panels[-1]["controls"])
    panel, render = validator("panel"), validator("rendered")
    for document in panels:
        panel.validate(document)
    for document in rendered:
        render.validate(document)
    assert_refused(panel, panels[-1], lambda d: d["controls"][0].pop("drawn"))
    assert_refused(panel, panels[-1], lambda d: d.update(width="450"))
    assert_refused(render, rendered[0], lambda d: d["points"].append([1, 2]))
    assert_refused(render, rendered[0], lambda d: d.pop("time"))


def test_geometry_keys_and_transform_follow_their_schemas(tmp_path):
    documents = run_script(tmp_path, [
        "add-object box",
        "points box 1 0 0 0 0 1",
        "select box",
        "command Position 10 0 0",
        "command CreateKey 0",
        "command Position 0 5 0",
        "command CreateKey 1",
        "goto 5",
        "keys box",
        "transform box",
        "geometry box",
    ])
    by_schema = {}
    for document in documents:
        by_schema.setdefault(document["schema"], []).append(document)
    assert set(by_schema) >= {"kestrano.keys/1", "kestrano.transform/1", "kestrano.geometry/1"}
    for name in ("keys", "transform", "geometry"):
        check = validator(name)
        for document in by_schema[f"kestrano.{name}/1"]:
            check.validate(document)
    keys = by_schema["kestrano.keys/1"][0]
    transform = by_schema["kestrano.transform/1"][0]
    geometry = by_schema["kestrano.geometry/1"][0]
    assert keys["channels"]["Position.X"] == [[0, 10], [1, 0]]
    assert len(geometry["points"]) == 2
    assert_refused(validator("keys"), keys, lambda d: d["channels"]["Position.X"].append([1, 2, 3]))
    assert_refused(validator("transform"), transform, lambda d: d["world"].pop())
    assert_refused(validator("transform"), transform, lambda d: d.pop("frame"))
    assert_refused(validator("geometry"), geometry, lambda d: d["polygons"].append([-1]))
    assert_refused(validator("geometry"), geometry, lambda d: d.update(name=7))
