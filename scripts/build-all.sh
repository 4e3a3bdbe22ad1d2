#!/usr/bin/env bash
# Builds every deliverable and runs its tests, then prints one summary line per
# deliverable. Installs what is missing first.
#
# Usage: scripts/build-all.sh [-j JOBS] [TREE]...
#   TREE: linux64 (kestrano64.so), linux32 (kestrano32.so), win64 (kestrano64.dll),
#         win32 (kestrano32.dll); default: all four. Each builds in build/TREE.
# The Windows trees run their tests under wine, each in its own prefix
# (build/TREE/wine-prefix). Exit status: 0 only when every tree built and passed.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
trees=()
while [ $# -gt 0 ]; do
    case "$1" in
    -j) jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    *) trees+=("$1"); shift ;;
    esac
done
[ ${#trees[@]} -eq 0 ] && trees=(linux64 linux32 win64 win32)

sets=(native)
for tree in "${trees[@]}"; do
    case "$tree" in
    linux64) ;;
    linux32 | win64 | win32) sets=(native cross) ;;
    *) echo "unknown tree: $tree (linux64, linux32, win64 or win32)" >&2; exit 2 ;;
    esac
done
scripts/install-deps.sh "${sets[@]}"

# A wineserver left behind would keep CI's job waiting on its open pipes.
stop_wine() {
    local tree
    for tree in win64 win32; do
        if [ -d "build/$tree/wine-prefix" ]; then
            WINEPREFIX="$PWD/build/$tree/wine-prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
        fi
    done
}
trap stop_wine EXIT

toolchain_of() {
    case "$1" in
    linux64) echo "" ;;
    linux32) echo cmake/linux-x86.cmake ;;
    win64) echo cmake/windows-x64.cmake ;;
    win32) echo cmake/windows-x86.cmake ;;
    esac
}

module_of() {
    case "$1" in
    linux64) echo kestrano64.so ;;
    linux32) echo kestrano32.so ;;
    win64) echo kestrano64.dll ;;
    win32) echo kestrano32.dll ;;
    esac
}

# Test cases as "total failed skipped". A native tree registers each case as a
# CTest test, so CTest's own log counts them; a Windows tree registers one test
# per binary (one wine start each), so GoogleTest's XML reports count them there.
count_from_ctest() {
    local log=$1 total failed skipped
    total=$(sed -n 's/.* tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
    failed=$(sed -n 's/.*, \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -1)
    skipped=$(grep -c '(Skipped)' "$log" || true)
    echo "${total:-0} ${failed:-0} $skipped"
}

count_from_xml() {
    local dir=$1 total=0 failed=0 skipped=0 file
    for file in "$dir"/*.xml; do
        [ -f "$file" ] || continue
        total=$((total + $(sed -n 's/^<testsuites tests="\([0-9]*\)".*/\1/p' "$file")))
        failed=$((failed + $(sed -n 's/^<testsuites .* failures="\([0-9]*\)".*/\1/p' "$file")))
        skipped=$((skipped + $(grep -c 'result="skipped"' "$file" || true)))
    done
    echo "$total $failed $skipped"
}

summary=()
status=0
for tree in "${trees[@]}"; do
    dir=build/$tree
    toolchain=$(toolchain_of "$tree")
    echo "=== $tree: configure and build ==="
    start=$(date +%s)
    configure=(cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRANO_WERROR=ON)
    [ -n "$toolchain" ] && configure+=(--toolchain "$toolchain")
    if ! "${configure[@]}" || ! cmake --build "$dir" -j "$jobs"; then
        summary+=("$tree: BUILD FAILED")
        status=1
        continue
    fi
    built=$(date +%s)

    echo "=== $tree: tests ==="
    results=$dir/test-results
    rm -rf "$results"
    mkdir -p "$results"
    tested=ok
    case "$tree" in
    win64 | win32)
        # The programs see the file system through wine's drive Z:, which is "/".
        windows_results="Z:$(echo "$PWD/$results/" | tr / '\\')"
        GTEST_OUTPUT="xml:$windows_results" ctest --test-dir "$dir" --output-on-failure -j "$jobs" \
            | tee "$results/ctest.log" || tested=failed
        stop_wine
        read -r total failed skipped < <(count_from_xml "$results")
        ;;
    *)
        ctest --test-dir "$dir" --output-on-failure -j "$jobs" | tee "$results/ctest.log" || tested=failed
        read -r total failed skipped < <(count_from_ctest "$results/ctest.log")
        ;;
    esac
    done_at=$(date +%s)

    module=$(module_of "$tree")
    size=$(stat -c %s "$dir/$module" 2>/dev/null || echo "?")
    line=$(printf '%-7s %-15s %9s bytes  %4d cases: %4d passed, %d failed, %d skipped  build %ds, tests %ds' \
        "$tree" "$module" "$size" "$total" "$((total - failed - skipped))" "$failed" "$skipped" \
        "$((built - start))" "$((done_at - built))")
    [ "$tested" = ok ] || { line="$line  TESTS FAILED"; status=1; }
    summary+=("$line")
done

echo
echo "=== deliverables ==="
printf '%s\n' "${summary[@]}"
exit $status
