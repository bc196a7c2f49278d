#!/usr/bin/env python3
"""include_graph.py [--allow MODULE=DEP,DEP...]... [SRC_DIR]

The include graph of src/ by module; a module is the first folder under
src/. Prints one line per edge, "module -> module  (N includes)", from the
quoted #include lines of every source and header, then every cycle: each
group of modules that reach one another, with the edges inside it and the
files that make them. Exits 1 when there is a cycle, 0 when the graph is
acyclic.

With --allow, checks layering instead: MODULE may include only the listed
modules (none after a bare "MODULE="); every other edge out of it is
printed and makes the exit code 1. Cycles elsewhere are then not checked.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def module_of(path, src):
    rel = os.path.relpath(path, src)
    return rel.split(os.sep)[0] if os.sep in rel else None


def read_edges(src):
    modules = {d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d))}
    edges = {}  # (from, to) -> [file: include]
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp", ".c", ".hpp")):
                continue
            path = os.path.join(root, name)
            here = module_of(path, src)
            with open(path, encoding="utf-8", errors="replace") as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1).split("/")[0]
                    if "/" not in m.group(1) or target not in modules or target == here:
                        continue
                    rel = os.path.relpath(path, src)
                    edges.setdefault((here, target), []).append(rel + ": " + m.group(1))
    return modules, edges


def strongly_connected(nodes, edges):
    """Tarjan's algorithm; returns the groups of more than one module."""
    graph = {n: sorted({b for (a, b) in edges if a == n}) for n in nodes}
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in graph[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for n in sorted(nodes):
        if n not in index:
            visit(n)
    return groups


def check_layers(allowed, edges):
    bad = 0
    for (a, b) in sorted(edges):
        if a in allowed and b not in allowed[a]:
            for where in edges[(a, b)]:
                print("not allowed: %s -> %s  %s" % (a, b, where))
                bad += 1
    for module in sorted(allowed):
        print("%s includes only %s" % (module, ", ".join(sorted(allowed[module])) or "itself")
              if not any(a == module and b not in allowed[module] for (a, b) in edges) else
              "%s breaks its layer" % module)
    return 1 if bad else 0


def main():
    args = sys.argv[1:]
    allowed = {}
    while len(args) >= 2 and args[0] == "--allow":
        module, _, deps = args[1].partition("=")
        allowed[module] = {d for d in deps.split(",") if d}
        args = args[2:]
    src = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    src = os.path.normpath(src)
    if not os.path.isdir(src):
        print("include_graph: no folder " + src, file=sys.stderr)
        return 2
    modules, edges = read_edges(src)
    for module in allowed:
        if module not in modules:
            print("include_graph: no module " + module, file=sys.stderr)
            return 2
    if allowed:
        return check_layers(allowed, edges)
    for (a, b) in sorted(edges):
        print("%s -> %s  (%d)" % (a, b, len(edges[(a, b)])))
    groups = strongly_connected(modules, edges)
    for group in groups:
        print("cycle: " + " ".join(group))
        for (a, b) in sorted(edges):
            if a in group and b in group:
                for where in edges[(a, b)]:
                    print("  %s -> %s  %s" % (a, b, where))
    if groups:
        print("%d cycle(s) among %d modules" % (len(groups), len(modules)))
        return 1
    print("no cycle among %d modules" % len(modules))
    return 0


if __name__ == "__main__":
    sys.exit(main())
