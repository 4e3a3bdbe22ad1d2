#!/usr/bin/env python3
"""The product folders' include graph: no folder may reach itself through the
folders it includes, and the format folders include no host interface, bridge
or plug-in folder.

Usage: folder_includes.py ROOT
Prints every cycle and every forbidden include and exits 1 when there is one."""
import re
import sys
from pathlib import Path

FORMATS = ["core", "sequence", "mesh_format", "sd_format"]
PLUG_INS = ["host", "hostapi", "module", "manager", "mesh", "sd", "particle_system", "particle_import",
            "particle_tools", "particle_export"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/', re.M)


def edges(root):
    graph = {}
    for folder in FORMATS + PLUG_INS:
        targets = set()
        for source in sorted((root / folder).glob("*")):
            if source.suffix in (".h", ".cpp"):
                targets.update(INCLUDE.findall(source.read_text(errors="replace")))
        graph[folder] = {t for t in targets if t != folder and t in graph.keys() | set(FORMATS + PLUG_INS)}
    return graph


def cycles(graph):
    found = []
    for start in graph:
        stack = [(start, [start])]
        while stack:
            node, path = stack.pop()
            for after in sorted(graph.get(node, ())):
                if after == start:
                    found.append(path + [start])
                elif after not in path and after > start:  # each cycle once, from its least folder
                    stack.append((after, path + [after]))
    return found


def main():
    root = Path(sys.argv[1])
    graph = edges(root)
    faults = [" -> ".join(c) for c in cycles(graph)]
    faults += [f"{f} (format code) includes {t}" for f in FORMATS for t in sorted(graph[f]) if t not in FORMATS]
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
