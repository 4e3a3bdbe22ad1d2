#!/usr/bin/env bash
# Builds everything and runs every test, for every deliverable. Installs what is
# missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh native
jobs=$(nproc 2>/dev/null || echo 2)

# One formatting dialect (.clang-format), checked before anything is built.
scripts/format.sh --check

cmake -S . -B build/linux64 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRANO_WERROR=ON
cmake --build build/linux64 -j "$jobs"
ctest --test-dir build/linux64 --output-on-failure -j "$jobs"

# The same suite under address and undefined-behaviour sanitizers, then every
# fuzz target for a short run.
scripts/sanitize.sh
scripts/fuzz.sh 30

# Then every deliverable: the 32-bit Linux tree and both Windows trees (tests
# under wine), with a summary per deliverable. The native tree is only checked
# again there (nothing left to build), so the summary covers all four.
scripts/build-all.sh -j "$jobs"

# The release packages of the four deliverables, then each unpacked into a fresh
# folder and its module loaded by the headless host of its own platform.
scripts/package.sh
scripts/check-packages.sh
