#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# (g++) into build/sanitize and runs it. The module the tests load through the
# headless host is instrumented too and finds the runtime in the executable.
# Usage: scripts/sanitize.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh native
jobs=$(nproc 2>/dev/null || echo 2)
tree=build/sanitize

# Warnings are held to -Werror by the plain build; instrumented code draws
# false ones from some compilers, so they do not fail this tree. g++ leaves
# float-to-integer conversions out of "undefined"; the readers make many from
# file values, so they are checked too.
# -O1, the level the sanitizers are made for, compiles in half the time of -O2.
extra=-fsanitize=float-cast-overflow
cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRANO_SANITIZE=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
    -DKESTRANO_WERROR=OFF -DKESTRANO_BUILD_BENCH=OFF -DKESTRANO_BUILD_FUZZ=OFF \
    -DCMAKE_CXX_FLAGS="$extra" -DCMAKE_C_FLAGS="$extra" \
    -DCMAKE_EXE_LINKER_FLAGS="$extra" -DCMAKE_SHARED_LINKER_FLAGS="$extra" -DCMAKE_MODULE_LINKER_FLAGS="$extra"
cmake --build "$tree" -j "$jobs"

# LeakSanitizer needs ptrace-like access that some containers refuse; find out
# with a tiny leaking program instead of failing every test for it.
leaks=0
probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
printf '#include <stdlib.h>\nvoid *volatile p;\nint main(void){p=malloc(7);p=0;return 0;}\n' >"$probe_dir/leak.c"
if gcc -fsanitize=address -g "$probe_dir/leak.c" -o "$probe_dir/leak" 2>/dev/null; then
    out=$(ASAN_OPTIONS=detect_leaks=1 "$probe_dir/leak" 2>&1 || true)
    if grep -q "detected memory leaks" <<<"$out"; then
        leaks=1
    fi
fi
[ "$leaks" -eq 1 ] || echo "LeakSanitizer does not work here; running without leak checks"

export ASAN_OPTIONS="detect_leaks=$leaks:check_initialization_order=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
ctest --test-dir "$tree" --output-on-failure -j "$jobs" "$@"
