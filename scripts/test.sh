#!/usr/bin/env bash
# Builds everything and runs every test. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh native
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build/linux64 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRANO_WERROR=ON
cmake --build build/linux64 -j "$jobs"
ctest --test-dir build/linux64 --output-on-failure -j "$jobs"
