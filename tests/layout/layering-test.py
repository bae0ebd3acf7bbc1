#!/usr/bin/env python3
"""The programs' layers: which folder may include which, and no cycle of
units.

usage: layering-test.py SOURCE_DIR [--inject FILE:HEADER]...

Reads every #include "..." of vpscan/ and rcrdtable/ (paths from the
repository's root). A unit is a header and its source (x.h, x.cpp). Fails,
naming the line, on an include that the table below does not allow, and on
any cycle of units. --inject adds an include as if
FILE had it, so that the check itself can be shown to fail.
"""
import os
import re
import sys

# Each program's layers from the bottom up, one straight line: a folder's
# files may include those of its own folder and of every folder below it
# (besides common/ and the standard library), none above. "vpscan" is the
# folder's own files (the record and the store), not its sub-folders;
# vpscan/model, the formulas, is at the bottom, and app/, the program
# itself, on top.
LINES = [
    ['vpscan/model', 'vpscan', 'vpscan/store', 'vpscan/scan/kernels', 'vpscan/scan', 'vpscan/io', 'vpscan/run',
     'vpscan/reference', 'vpscan/frontier', 'vpscan/certify', 'vpscan/app'],
    ['rcrdtable', 'rcrdtable/reference', 'rcrdtable/read/index', 'rcrdtable/read', 'rcrdtable/table',
     'rcrdtable/cli'],
]
ALLOWED = {folder: set(line[:i + 1]) for line in LINES for i, folder in enumerate(line)}
# Programs that must stand alone: the proofs' checker shares no code with
# the program whose proofs it checks, so it includes nothing outside its
# folder, not even common/.
STANDALONE = {'vpscan/check-proof'}
ALLOWED['vpscan/check-proof'] = {'vpscan/check-proof'}
# The programs' entries read as their tables of contents: they may include
# every layer of their program.
ENTRIES = {'vpscan/main.cpp': 'vpscan', 'rcrdtable/main.cpp': 'rcrdtable'}


def includes(root):
    found = []
    for top in ('vpscan', 'rcrdtable'):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(('.h', '.cpp')):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                with open(os.path.join(root, path), encoding='utf-8') as f:
                    for number, line in enumerate(f, 1):
                        m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
                        if m:
                            found.append((path, number, m.group(1)))
    return found


def unit(path):
    return re.sub(r'\.(h|cpp)$', '', path)


def find_cycles(edges):
    """Strongly connected components of more than one unit (Tarjan)."""
    graph = {}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)
        graph.setdefault(b, set())
    index, low, stack, on_stack, components = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = set()
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.add(w)
                if w == v:
                    break
            if len(component) > 1:
                components.append(component)

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return components


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    root = argv[1]
    found = includes(root)
    rest = argv[2:]
    while rest:
        if rest[0] != '--inject' or len(rest) < 2 or ':' not in rest[1]:
            sys.exit(__doc__)
        file, header = rest[1].split(':', 1)
        found.append((file, 0, header))
        rest = rest[2:]
    failures = []
    edges = set()
    for path, number, header in found:
        if os.path.dirname(path) in STANDALONE and os.path.dirname(header) != os.path.dirname(path):
            failures.append(f'{path}:{number}: {os.path.dirname(path)} stands alone and may not include "{header}"')
            continue
        if not header.startswith(('vpscan/', 'rcrdtable/', 'common/')):
            if path.startswith(('vpscan/', 'rcrdtable/')):
                failures.append(f'{path}:{number}: "{header}" does not name its folder from the root')
            continue
        if header.startswith('common/'):
            continue
        if not os.path.exists(os.path.join(root, header)):
            failures.append(f'{path}:{number}: "{header}" does not exist')
        target_folder = os.path.dirname(header)
        edges.add((unit(path), unit(header)))
        if path in ENTRIES:
            if not target_folder.startswith(ENTRIES[path]):
                failures.append(f'{path}:{number}: the entry includes "{header}" of another program')
            continue
        folder = os.path.dirname(path)
        allowed = ALLOWED.get(folder)
        if allowed is None:
            failures.append(f'{path}:{number}: the folder {folder} has no row in the layering table')
        elif target_folder not in allowed:
            failures.append(f'{path}:{number}: {folder} may not include "{header}" '
                            f'(it may include {", ".join(sorted(allowed))})')
    for component in find_cycles(edges):
        failures.append('a cycle of units: ' + ' <-> '.join(sorted(component)))
    for failure in failures:
        print('FAIL: ' + failure, file=sys.stderr)
    if failures:
        return 1
    print(f'layering: {len(found)} includes, every one allowed; no cycle')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
