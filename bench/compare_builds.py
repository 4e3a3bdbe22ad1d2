#!/usr/bin/env python3
"""Runs the same benchmarks of two builds interleaved, in one run, and prints
the medians side by side with their range (median [min-max] over the rounds)
and the after/before ratio; where the after build reports limit_ms, also
each side's reader time over that limit, round by round.

Usage: bench/compare_builds.py BEFORE_DIR AFTER_DIR [--repetitions N] [--filter REGEX] [--min-time S]
                               [--counters NAME,...] [--each-case] [BENCH...]
BEFORE_DIR and AFTER_DIR hold kestrano_bench_* programs (a build's bench/ folder
or a copy of it). Interleaving shares the machine's noise between both sides.
--counters also compares the named user counters (such as the readers' x_limit
and x_fresh ratios) where a case reports them. --each-case runs every case in a
process of its own: a case that allocates large frames otherwise inherits the
heap the cases before it left, which can move its time by a third either way."""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys


def run(program, bench_filter, min_time, counters):
    args = [program, "--benchmark_format=json"]
    if min_time:
        args.append("--benchmark_min_time=" + min_time)
    if bench_filter:
        args.append("--benchmark_filter=" + bench_filter)
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type", "iteration") == "iteration":
            unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
            times[b["name"]] = b["real_time"] * unit
            for c in counters:
                if c in b:
                    times[b["name"] + " [" + c + "]"] = float(b[c])
    return times


def case_names(program, bench_filter):
    args = [program, "--benchmark_list_tests=true"]
    if bench_filter:
        args.append("--benchmark_filter=" + bench_filter)
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    return [line.strip() for line in out.splitlines() if line.strip()]


def only(case):
    # The filter is a regular expression: its own characters in a name stand for themselves.
    case = case.removesuffix("/manual_time")
    return "^" + re.sub(r"([.^$*+?()\[\]{}|\\])", r"\\\1", case) + "(/manual_time)?$"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("before")
    p.add_argument("after")
    p.add_argument("benches", nargs="*")
    p.add_argument("--repetitions", type=int, default=5)
    p.add_argument("--filter", default="")
    p.add_argument("--min-time", default="", help="seconds per case, as Google Benchmark takes it")
    p.add_argument("--counters", default="", help="user counters to compare as well, comma-separated")
    p.add_argument("--each-case", action="store_true", help="one process per case and build")
    a = p.parse_intermixed_args()
    names = a.benches or sorted(n for n in os.listdir(a.after) if n.startswith("kestrano_bench_"))
    samples = {}  # (bench, case, side) -> [ms]
    for _ in range(a.repetitions):
        for name in names:
            counters = [c for c in a.counters.split(",") if c]
            filters = [a.filter]
            if a.each_case and os.path.exists(os.path.join(a.after, name)):
                filters = [only(case) for case in case_names(os.path.join(a.after, name), a.filter)]
            for bench_filter in filters:
                for side, folder in (("before", a.before), ("after", a.after)):
                    program = os.path.join(folder, name)
                    if not os.path.exists(program):
                        continue
                    for case, ms in run(program, bench_filter, a.min_time, counters).items():
                        samples.setdefault((name, case, side), []).append(ms)
    def spread(values):
        return f"{statistics.median(values):9.3f} [{min(values):.3f}-{max(values):.3f}]"

    print(f"{'benchmark (counters in [] are plain values)':64} {'before: median [min-max]':>28} "
          f"{'after: median [min-max]':>28} {'after/before':>12}")
    def before_of(name, case):
        # A case timed by hand after is named ".../manual_time"; before it may not have been.
        return samples.get((name, case, "before")) or samples.get((name, case.replace("/manual_time", ""), "before"))

    for (name, case) in sorted({(n, c) for (n, c, side) in samples if side == "after"} |
                               {(n, c) for (n, c, side) in samples if side == "before" and
                                (n, c + "/manual_time", "after") not in samples}):
        b = before_of(name, case)
        f = samples.get((name, case, "after"))
        line = f"{name.removeprefix('kestrano_bench_') + ' ' + case:64} {spread(b) if b else '':>28}"
        if f:
            line += f" {spread(f):>28}"
            if b:
                line += f" {statistics.median(f) / statistics.median(b):12.3f}"
        print(line)
    # Each side's reader time over the after build's limit (limit_ms) of the
    # same round: the before build's own limit may be a kinder read.
    rounds_limit = [(n, c.removesuffix(" [limit_ms]")) for (n, c, side) in samples
                    if side == "after" and c.endswith(" [limit_ms]")]
    if rounds_limit:
        print(f"\n{'reader time over the after build limit_ms of the same round':64} {'before':>28} {'after':>28}")
    for name, case in sorted(rounds_limit):
        limits = samples[(name, case + " [limit_ms]", "after")]
        line = f"{name.removeprefix('kestrano_bench_') + ' ' + case:64}"
        for side in ("before", "after"):
            times = (before_of(name, case) if side == "before" else samples.get((name, case, side))) or []
            ratios = [t / l for t, l in zip(times, limits) if l > 0]
            line += f" {spread(ratios) if ratios else '':>28}"
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
