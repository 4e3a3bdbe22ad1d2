#!/usr/bin/env bash
# Tests the release packages of dist/ as an artist gets them: each archive is
# unpacked into a fresh folder, its checksums verified, its module checked for
# being stripped with a debug link to the file beside the archive, and loaded
# by the headless host of its own platform (under wine for Windows), which must
# list the same servers as the tree's own module.
# Usage: scripts/check-packages.sh   (after scripts/package.sh)
set -uo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(Kestrano VERSION \([0-9][0-9.]*\) .*/\1/p' CMakeLists.txt)
passed=0 failed=0
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrano-unpack.XXXXXX")
trap 'rm -rf "$work"' EXIT

stop_wine() {
    local tree
    for tree in win64 win32; do
        [ -d "build/$tree/wine-prefix" ] && WINEPREFIX="$PWD/build/$tree/wine-prefix" /usr/lib/wine/wineserver -k 2>/dev/null
    done
    return 0
}
trap 'stop_wine; rm -rf "$work"' EXIT

# Lists the servers of MODULE with the headless host of TREE.
list_servers() {
    local tree=$1 module=$2
    case "$tree" in
    linux*) "build/$tree/kestrano-host" servers "$module" ;;
    win64) scripts/wine-server.sh run 64 "$PWD/build/win64/wine-prefix" scripts/wine-run.sh 64 "$PWD/build/win64/wine-prefix" "build/win64/kestrano-host.exe" servers "Z:$(tr / '\\' <<<"$module")" ;;
    win32) scripts/wine-server.sh run 32 "$PWD/build/win32/wine-prefix" scripts/wine-run.sh 32 "$PWD/build/win32/wine-prefix" "build/win32/kestrano-host.exe" servers "Z:$(tr / '\\' <<<"$module")" ;;
    esac | tr -d '\r'
}

fail() {
    echo "FAILED $1: $2"
    failed=$((failed + 1))
}

check() {
    local tree=$1 platform=$2 module=$3 archive=$4 name folder debug objdump=$5
    name=kestrano-$version-$platform
    folder=$work/$tree
    mkdir -p "$folder"
    case "$archive" in
    *.tar.gz) tar -C "$folder" -xzf "dist/$archive" || { fail "$archive" "does not unpack"; return; } ;;
    *.zip) unzip -q "dist/$archive" -d "$folder" || { fail "$archive" "does not unpack"; return; } ;;
    esac
    folder=$folder/$name
    for file in "$module" INSTALL.txt SHA256SUMS licences/zlib.txt; do
        [ -f "$folder/$file" ] || { fail "$archive" "has no $file"; return; }
    done
    (cd "$folder" && sha256sum --quiet -c SHA256SUMS) || { fail "$archive" "checksums do not match"; return; }
    if "$objdump" -h "$folder/$module" | grep -q '\.debug_info'; then
        fail "$archive" "module is not stripped"; return
    fi
    "${objdump%objdump}objcopy" --dump-section .gnu_debuglink="$work/$tree.link" "$folder/$module" "$work/$tree.scratch" &&
        grep -qa "$name.debug" "$work/$tree.link" || { fail "$archive" "module has no debug link to $name.debug"; return; }
    debug=dist/$name.debug
    "$objdump" -h "$debug" 2>/dev/null | grep -q '\.debug_info' || { fail "$archive" "$debug holds no debug information"; return; }

    local expected got
    expected=$(list_servers "$tree" "$PWD/build/$tree/$module")
    got=$(list_servers "$tree" "$folder/$module")
    if [ -z "$got" ] || [ "$got" != "$expected" ]; then
        fail "$archive" "the unpacked module lists other servers than the built one"
        diff <(echo "$expected") <(echo "$got") | head -20
        return
    fi
    local server
    while read -r _ server _; do
        grep -q " $server " "$folder/INSTALL.txt" || { fail "$archive" "INSTALL.txt does not name $server"; return; }
    done <<<"$got"
    echo "ok $archive: $(wc -l <<<"$got") servers listed from the unpacked module"
    passed=$((passed + 1))
}

for row in "linux64 linux-x64 kestrano64.so kestrano-$version-linux-x64.tar.gz objdump" \
           "linux32 linux-x86 kestrano32.so kestrano-$version-linux-x86.tar.gz objdump" \
           "win64 windows-x64 kestrano64.dll kestrano-$version-windows-x64.zip x86_64-w64-mingw32-objdump" \
           "win32 windows-x86 kestrano32.dll kestrano-$version-windows-x86.zip i686-w64-mingw32-objdump"; do
    read -r tree platform module archive objdump <<<"$row"
    [ -f "build/$tree/CMakeCache.txt" ] || continue
    if [ ! -f "dist/$archive" ]; then fail "$archive" "was not made"; continue; fi
    check "$tree" "$platform" "$module" "$archive" "$objdump"
done
echo "packages: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
