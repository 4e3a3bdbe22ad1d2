#!/usr/bin/env bash
# Tests the release packages of dist/ as an artist gets them: dist/SHA256SUMS
# verified, then each archive unpacked into a fresh folder, its checksums
# verified, its module checked for being stripped with a debug link to the file
# beside the archive, and loaded by the headless host of its own platform (under
# wine for Windows; on Linux the archive's own kestrano-host), which must list
# the same servers as the tree's own module; its INSTALL.txt must name those
# servers and their count, and on Linux the runtime versions its files need;
# its LICENSE must be the project's.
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
    local needed=("$module" INSTALL.txt LICENSE SHA256SUMS licences/zlib.txt)
    case "$tree" in linux*) needed+=(kestrano-host) ;; esac
    for file in "${needed[@]}"; do
        [ -f "$folder/$file" ] || { fail "$archive" "has no $file"; return; }
    done
    cmp -s <(tr -d '\r' <"$folder/LICENSE") LICENSE || { fail "$archive" "LICENSE is not the project's"; return; }
    (cd "$folder" && sha256sum --quiet -c SHA256SUMS) || { fail "$archive" "checksums do not match"; return; }
    # Section lists are read whole before they are searched: with pipefail, a
    # grep -q that stops at its first match would fail the pipe it ends.
    local sections
    sections=$("$objdump" -h "$folder/$module")
    if grep -q '\.debug_info' <<<"$sections"; then
        fail "$archive" "module is not stripped"; return
    fi
    "${objdump%objdump}objcopy" --dump-section .gnu_debuglink="$work/$tree.link" "$folder/$module" "$work/$tree.scratch" &&
        grep -qa "$name.debug" "$work/$tree.link" || { fail "$archive" "module has no debug link to $name.debug"; return; }
    debug=dist/$name.debug
    sections=$("$objdump" -h "$debug" 2>/dev/null)
    grep -q '\.debug_info' <<<"$sections" || { fail "$archive" "$debug holds no debug information"; return; }

    local expected got
    expected=$(list_servers "$tree" "$PWD/build/$tree/$module")
    got=$(list_servers "$tree" "$folder/$module")
    if [ -z "$got" ] || [ "$got" != "$expected" ]; then
        fail "$archive" "the unpacked module lists other servers than the built one"
        diff <(echo "$expected") <(echo "$got") | head -20
        return
    fi
    if [[ "$tree" == linux* ]]; then
        local own
        own=$("$folder/kestrano-host" servers "$folder/$module")
        [ "$own" = "$expected" ] || { fail "$archive" "its kestrano-host does not list its module's servers"; return; }
    fi
    check_install_text "$tree" "$archive" "$folder" "$got" || return
    echo "ok $archive: $(wc -l <<<"$got") servers listed from the unpacked module, as INSTALL.txt says"
    passed=$((passed + 1))
}

# INSTALL.txt against what the unpacked archive holds: the server count, one line
# per server picked from a list (marked when it opens a panel of its own) and
# nothing else in that list; on Linux the newest GLIBC and GLIBCXX the files use.
check_install_text() {
    local tree=$1 archive=$2 folder=$3 table=$4 text class server count listed
    text=$(tr -d '\r' <"$folder/INSTALL.txt")
    count=$(wc -l <<<"$table")
    grep -q "registers $count servers" <<<"$text" || { fail "$archive" "INSTALL.txt does not give the count $count"; return 1; }
    if [[ "$tree" == win* ]] && ! grep -q -E "from the +file: $count for" <<<"${text//$'\n'/ }"; then
        fail "$archive" "INSTALL.txt does not say the host reports $count plug-ins"; return 1
    fi
    if grep -q -E '@[A-Z]+@|^(linux|windows)\|' <<<"$text"; then
        fail "$archive" "INSTALL.txt keeps a placeholder or a system mark"; return 1
    fi
    listed=0
    while read -r class server _; do
        case "$class" in *Interface) continue ;; esac
        listed=$((listed + 1))
        local line
        line=$(grep -E "^  \".*\" +$server +\(" <<<"$text")
        [ -n "$line" ] || { fail "$archive" "INSTALL.txt does not list $server"; return 1; }
        if grep -q "^${class%Handler}Interface $server " <<<"$table"; then
            grep -q "with its panel" <<<"$line" || { fail "$archive" "INSTALL.txt does not say $server opens a panel"; return 1; }
        elif grep -q "with its panel" <<<"$line"; then
            fail "$archive" "INSTALL.txt says $server opens a panel"; return 1
        fi
    done <<<"$table"
    [ "$(grep -c -E '^  "[^"]*" +[A-Za-z_]+ +\(' <<<"$text")" -eq "$listed" ] ||
        { fail "$archive" "INSTALL.txt lists other servers than the module's $listed"; return 1; }
    case "$tree" in
    linux*)
        local family newest
        for family in GLIBC GLIBCXX; do
            newest=$(objdump -T "$folder"/kestrano*.so "$folder/kestrano-host" | grep -o "(${family}_[0-9.]*)" |
                tr -d '()' | sed "s/^${family}_//" | sort -uV | tail -1)
            case "$family" in
            GLIBC) grep -q "GNU C library $newest or newer" <<<"$text" ;;
            GLIBCXX) grep -q "GLIBCXX_$newest or newer" <<<"$text" ;;
            esac || { fail "$archive" "INSTALL.txt does not name $family $newest, the newest its files use"; return 1; }
        done
        ;;
    esac
}

# The published checksums cover every archive and debug file of this version.
if [ -f dist/SHA256SUMS ]; then
    if ! (cd dist && sha256sum --quiet -c SHA256SUMS); then
        fail dist/SHA256SUMS "does not match the files beside it"
    else
        for file in dist/kestrano-"$version"-*; do
            grep -q "  ${file#dist/}\$" dist/SHA256SUMS || fail dist/SHA256SUMS "does not list ${file#dist/}"
        done
    fi
else
    fail dist/SHA256SUMS "was not made"
fi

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
