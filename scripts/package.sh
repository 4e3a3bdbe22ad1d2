#!/usr/bin/env bash
# Makes the release packages of the built deliverables under dist/: one archive
# per deliverable, laid out by the trees' install rules (packaging/install.cmake):
# the stripped module (and on Linux kestrano-host), INSTALL.txt, LICENSE,
# licence notices and a SHA-256 list; the module's debug information in a file
# beside it, and dist/SHA256SUMS over the archives and debug files.
# Usage: scripts/package.sh [TREE]...   (default: every tree of build/ that is built)
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(Kestrano VERSION \([0-9][0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package.sh: no version in CMakeLists.txt" >&2; exit 2; }

trees=("$@")
if [ ${#trees[@]} -eq 0 ]; then
    for tree in linux64 linux32 win64 win32; do
        [ -f "build/$tree/CMakeCache.txt" ] && trees+=("$tree")
    done
fi
[ ${#trees[@]} -gt 0 ] || { echo "package.sh: nothing built (scripts/build-all.sh first)" >&2; exit 2; }

# tree: platform name, module file, objcopy, bits, the other deliverable's module
describe_tree() {
    case "$1" in
    linux64) echo "linux-x64 kestrano64.so objcopy 64 kestrano32.so" ;;
    linux32) echo "linux-x86 kestrano32.so objcopy 32 kestrano64.so" ;;
    win64) echo "windows-x64 kestrano64.dll x86_64-w64-mingw32-objcopy 64 kestrano32.dll" ;;
    win32) echo "windows-x86 kestrano32.dll i686-w64-mingw32-objcopy 32 kestrano64.dll" ;;
    *) echo "package.sh: unknown tree $1" >&2; exit 2 ;;
    esac
}

# The server list comes from the module itself, through the native headless
# host; every deliverable is built from the same server table, and each
# package's own module is loaded on its platform by scripts/check-packages.sh.
lister=build/linux64/kestrano-host
listed=build/linux64/kestrano64.so
[ -x "$lister" ] && [ -f "$listed" ] || { echo "package.sh: build/linux64 is needed to list the servers" >&2; exit 2; }

kind_words() {
    case "$1" in
    MasterHandler) echo "Master plug-ins list" ;;
    DisplacementHandler) echo "Deform tab, Add Displacement" ;;
    CustomObjHandler) echo "Geometry tab, Add Custom Object" ;;
    NodeHandler) echo "Node Editor, Add Node" ;;
    LayoutGeneric) echo "Utilities, Generic plug-ins" ;;
    ObjReplacementHandler) echo "Geometry tab, Object Replacement" ;;
    ObjectLoader) echo "loads object files when an object is loaded" ;;
    *) echo "$1" ;;
    esac
}

# One line per server the artist picks from a list; a server with an interface
# of the same name opens a panel, which the host counts as a server of its own.
server_lines() {
    local table=$1 class name rest label panel
    while read -r class name rest; do
        case "$class" in *Interface) continue ;; esac
        label=$(sed -n 's/.*0x409="\([^"]*\)".*/\1/p' <<<"$rest")
        panel=
        grep -q "^${class%Handler}Interface $name " <<<"$table" && panel="; with its panel"
        printf '  %-30s %-22s %s\n' "\"${label:-$name}\"" "$name" "($(kind_words "$class")$panel)"
    done <<<"$table"
}

# The newest version of a symbol family (GLIBC, GLIBCXX) that the ELF files use.
newest_symbol_version() {
    local family=$1
    shift
    objdump -T "$@" | grep -o "(${family}_[0-9.]*)" | tr -d '()' | sed "s/^${family}_//" | sort -uV | tail -1
}

mkdir -p dist
stage_root=$(mktemp -d "${TMPDIR:-/tmp}/kestrano-package.XXXXXX")
trap 'rm -rf "$stage_root"' EXIT

