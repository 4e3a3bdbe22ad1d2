#!/usr/bin/env bash
# Runs a Windows program under wine in a prefix of its own, making the prefix on
# first use. Usage: scripts/wine-run.sh 64|32 PREFIX PROGRAM [ARG]...
set -euo pipefail
bits=$1 prefix=$2
shift 2
case "$bits" in
64) loader=/usr/lib/wine/wine64 arch=win64 ;;
32) loader=/usr/lib/wine/wine arch=win32 ;;
*) echo "wine-run.sh: bits must be 64 or 32, not '$bits'" >&2; exit 2 ;;
esac
[ -x "$loader" ] || { echo "wine-run.sh: $loader is missing (scripts/install-deps.sh cross)" >&2; exit 2; }
export WINEPREFIX=$prefix WINEARCH=$arch WINELOADER=$loader WINEDEBUG=-all
# No desktop integration, no Mono or Gecko prompts while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

if [ ! -f "$prefix/.kestrano-ready" ]; then
    mkdir -p "$(dirname "$prefix")"
    (
        flock 9
        if [ ! -f "$prefix/.kestrano-ready" ]; then
            "$loader" wineboot -i >/dev/null 2>&1
            "${loader%/*}/wineserver" -w
            touch "$prefix/.kestrano-ready"
        fi
    ) 9>"$prefix.lock"
fi
exec "$loader" "$@"
