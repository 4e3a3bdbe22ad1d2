#!/usr/bin/env python3
"""A 1,000,000-particle .bin frame read into numpy with kestrano.read, set
beside the C++ reader (the format table's read, kestrano_bench_read_frame)
reading the same file, in rounds taken in turn, so that both see the same
machine. Prints the medians and the Python/C++ ratio. Measures only.

Usage: PYTHONPATH=build/linux64/python /usr/bin/python3 bench/python_read_bench.py \
           build/linux64/bench/kestrano_bench_read_frame [--particles N] [--rounds R] [--repetitions K]"""
import argparse
import statistics
import subprocess
import tempfile
import time
from pathlib import Path

import numpy as np

import kestrano


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("timer", help="the kestrano_bench_read_frame program")
    parser.add_argument("--particles", type=int, default=1_000_000)
    parser.add_argument("--rounds", type=int, default=3, help="reads per side in a turn")
    parser.add_argument("--repetitions", type=int, default=7, help="turns of each side")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as folder:
        path = Path(folder) / "bench0001.bin"
        n = args.particles
        rng = np.random.default_rng(1)
        kestrano.write_particle_bin(path, {"fluidName": "bench", "fps": 30}, {
            "positions": rng.standard_normal((n, 3), dtype=np.float32),
            "velocities": rng.standard_normal((n, 3), dtype=np.float32),
            "densities": np.full(n, 1000, np.float32),
            "ids": np.arange(n, dtype=np.int64),
        })
        native, python = [], []
        for _ in range(args.repetitions):
            out = subprocess.run([args.timer, str(path), str(args.rounds)], check=True, capture_output=True,
                                 text=True).stdout
            native += [float(line.split()[0]) for line in out.splitlines()]
            for _ in range(args.rounds):
                start = time.perf_counter()
                frame = kestrano.read(path)
                positions = frame["positions"]
                python.append((time.perf_counter() - start) * 1000)
                assert positions.shape == (n, 3)
                del frame, positions
        c, p = statistics.median(native), statistics.median(python)
        print(f"{n} particles, {path.stat().st_size / 1e6:.1f} MB, {len(native)} reads each side")
        print(f"C++ reader           median {c:8.2f} ms  (min {min(native):.2f}, max {max(native):.2f})")
        print(f"kestrano.read+numpy  median {p:8.2f} ms  (min {min(python):.2f}, max {max(python):.2f})")
        print(f"ratio Python/C++     {p / c:.3f}")


if __name__ == "__main__":
    main()
