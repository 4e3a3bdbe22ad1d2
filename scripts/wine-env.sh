# Sourced by the wine scripts. wine_env 64|32 PREFIX exports what makes wine use
# PREFIX (absolute) and nothing else, quietly, and sets wine_loader and wine_server.
wine_env() {
    case "$1" in
    64) wine_loader=/usr/lib/wine/wine64 WINEARCH=win64 ;;
    32) wine_loader=/usr/lib/wine/wine WINEARCH=win32 ;;
    *) echo "bits must be 64 or 32, not '$1'" >&2; return 2 ;;
    esac
    [ -x "$wine_loader" ] || { echo "$wine_loader is missing (scripts/install-deps.sh cross)" >&2; return 2; }
    wine_server=${wine_loader%/*}/wineserver
    export WINEPREFIX=$2 WINEARCH WINELOADER=$wine_loader WINEDEBUG=-all
    # No desktop integration, no Mono or Gecko prompts while the prefix is made.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}
