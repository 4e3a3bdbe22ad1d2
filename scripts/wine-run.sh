#!/usr/bin/env bash
# Runs a Windows program under wine in a prefix of its own, with the prefix's
# server kept up by scripts/wine-server.sh. A program started without it could
# meet the server while it exits after its last client and lose its connection,
# so it is refused rather than left to fail by chance.
# Usage: scripts/wine-run.sh 64|32 PREFIX PROGRAM [ARG]...
set -euo pipefail
here=$(dirname "$0")
. "$here/wine-env.sh"
[ $# -ge 3 ] || { echo "usage: wine-run.sh 64|32 PREFIX PROGRAM [ARG]..." >&2; exit 2; }
bits=$1 prefix=$(realpath -m "$2")
shift 2
wine_env "$bits" "$prefix" || exit 2
if [ "${KESTRANO_WINE_SERVER:-}" != "$prefix" ]; then
    echo "wine-run.sh: no wine server is kept for $prefix; run the tests through" >&2
    echo "  $here/wine-server.sh run $bits $prefix ctest --test-dir ${prefix%/*}" >&2
    echo "(scripts/build-all.sh does)" >&2
    exit 2
fi
exec "$wine_loader" "$@"
