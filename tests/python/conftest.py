import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).parent))

HOST = os.environ.get("KESTRANO_HOST")


def run_host(*args):
    """kestrano-host with `args`: exit status, standard output, error output."""
    if not HOST:
        pytest.skip("KESTRANO_HOST names no kestrano-host (run through ctest)")
    done = subprocess.run([HOST, *map(str, args)], capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout, done.stderr


def inspect(path, *args):
    """`kestrano-host inspect PATH --records all ARGS` as parsed JSON."""
    status, out, err = run_host("inspect", path, "--records", "all", *args)
    assert status == 0, err
    return json.loads(out)


@pytest.fixture
def folder(tmp_path):
    return tmp_path


def write(path, data):
    path = Path(path)
    path.write_bytes(data)
    return path


def demo_writer(kind):
    name = {"particles": "KESTRANO_DEMO_WRITER", "mesh": "KESTRANO_DEMO_MESH_WRITER"}[kind]
    program = os.environ.get(name)
    if not program:
        pytest.skip(f"{name} names no demo writer (run through ctest)")
    return program
