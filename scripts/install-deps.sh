#!/usr/bin/env bash
# Installs what building and testing Kestrano needs on Debian, only what is missing.
# Usage: scripts/install-deps.sh [native|cross]...   (default: native)
set -euo pipefail

want=("$@")
[ ${#want[@]} -eq 0 ] && want=(native)

packages=()
need_i386=0
for set in "${want[@]}"; do
    case "$set" in
    native) packages+=(build-essential cmake pkg-config zlib1g-dev libgtest-dev libgmock-dev googletest libbenchmark-dev libpng-dev libcairo2-dev fonts-dejavu-core libassimp-dev clang-format-14 pybind11-dev python3-dev python3-numpy python3-pytest python3-jsonschema libcli11-dev) ;;
    cross)
        packages+=(libcli11-dev g++-multilib lib32z1-dev g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev wine wine64 wine32:i386)
        need_i386=1 ;;
    fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
    *) echo "unknown package set: $set" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
if [ "$need_i386" -eq 1 ] && ! dpkg --print-foreign-architectures | grep -q i386; then
    "${sudo[@]}" dpkg --add-architecture i386
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
