"""The README's worked example runs as written, on a sequence the C++ demo
writer made, and gives what it says."""
import re
import subprocess
from pathlib import Path

import numpy as np

import kestrano
from conftest import demo_writer

README = Path(__file__).resolve().parents[2] / "README.md"


def test_the_from_python_example_reads_a_sequence_and_writes_a_thinned_copy(tmp_path, capsys):
    section = README.read_text().split("## From Python", 1)[1].split("\n## ", 1)[0]
    example = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    shot = tmp_path / "shot12"
    subprocess.run([demo_writer("particles"), shot, "4", "100"], check=True, capture_output=True)
    example = example.replace('"/sim/shot12/fluid0001.bin"', repr(str(shot / "fluid0001.bin")))
    example = example.replace('"/sim/shot12/thin/"', repr(str(shot / "thin") + "/"))
    exec(compile(example, "README example", "exec"), {})

    lines = capsys.readouterr().out.splitlines()
    assert len(lines) == 4
    for k, line in enumerate(lines, start=1):
        frame = kestrano.read(shot / f"fluid{k:04d}.bin")
        speed = np.linalg.norm(frame["velocities"], axis=1).mean()
        assert line == f"{k}: {len(frame)} particles, mean speed {speed:.3f}"
        thin = kestrano.read(shot / "thin" / f"fluid{k:04d}.bin")
        np.testing.assert_array_equal(thin["ids"], frame["ids"][frame["ids"] % 2 == 0])
        np.testing.assert_array_equal(thin["positions"], frame["positions"][frame["ids"] % 2 == 0])
