#!/usr/bin/env python3
"""Checks every package's includes against its place in the layers and the
dependencies it declares in CMake.

A package is a folder whose CMakeLists.txt makes a library or a program
(orvo_package, add_library, add_executable). The top CMakeLists.txt places
each package in a layer with orvo_layer(DIRS...), lowest layer first. Each
quoted #include in a package's sources that names another package must:
  - name a package of a lower layer, never one of the same layer or above;
  - name a package that its declared dependencies reach (the targets it links
    in CMake, and what those link in turn).
A declared dependency on a package of the same layer or above fails too, and
so does a package that no orvo_layer places.

Usage:
  python3 tools/check-layering.py [--root DIR]
Prints one line for each violation and exits 1 when there is any.
"""

import argparse
import os
import re
import sys

# Folders that hold no package of the program: tests, benchmarks and fuzz
# targets may use any package.
SKIPPED_DIRS = {".git", "build", "tests", "bench", "fuzz", "third_party", "docs", "tools", "cmake"}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
TARGET_COMMANDS = ("orvo_package", "add_library", "add_executable")

COMMAND = re.compile(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(([^()]*)\)", re.S)
QUOTED = re.compile(r'"(?:[^"\\]|\\.)*"', re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def cmake_commands(path):
    """The (name, arguments) of every command of a CMake file, in order."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    # Comments run from an unquoted "#" to the end of the line.
    lines = []
    for line in text.splitlines():
        quoted = False
        for i, ch in enumerate(line):
            if ch == '"':
                quoted = not quoted
            elif ch == "#" and not quoted:
                line = line[:i]
                break
        lines.append(line)
    # No name that matters here is quoted, and quoted text may hold brackets.
    text = QUOTED.sub('""', "\n".join(lines))
    for m in COMMAND.finditer(text):
        yield m.group(1).lower(), m.group(2).split()


class Package:
    def __init__(self, folder):
        self.folder = folder  # relative to the root, with "/"
        self.targets = set()
        self.links = set()  # every target named by its links, the project's or not
        self.layer = None


def find_packages(root):
    packages = {}
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root).replace(os.sep, "/")
        if rel == ".":
            dirnames[:] = [d for d in dirnames if d not in SKIPPED_DIRS and not d.startswith("build")]
            continue
        dirnames.sort()
        if "CMakeLists.txt" not in filenames:
            continue
        package = Package(rel)
        for name, args in cmake_commands(os.path.join(dirpath, "CMakeLists.txt")):
            if name in TARGET_COMMANDS and args:
                package.targets.add(args[0])
                if name == "orvo_package":
                    package.links.update(args[1:])
        for name, args in cmake_commands(os.path.join(dirpath, "CMakeLists.txt")):
            if name == "target_link_libraries" and args and args[0] in package.targets:
                package.links.update(a for a in args[1:] if a not in ("PUBLIC", "PRIVATE", "INTERFACE"))
        if package.targets:
            packages[rel] = package
    return packages


def read_layers(root, packages, problems):
    top = os.path.join(root, "CMakeLists.txt")
    layer = 0
    for name, args in cmake_commands(top):
        if name != "orvo_layer":
            continue
        for folder in args:
            if folder not in packages:
                problems.append(f"CMakeLists.txt: orvo_layer names {folder}, which holds no package")
            elif packages[folder].layer is not None:
                problems.append(f"CMakeLists.txt: {folder} is placed in two layers")
            else:
                packages[folder].layer = layer
        layer += 1
    for folder, package in sorted(packages.items()):
        if package.layer is None:
            problems.append(f"{folder}: in no layer (place it with orvo_layer in CMakeLists.txt)")


def owner(path, packages):
    """The package whose folder holds `path` (relative to the root), or None."""
    best = None
    for folder in packages:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def reachable(package, packages, by_target):
    """The packages that the declared dependencies of `package` reach."""
    seen, todo = set(), [package.folder]
    while todo:
        for target in packages[todo.pop()].links:
            folder = by_target.get(target)
            if folder and folder not in seen:
                seen.add(folder)
                todo.append(folder)
    seen.discard(package.folder)
    return seen


def describe(user, used):
    if used.layer == user.layer:
        return f"{used.folder} is in the same layer as {user.folder}"
    return f"{used.folder} is in a layer above {user.folder}"


def check(root):
    problems = []
    packages = find_packages(root)
    read_layers(root, packages, problems)
    by_target = {t: p.folder for p in packages.values() for t in p.targets}
    top_dirs = {name for name in os.listdir(root) if os.path.isdir(os.path.join(root, name))}

    for folder, package in sorted(packages.items()):
        if package.layer is None:
            continue
        for target in sorted(package.links):
            used = packages.get(by_target.get(target, ""))
            if used and used is not package and used.layer is not None and used.layer >= package.layer:
                problems.append(f"{folder}/CMakeLists.txt: declares {target}: {describe(package, used)}")
        allowed = reachable(package, packages, by_target)
        base = os.path.join(root, folder)
        for name in sorted(os.listdir(base)):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = f"{folder}/{name}"
            with open(os.path.join(base, name), encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    included = m.group(1)
                    if os.path.exists(os.path.join(base, included)) and "/" not in included:
                        continue  # beside the file: the same package
                    target_folder = owner(included, packages)
                    where = f"{path}:{number}: includes {included}"
                    if target_folder is None:
                        if included.split("/")[0] in top_dirs:
                            problems.append(f"{where}, which is in no package")
                        continue
                    if target_folder == folder:
                        continue
                    used = packages[target_folder]
                    if used.layer is not None and used.layer >= package.layer:
                        problems.append(f"{where}: {describe(package, used)}")
                    elif target_folder not in allowed:
                        problems.append(f"{where}: {folder} does not declare a dependency that reaches {target_folder}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    args = parser.parse_args()
    problems = check(args.root)
    for line in problems:
        print(line)
    if problems:
        print(f"layering: {len(problems)} violation(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
