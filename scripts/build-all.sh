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

# Each Windows tree's tests run with one wine server kept for its prefix, stopped
# on every way out, a failed or interrupted run too: a server left behind would
# keep CI's job waiting on its open pipes.
kept_servers=()
ctest_pid_file=
stop_wine() {
    local server bits prefix
    for server in "${kept_servers[@]}"; do
        read -r bits prefix <<<"$server"
        scripts/wine-server.sh stop "$bits" "$prefix" || true
    done
    kept_servers=()
}
# The tests are stopped first: a wine start after the kept server is gone would
# start a server of its own and the run would go on.
stop_tests() {
    [ -z "$ctest_pid_file" ] || [ ! -f "$ctest_pid_file" ] || kill -TERM "$(cat "$ctest_pid_file")" 2>/dev/null || true
}
trap 'stop_tests; stop_wine' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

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

bits_of() {
    case "$1" in
    win64) echo 64 ;;
    win32) echo 32 ;;
    esac
}

# Test cases as "total failed skipped". A native tree registers each case as a
# CTest test, so CTest's own log counts them; a Windows tree registers one test
# per binary (one wine start each), so GoogleTest's XML reports count them there,
# against the cases each binary lists.
count_from_ctest() {
    local log=$1 total failed skipped
    total=$(sed -n 's/.* tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
    failed=$(sed -n 's/.*, \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -1)
    skipped=$(grep -c '(Skipped)' "$log" || true)
    echo "${total:-0} ${failed:-0} $skipped"
}

# Writes RESULTS/commands.txt (each CTest test's name and command words, tabs
# between) and, per test, RESULTS/listed/NAME.out with what its binary printed
# when asked to list its cases, and NAME.count with their number when it could.
list_cases() {
    local dir=$1 results=$2 words name
    mkdir -p "$results/listed"
    ctest --test-dir "$dir" --show-only=json-v1 >"$results/tests.json"
    cmake -DJSON="$results/tests.json" -DOUT="$results/commands.txt" -P scripts/ctest-commands.cmake
    while IFS=$'\t' read -r -a words; do
        name=${words[0]}
        [ -n "$(binary_of "${words[@]:1}")" ] || continue
        (
            out=$results/listed/$name.out
            if "${words[@]:1}" --gtest_list_tests >"$out" 2>&1; then
                # Suites start in the first column, their cases two spaces in.
                grep -c '^  [^ ]' "$out" >"$results/listed/$name.count" || true
            fi
        ) &
        while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    done <"$results/commands.txt"
    wait
}

# The name of the Windows program in a command, without .exe; GoogleTest names
# its XML report after it.
binary_of() {
    local word
    for word in "$@"; do
        case "$word" in
        *.exe) word=${word##*/}; echo "${word%.exe}"; return ;;
        esac
    done
}

# What CTest recorded of a test's output.
output_of() {
    local log=$1 name=$2
    awk -v test="$name" '
        $0 ~ "^[0-9]+/[0-9]+ Test: " && substr($0, index($0, "Test: ") + 6) == test { found = 1; next }
        found && /^Output:$/ { getline; printing = 1; next }
        printing && /^<end of output>$/ { exit }
        printing { sub(/\r$/, ""); print }
    ' "$log"
}

# Prints a binary's problem and the last of its output to stdout, for the report.
report_binary() {
    local heading=$1 output=$2 lines
    lines=$(printf '%s\n' "$output" | wc -l)
    echo "--- $heading; its output:"
    if [ "$lines" -gt 200 ]; then
        echo "(the last 200 of $lines lines)"
        printf '%s\n' "$output" | tail -n 200
    else
        printf '%s\n' "$output"
    fi
}

# "total failed skipped" from the XML reports in RESULTS. A binary that reported
# fewer cases than it listed, or none (it died first), or could not list them is
# written with its output to RESULTS/unreported.txt; its cases not reported count
# as failed, so total is the number of cases expected.
count_from_xml() {
    local dir=$1 results=$2 total=0 failed=0 skipped=0 words name binary xml
    local listed reported failures skips expected log=$dir/Testing/Temporary/LastTest.log
    : >"$results/unreported.txt"
    while IFS=$'\t' read -r -a words; do
        name=${words[0]}
        binary=$(binary_of "${words[@]:1}")
        [ -n "$binary" ] || continue
        xml=$results/$binary.xml
        listed=$(cat "$results/listed/$name.count" 2>/dev/null || true)
        reported=0 failures=0 skips=0
        if [ -f "$xml" ]; then
            reported=$(sed -n 's/^<testsuites tests="\([0-9]*\)".*/\1/p' "$xml")
            failures=$(sed -n 's/^<testsuites .* failures="\([0-9]*\)".*/\1/p' "$xml")
            # Disabled cases did not run either.
            skips=$(grep -c -E 'result="(skipped|suppressed)"' "$xml" || true)
            reported=${reported:-0} failures=${failures:-0}
        fi
        expected=${listed:-$reported}
        [ "$reported" -le "$expected" ] || expected=$reported
        # One that cannot even list its cases counts as one failed case at least.
        [ -n "$listed" ] || expected=$((reported + 1))
        total=$((total + expected))
        failed=$((failed + failures + expected - reported))
        skipped=$((skipped + skips))
        if [ -z "$listed" ]; then
            report_binary "$name: could not list its cases" "$(cat "$results/listed/$name.out" 2>/dev/null)"
        elif [ ! -f "$xml" ]; then
            report_binary "$name: died before reporting its results ($expected cases expected)" "$(output_of "$log" "$name")"
        elif [ "$reported" -lt "$expected" ]; then
            report_binary "$name: reported $reported of $expected cases" "$(output_of "$log" "$name")"
        fi >>"$results/unreported.txt"
    done <"$results/commands.txt"
    echo "$total $failed $skipped"
}

summary=()
reports=()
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
        bits=$(bits_of "$tree")
        prefix=$PWD/$dir/wine-prefix
        kept_servers+=("$bits $prefix")
        : >"$results/commands.txt"
        if scripts/wine-server.sh start "$bits" "$prefix"; then
            export KESTRANO_WINE_SERVER=$prefix
            list_cases "$dir" "$results"
            # The programs see the file system through wine's drive Z:, which is "/".
            windows_results="Z:$(echo "$PWD/$results/" | tr / '\\')"
            # In the background so that a signal stops the server at once, which
            # ends every test still running. Wine now and then fails to start a
            # program at all (no output, a failure within milliseconds): a
            # failed test runs once more, and a real fault fails both times.
            ctest_pid_file=$results/ctest.pid
            {
                GTEST_OUTPUT="xml:$windows_results" ctest --test-dir "$dir" --output-on-failure -j "$jobs" \
                    --repeat until-pass:2 \
                    --test-output-size-passed 1048576 --test-output-size-failed 1048576 &
                echo $! >"$ctest_pid_file"
                ctest_status=0
                wait $! || ctest_status=$?
                echo "$ctest_status" >"$results/ctest.status"
            } | tee "$results/ctest.log" &
            wait $! || true
            rm -f "$ctest_pid_file"
            [ "$(cat "$results/ctest.status" 2>/dev/null)" = 0 ] || tested=failed
            unset KESTRANO_WINE_SERVER
        else
            tested=failed
        fi
        stop_wine
        read -r total failed skipped < <(count_from_xml "$dir" "$results")
        [ ! -s "$results/unreported.txt" ] || { tested=failed; reports+=("$tree"); }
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

for tree in "${reports[@]}"; do
    echo
    echo "=== $tree: test binaries that did not report every case ==="
    cat "build/$tree/test-results/unreported.txt"
done
echo
echo "=== deliverables ==="
printf '%s\n' "${summary[@]}"
exit $status
