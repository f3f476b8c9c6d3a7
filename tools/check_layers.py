#!/usr/bin/env python3
"""Checks that the includes of src/ run downwards only, between folders.

Reads every `#include "..."` line of the C++ files under a source folder (default: the tree's src/)
and reports, one line each, with the file and line of the include:
  - an include that goes upwards: app above game above engine; inside the engine, a folder may
    include only the folders listed before it in ENGINE_LAYERS (and itself);
  - an engine folder that ENGINE_LAYERS does not list (a new folder must be given its place);
  - every cycle between folders (game/skater -> game/flow -> game/skater), with one include per step.
A folder is the first level below src/engine, src/game or src/app (engine/render/gl is engine/render);
files directly in src/app are the folder "app". Includes of libraries (<...>) and quoted names that
are no file of the tree are passed over. Exits 1 when it reported anything, else 0.

docs/architecture.md explains the order; change the two together.
"""

import argparse
import re
import sys
from pathlib import Path

# Bottom first. math and services are leaves (no engine folder beneath them); core is the objects,
# components, events, world, clocks and delayed work; the subsystems follow in the order their own
# includes put them; runtime (the Engine and its frame loop) is above every subsystem.
ENGINE_LAYERS = [
    "math",
    "services",
    "core",
    "scene",
    "spline",
    "physics",
    "input",
    "render",
    "platform",
    "audio",
    "tween",
    "animation",
    "effects",
    "ui",
    "runtime",
]
# Bottom first.
TOP_LAYERS = ["engine", "game", "app"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inl"}


def folder_of(path, src):
    """'engine/core' for src/engine/core/World.h, 'app' for src/app/main.cpp; None outside src/."""
    parts = path.relative_to(src).parts
    if len(parts) < 2:
        return None
    if len(parts) == 2:
        return parts[0]
    return parts[0] + "/" + parts[1]


def resolve(name, including, src):
    for candidate in (src / name, including.parent / name):
        if candidate.is_file():
            return candidate.resolve()
    return None


def read_edges(src):
    """{(from_folder, to_folder): [(file, line), ...]} over every include between two folders."""
    edges = {}
    for path in sorted(p for p in src.rglob("*") if p.suffix in SOURCE_SUFFIXES and p.is_file()):
        source = folder_of(path, src)
        if source is None:
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target_path = resolve(match.group(1), path, src)
            if target_path is None:
                continue
            try:
                target = folder_of(target_path, src)
            except ValueError:  # a quoted include from outside the tree
                continue
            if target is None or target == source:
                continue
            where = f"{path.relative_to(src.parent)}:{number}"
            edges.setdefault((source, target), []).append(where)
    return edges


def rank(folder):
    """(top layer, engine layer) with -1 for an engine folder ENGINE_LAYERS does not list."""
    top = folder.split("/")[0]
    top_rank = TOP_LAYERS.index(top) if top in TOP_LAYERS else -1
    if top == "engine":
        sub = folder.split("/")[1] if "/" in folder else ""
        return top_rank, ENGINE_LAYERS.index(sub) if sub in ENGINE_LAYERS else -1
    return top_rank, 0


def upward_problems(edges):
    problems = []
    unplaced = set()
    for (source, target), places in sorted(edges.items()):
        for folder in (source, target):
            if folder.startswith("engine/") and rank(folder)[1] < 0 and folder not in unplaced:
                unplaced.add(folder)
                problems.append(
                    f"{folder}: an engine folder without a place in ENGINE_LAYERS (tools/check_layers.py)"
                )
        (source_top, source_sub), (target_top, target_sub) = rank(source), rank(target)
        if source_top < 0 or target_top < 0:
            continue
        upwards = target_top > source_top or (
            target_top == source_top == 0 and source_sub >= 0 and target_sub > source_sub
        )
        if upwards:
            problems.extend(f"{where}: {source} includes {target}, which is above it" for where in places)
    return problems


def cycles(edges):
    """Cycles between folders: for every group of folders that reach each other, a shortest cycle
    through each member of it (one a member where several members share it)."""
    graph = {}
    for source, target in edges:
        graph.setdefault(source, set()).add(target)
        graph.setdefault(target, set())
    index, low, on_stack, stack, groups = {}, {}, set(), [], []

    def visit(node):  # Tarjan's algorithm; the folders are few, so recursion is fine
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(graph[node]):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    found = []
    for group in sorted(groups):
        for start in group:
            cycle = cycle_through(start, set(group), graph)
            turn = cycle.index(min(cycle[:-1]))
            normal = cycle[turn:-1] + cycle[:turn] + [cycle[turn]]
            if normal not in found:
                found.append(normal)
    return found


def cycle_through(start, members, graph):
    """A shortest cycle from `start` back to it, inside `members`."""
    paths, seen = [[start]], {start}
    while paths:
        path = paths.pop(0)
        for nxt in sorted(graph[path[-1]] & members):
            if nxt == start:
                return path + [start]
            if nxt not in seen:
                seen.add(nxt)
                paths.append(path + [nxt])
    return [start, start]


def cycle_problems(edges):
    problems = []
    for cycle in cycles(edges):
        steps = [f"{a} -> {b} ({edges[(a, b)][0]})" for a, b in zip(cycle, cycle[1:])]
        problems.append("include cycle: " + "; ".join(steps))
    return problems


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    default_src = Path(__file__).resolve().parent.parent / "src"
    parser.add_argument("src", nargs="?", default=str(default_src), help="the source folder (src/)")
    args = parser.parse_args(argv)
    src = Path(args.src).resolve()
    if not src.is_dir():
        print(f"{src}: no such folder", file=sys.stderr)
        return 2
    edges = read_edges(src)
    problems = upward_problems(edges) + cycle_problems(edges)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
