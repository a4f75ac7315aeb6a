#!/usr/bin/env python3
"""Checks that every project include in core/ and app/ goes the way tools/layers.txt allows.

usage: check_layers.py <repository root> [<rules file>]
       check_layers.py --self-test

Prints one line per refused include ("file:line: includes header (why)") and exits 1 when
there is any; a file that no layer names, an include by a path that does not start at the
repository root and a rule that names a missing header are refused too, so the rules cannot
quietly rot.
"""

import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".cpp", ".h")
CHECKED_TREES = ("core", "app")


def under(path, folder):
    """True when path is folder itself or lies below it (whole path components only)."""
    return path == folder or path.startswith(folder + "/")


def read_rules(text):
    layers, interfaces, errors = {}, [], []
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        if "->" in line:
            source, header = (part.strip() for part in line.split("->", 1))
            if not source or not header or " " in source or " " in header:
                errors.append(f"rules:{number}: expected '<folder or file> -> <header>'")
            else:
                interfaces.append((source, header, number))
        elif ":" in line:
            folder, allowed = line.split(":", 1)
            folder = folder.strip()
            if folder in layers:
                errors.append(f"rules:{number}: {folder} is listed twice")
            layers[folder] = allowed.split()
        else:
            errors.append(f"rules:{number}: expected '<folder>: <folders>' or '<source> -> <header>'")
    return layers, interfaces, errors


def layer_of(path, layers):
    owners = [folder for folder in layers if under(path, folder)]
    return max(owners, key=len) if owners else None


def source_files(root):
    for tree in CHECKED_TREES:
        for folder, dirs, files in os.walk(os.path.join(root, tree)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def check(root, rules_text):
    layers, interfaces, problems = read_rules(rules_text)
    for source, header, number in interfaces:
        if not os.path.isfile(os.path.join(root, header)):
            problems.append(f"rules:{number}: {header} does not exist (drop or correct the line)")
    for path in source_files(root):
        layer = layer_of(path, layers)
        if layer is None:
            problems.append(f"{path}: in no layer of the rules")
            continue
        allowed = [layer] + [folder for folder in layers[layer] if folder != layer]
        with open(os.path.join(root, path), encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = match.group(1)
                if not header.startswith(tuple(tree + "/" for tree in CHECKED_TREES)):
                    problems.append(f"{path}:{number}: includes {header} (project headers go by their path from the root)")
                elif any(under(header, folder) for folder in allowed):
                    continue
                elif any(under(path, source) and header == target for source, target, _ in interfaces):
                    continue
                else:
                    problems.append(f"{path}:{number}: includes {header} ({layer} may include {' '.join(allowed)})")
    return problems


def self_test():
    """The rules refuse what they should on a small tree, and pass what they should."""
    rules = """
core/shared:  core/shared
core/data:    core/shared
app/a:        core
app/b:        core
app/shell:    core app
app/a -> app/b/open.h   # named interface
"""
    tree = {
        "core/shared/text.h": "",
        "core/shared/ok.cpp": '#include "core/shared/text.h"\n',
        "core/shared/up.cpp": '#include "core/data/zone.h"\n',           # refused: shared -> data
        "core/data/zone.h": '#include "core/shared/text.h"\n',
        "core/data/app.cpp": '#include "app/a/a.h"\n',                   # refused: core -> app
        "app/a/a.h": '#include "core/data/zone.h"\n#include "app/b/open.h"\n',
        "app/a/side.cpp": '#include "app/b/closed.h"\n',                 # refused: not named
        "app/a/bare.cpp": '#include "a.h"\n',                             # refused: not from root
        "app/b/open.h": "", "app/b/closed.h": "",
        "app/shell/root.cpp": '#include "app/a/a.h"\n#include "app/b/closed.h"\n',
        "app/stray.cpp": "",                                              # refused: no layer
    }
    expected = {
        "core/shared/up.cpp:1", "core/data/app.cpp:1", "app/a/side.cpp:1", "app/a/bare.cpp:1",
        "app/stray.cpp",
    }
    with tempfile.TemporaryDirectory() as root:
        for path, text in tree.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        found = {problem.split(": ", 1)[0] for problem in check(root, rules)}
        gone = check(root, rules + "app/b -> app/a/missing.h\n")
    failures = []
    if found != expected:
        failures.append(f"refused {sorted(found)}, expected {sorted(expected)}")
    if not any("app/a/missing.h does not exist" in problem for problem in gone):
        failures.append("a rule naming a missing header was not reported")
    for failure in failures:
        print("self-test:", failure)
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = argv[1]
    rules_path = argv[2] if len(argv) == 3 else os.path.join(root, "tools", "layers.txt")
    with open(rules_path, encoding="utf-8") as f:
        problems = check(root, f.read())
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) against the layers in {rules_path}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
