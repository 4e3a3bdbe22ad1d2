#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined-behaviour
# sanitizers) into build/fuzz and runs each one for SECONDS (default 30), all
# at once, one process each. Every run starts from a fresh copy of the seeds in
# fuzz/corpus/<target>/; working corpora, logs and crash artifacts stay under
# build/fuzz-runs/. Prints executions and findings per target; exits non-zero
# when any target finds something.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
case "$seconds" in '' | *[!0-9]*) echo "usage: $0 [SECONDS] [TARGET...]" >&2; exit 2 ;; esac

all_targets=(particle_bin particle_proxy particle_cache particle_cache_built sequence_path saved_block handler_blocks
    mesh_bin mesh_bin_round_trip md lwo_frame lwo_round_trip surface_file sd_file object_file)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

scripts/install-deps.sh native fuzz
jobs=$(nproc 2>/dev/null || echo 2)
tree=build/fuzz
# Warnings fail the plain g++ build; here only findings fail.
CC=clang-14 CXX=clang++-14 cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRANO_BUILD_FUZZ=ON \
    -DKESTRANO_BUILD_TESTS=OFF -DKESTRANO_BUILD_BENCH=OFF -DKESTRANO_WERROR=OFF >/dev/null
cmake --build "$tree" -j "$jobs" --target kestrano_fuzzers

runs=build/fuzz-runs
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
pids=()
for t in "${targets[@]}"; do
    [ -d "fuzz/corpus/$t" ] || { echo "unknown target: $t" >&2; exit 2; }
    work="$runs/$t"
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/artifacts"
    cp fuzz/corpus/"$t"/* "$work/corpus/"
    max_len=16384
    [ "$t" = sequence_path ] && max_len=4096
    "$tree/fuzz/kestrano_fuzz_$t" "$work/corpus" -max_total_time="$seconds" -max_len="$max_len" -timeout=20 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/" >"$work/log" 2>&1 &
    pids+=($!)
done

status=0
printf '%-22s %12s %9s  %s\n' target executions findings artifacts
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    work="$runs/$t"
    rc=0
    wait "${pids[$i]}" || rc=$?
    # A target that stopped on a crash leaves its input file behind.
    rm -f /dev/shm/kestrano-fuzz-"${pids[$i]}".* "${TMPDIR:-/tmp}"/kestrano-fuzz-"${pids[$i]}".*
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
    findings=$(find "$work/artifacts" -type f | wc -l)
    # A run that stopped on its own without leaving an input is a finding too.
    if [ "$rc" -ne 0 ] && [ "$findings" -eq 0 ]; then findings=1; fi
    printf '%-22s %12s %9s  %s\n' "$t" "${executions:-?}" "$findings" "$work/artifacts"
    if [ "$findings" -ne 0 ]; then
        status=1
        grep -m 20 -E "ERROR|SUMMARY|fuzz check failed|runtime error|Test unit written" "$work/log" | sed 's/^/    /' || true
        echo "    full log: $work/log"
    fi
done
exit "$status"