for tree in "${trees[@]}"; do
    read -r platform module objcopy bits othermodule < <(describe_tree "$tree")
    built=build/$tree/$module
    [ -f "$built" ] || { echo "package.sh: $built is not built" >&2; exit 2; }
    command -v "$objcopy" >/dev/null || { echo "package.sh: $objcopy is missing (scripts/install-deps.sh cross)" >&2; exit 2; }
    name=kestrano-$version-$platform
    stage=$stage_root/$name
    cmake --install "build/$tree" --prefix "$stage" --component release >/dev/null
    [ -f "$stage/$module" ] || { echo "package.sh: build/$tree installs no $module (reconfigure it)" >&2; exit 2; }

    debug=dist/$name.debug
    "$objcopy" --only-keep-debug "$stage/$module" "$debug"
    "$objcopy" --strip-all --add-gnu-debuglink="$debug" "$stage/$module"

    # The runtime a Linux machine must offer, measured on what the archive carries.
    glibc= glibcxx= hostlibs=
    case "$tree" in
    linux*)
        [ -f "$stage/kestrano-host" ] || { echo "package.sh: build/$tree installs no kestrano-host" >&2; exit 2; }
        # Its symbols stay, so that a backtrace names the functions.
        "$objcopy" --strip-debug "$stage/kestrano-host"
        glibc=$(newest_symbol_version GLIBC "$stage/$module" "$stage/kestrano-host")
        glibcxx=$(newest_symbol_version GLIBCXX "$stage/$module" "$stage/kestrano-host")
        hostlibs=$(objdump -p "$stage/kestrano-host" | awk '$1 == "NEEDED" { printf "%s%s", sep, $2; sep = ", " }')
        [ -n "$glibc" ] && [ -n "$glibcxx" ] || { echo "package.sh: no C or C++ runtime versions in build/$tree" >&2; exit 2; }
        ;;
    esac

    table=$("$lister" servers "$listed")
    servers=$(server_lines "$table")
    count=$(wc -l <<<"$table")
    interfaces=$(grep -c '^[A-Za-z]*Interface ' <<<"$table" || true)
    othername=kestrano-$version-${platform%-*}-$([ "$bits" = 64 ] && echo x86 || echo x64)
    awk -v version="$version" -v platform="$platform" -v module="$module" -v bits="$bits" \
        -v otherbits="$([ "$bits" = 64 ] && echo 32 || echo 64)" -v othermodule="$othername" \
        -v debugfile="$name.debug" -v count="$count" -v servers="$servers" \
        -v handlers="$((count - interfaces))" -v interfaces="$interfaces" \
        -v glibc="$glibc" -v glibcxx="$glibcxx" -v hostlibs="$hostlibs" -v family="${platform%-*}" '
        # Lines marked "linux|" or "windows|" are for that system only.
        /^(linux|windows)\|/ { mark = substr($0, 1, index($0, "|") - 1); if (mark != family) next; sub(/^[a-z]*\|/, "") }
        {
            gsub(/@VERSION@/, version); gsub(/@PLATFORM@/, platform); gsub(/@BITS@/, bits)
            gsub(/@OTHERBITS@/, otherbits); gsub(/@OTHERMODULE@/, othermodule)
            gsub(/@DEBUGFILE@/, debugfile); gsub(/@SERVERCOUNT@/, count)
            gsub(/@HANDLERCOUNT@/, handlers); gsub(/@INTERFACECOUNT@/, interfaces)
            gsub(/@GLIBC@/, glibc); gsub(/@GLIBCXX@/, glibcxx); gsub(/@HOSTLIBRARIES@/, hostlibs)
            if ($0 ~ /@SERVERS@/) { print servers; next }
            line = $0
            # A column after the name stays a column whatever the name'"'"'s length.
            if (match(line, /@MODULE@  +/) && RLENGTH > length(module))
                line = substr(line, 1, RSTART - 1) sprintf("%-" RLENGTH "s", module) substr(line, RSTART + RLENGTH)
            gsub(/@MODULE@/, module, line); print line
        }' packaging/INSTALL.txt.in >"$stage/INSTALL.txt"

    case "$tree" in
    win*)  # Notepad users: CRLF line ends in the texts.
        for text in "$stage/INSTALL.txt" "$stage/LICENSE" "$stage"/licences/*.txt; do sed -i 's/\r*$/\r/' "$text"; done ;;
    esac
    (cd "$stage" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort | xargs sha256sum >SHA256SUMS)

    case "$tree" in
    linux*) archive=dist/$name.tar.gz; rm -f "$archive"
        tar -C "$stage_root" --owner=0 --group=0 --numeric-owner -czf "$archive" "$name" ;;
    win*) archive=dist/$name.zip; rm -f "$archive"
        (cd "$stage_root" && zip -qrX "$OLDPWD/$archive" "$name") ;;
    esac
    echo "$archive  $(stat -c %s "$archive") bytes, debug information in $debug"
done

# Checksums of what dist/ offers for this version, for a download to be checked
# before it is unpacked.
(cd dist && find . -maxdepth 1 -type f \( -name "kestrano-$version-*.tar.gz" -o -name "kestrano-$version-*.zip" \
    -o -name "kestrano-$version-*.debug" \) -printf '%P\n' | LC_ALL=C sort | xargs sha256sum >SHA256SUMS)
echo "dist/SHA256SUMS  $(wc -l <dist/SHA256SUMS) files"
