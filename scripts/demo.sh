#!/usr/bin/env bash
# The demo: writes a small particle sequence, loads the built module into the
# headless host, runs the particle attribute tool on it through its panel and
# imports it through the plug-in manager's Particle Import tab; then imports a
# mesh sequence, renders it with motion blur and takes a snapshot; last, a
# picture of each of the manager's six tabs, and the particles exported again.
# Usage: scripts/demo.sh [FOLDER]   (default: a fresh temporary folder)
# The tab pictures go to FOLDER/pictures, or to KESTRANO_DEMO_PICTURES when set
# (KESTRANO_DEMO_PICTURES=docs scripts/demo.sh renews the README's).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh native
jobs=$(nproc 2>/dev/null || echo 2)

build=build/linux64
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRANO_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs" --target kestrano_module kestrano-host kestrano-demo-sequence kestrano-demo-mesh-sequence >/dev/null

folder=${1:-$(mktemp -d "${TMPDIR:-/tmp}/kestrano-demo.XXXXXX")}
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
module=$(pwd)/$build/kestrano64.so

echo "== Writing a particle sequence"
"$build/kestrano-demo-sequence" "$folder" 20 400

echo
echo "== One frame, as kestrano-host inspect reads it"
"$build/kestrano-host" inspect "$folder/fluid0010.bin" --records 2

script="$folder/attribute-info.khs"
cat >"$script" <<SCRIPT
# The artist opens the attribute tool, picks a frame and asks for the extremes.
module $module
servers
activate LayoutGeneric VX_ParticleAttr 5
set File Path = $folder/fluid0001.bin
press Calculate Min / Max
set TXT File Path = $folder/report
press Export to TXT
panel
messages
SCRIPT

echo
echo "== The headless host runs $script"
"$build/kestrano-host" run "$script"

echo
echo "== The report it wrote: $folder/report.txt"
cat "$folder/report.txt"

script="$folder/particle-import.khs"
{
    echo "# The artist opens the plug-in manager, picks the sequence on its Particle Import"
    echo "# tab and adds it: a null with the particle importer, whose panel opens."
    echo "module $module"
    echo "command ApplyServer MasterHandler RERevezuv"
    echo "command EditServer MasterHandler 1"
    echo "set File path = $folder/fluid0001.bin"
    echo "press Add"
    echo "close-panel Voluxa Particle Import"
    echo "goto 1"
    echo "panel-json"
    echo "# Scrubbing the timeline: the particles of each frame land in the host's particle system."
    for frame in 1 2 3 5 8 13 20 21; do
        echo "goto $frame"
        echo "echo frame $frame:"
        echo "describe VX_fluid"
    done
    echo "goto 12"
    echo "particle VX_fluid 0 position velocity id"
    echo "save $folder/demo.scene"
    echo "# A fresh scene, then the saved one: the importer comes back with its settings."
    echo "load $folder/demo.scene"
    echo "goto 12"
    echo "describe VX_fluid"
    echo "particle VX_fluid 0 position velocity id"
    echo "# The display on the same item draws the particles, coloured by speed."
    echo "command EditServer CustomObjHandler 1"
    echo "set Color By = Velocity"
    echo "set Min Color = 0.15 0.35 1.0"
    echo "set Max Color = 1.0 0.25 0.1"
    echo "close-panel"
    echo "snapshot $folder/frame0012.png perspective"
    echo "# The manager came back with the scene; its Mesh Import tab lists the mesh sequences."
    echo "command EditServer MasterHandler 1"
    echo "tab Mesh Import"
    echo "panel-json"
    echo "messages"
    echo "commands"
} >"$script"

echo
echo "== The headless host runs $script"
"$build/kestrano-host" run "$script"

echo
echo "== Viewport snapshot of frame 12, coloured by velocity: $folder/frame0012.png"

echo
echo "== Writing a mesh sequence: a wobbling sphere with velocities"
"$build/kestrano-demo-mesh-sequence" "$folder/mesh" 20

script="$folder/mesh-import.khs"
{
    echo "# The artist picks the sequence on the manager's Mesh Import tab and adds it: an"
    echo "# object with the mesh importer, whose panel opens, and the replacement handler"
    echo "# that names each frame's file while the host renders."
    echo "module $module"
    echo "command ApplyServer MasterHandler RERevezuv"
    echo "command EditServer MasterHandler 1"
    echo "tab Mesh Import"
    echo "set File Path = $folder/mesh/sphere0001.bin"
    echo "press Add"
    echo "set Blur Length = 0.5"
    echo "close-panel"
    echo "# Scrubbing: each frame replaces the object by its frame file, the surface carried over."
    for frame in 1 2 3; do
        echo "goto $frame"
    done
    echo "commands"
    echo "# A render of frames 5 to 7, three times a frame: the speed map blurs the later ones."
    echo "render 5 7 3"
    echo "rendered"
    echo "goto 10"
    echo "snapshot $folder/sphere0010.png perspective"
    echo "messages"
} >"$script"

echo
echo "== The headless host runs $script (long lines cut at 160 characters)"
"$build/kestrano-host" run "$script" | cut -c1-160

echo
echo "== Viewport snapshot of the sphere at frame 10, its edges drawn: $folder/sphere0010.png"

pictures=${KESTRANO_DEMO_PICTURES:-$folder/pictures}
mkdir -p "$pictures"
pictures=$(cd "$pictures" && pwd)
script="$folder/manager-tabs.khs"
{
    echo "# The saved scene again, the sphere sequence added on the manager's Mesh Import tab,"
    echo "# then a picture of each of the manager's six tabs as the artist sees it."
    echo "module $module"
    echo "load $folder/demo.scene"
    echo "command EditServer MasterHandler 1"
    echo "tab Mesh Import"
    echo "set File Path = $folder/mesh/sphere0001.bin"
    echo "press Add"
    echo "close-panel"
    echo "goto 12"
    echo "list-click VX Mesh Objects 0"
    echo "tab Particle Import"
    echo "list-click VX Particle Systems 0"
    for tab in "Particle Import" "Particle Export" "SD Import" "SD Export" "Mesh Import" "Mesh Export"; do
        name=$(tr 'A-Z ' 'a-z-' <<<"$tab")
        echo "tab $tab"
        echo "panel-snapshot $pictures/manager-$name.png"
    done
    echo "# The imported particles written back out as a sequence, frame by frame with progress."
    echo "tab Particle Export"
    echo "set Directory = $folder/export"
    echo "set Name = again"
    echo "set Start Frame = 1"
    echo "set End Frame = 20"
    echo "press Export"
} >"$script"
mkdir -p "$folder/export"

echo
echo "== The headless host runs $script"
"$build/kestrano-host" run "$script"

echo
echo "== Pictures of the manager's six tabs: $pictures/manager-*.png"
echo
echo "== Frame 12 as the particle export wrote it back, as kestrano-host inspect reads it"
"$build/kestrano-host" inspect "$folder/export/again00012.bin" --records 2
