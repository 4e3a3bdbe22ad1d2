#!/usr/bin/env bash
# Formats the project's C++ sources in the dialect written down in .clang-format.
# Usage: scripts/format.sh [--check] [FILE...]   (FILEs other than .c, .cpp, .h are passed over)
#   (no option)  rewrites the files that do not follow the dialect
#   --check      changes nothing: names each file that does not follow it, with
#                the number of its lines that formatting would change, and fails
#                when there is any
# Without FILEs: every C and C++ source the repository tracks (and new ones not
# yet added), build trees aside. clang-format 14 is the one version used, so that
# the same tree always formats the same way; CLANG_FORMAT names another binary.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
if [ "${1-}" = "--check" ]; then
    check=1
    shift
fi
case "${1-}" in
-*) echo "usage: scripts/format.sh [--check] [FILE...]" >&2; exit 2 ;;
esac

formatter=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$formatter" >/dev/null 2>&1; then
    scripts/install-deps.sh native
fi
if ! command -v "$formatter" >/dev/null 2>&1; then
    echo "format.sh: $formatter is not installed" >&2
    exit 2
fi

files=()
if [ $# -gt 0 ]; then
    # Only C and C++ sources: a build script handed along would be rewritten as C++.
    for f in "$@"; do
        case "$f" in
        *.c | *.cpp | *.h) files+=("$f") ;;
        esac
    done
elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    while IFS= read -r -d '' f; do
        [ -f "$f" ] && files+=("$f")
    done < <(git ls-files -z --cached --others --exclude-standard -- '*.c' '*.cpp' '*.h' ':!:build/*' ':!:out/*')
else
    while IFS= read -r -d '' f; do
        files+=("$f")
    done < <(find . \( -path ./build -o -path ./out -o -path ./.git \) -prune -o -type f \
        \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0)
fi
[ ${#files[@]} -eq 0 ] && exit 0

if [ "$check" -eq 0 ]; then
    printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P 8 "$formatter" -i --style=file
    exit 0
fi

# One line per file that differs: "<lines to change> <file>".
report=$(printf '%s\0' "${files[@]}" | xargs -0 -P 8 -I{} sh -c '
    "$0" --style=file "$1" | diff -- "$1" - | awk -v file="$1" "
        /^</ { gone++ } /^>/ { added++ }
        END { n = gone > added ? gone : added; if (n > 0) print n, file }"
    exit 0' "$formatter" {})
if [ -z "$report" ]; then
    exit 0
fi
echo "$report" | sort -k2
echo "$report" | awk '{ files++; lines += $1 } END {
    printf "format.sh: %d of the files do not follow .clang-format (%d lines to change); scripts/format.sh formats them\n", files, lines }' >&2
exit 1
