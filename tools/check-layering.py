#!/usr/bin/env python3
"""Checks every package's includes against the graph of packages that the top
CMakeLists.txt declares.

A package is a folder whose CMakeLists.txt makes a library or a program
(orvo_package, add_library, add_executable). The top CMakeLists.txt names
each package with orvo_add_package(DIR USES DIRS...): the packages it uses.
The check fails on
  - a cycle among the packages' uses;
  - a package that no orvo_add_package names, or a use of a folder that holds
    no package;
  - a package whose CMake links name a package of the project that its uses
    do not reach (what it uses, and what those use in turn);
  - a quoted #include in a package's sources that names another package
    which its uses do not reach.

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
LINK_KEYWORDS = ("PUBLIC", "PRIVATE", "INTERFACE")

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
        self.uses = None  # the folders orvo_add_package names; None when it names none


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
        commands = list(cmake_commands(os.path.join(dirpath, "CMakeLists.txt")))
        for name, args in commands:
            if name in TARGET_COMMANDS and args:
                package.targets.add(args[0])
                if name == "orvo_package":
                    package.links.update(args[1:])
        for name, args in commands:
            if name == "target_link_libraries" and args and args[0] in package.targets:
                package.links.update(a for a in args[1:] if a not in LINK_KEYWORDS)
        if package.targets:
            packages[rel] = package
    return packages


def read_uses(root, packages, problems):
    for name, args in cmake_commands(os.path.join(root, "CMakeLists.txt")):
        if name != "orvo_add_package" or not args:
            continue
        folder, rest = args[0], args[1:]
        if rest and rest[0] == "USES":
            rest = rest[1:]
        if folder not in packages:
            problems.append(f"CMakeLists.txt: orvo_add_package names {folder}, which holds no package")
            continue
        if packages[folder].uses is not None:
            problems.append(f"CMakeLists.txt: orvo_add_package names {folder} twice")
            continue
        packages[folder].uses = []
        for used in rest:
            if used not in packages:
                problems.append(f"CMakeLists.txt: {folder} uses {used}, which holds no package")
            else:
                packages[folder].uses.append(used)
    for folder, package in sorted(packages.items()):
        if package.uses is None:
            problems.append(f"{folder}: no orvo_add_package in CMakeLists.txt names it")


def find_cycle(packages):
    """One cycle among the packages' uses, as a list of folders that starts
    and ends with the same one, or None."""
    state = {}  # folder -> "open" while its uses are walked, "done" after

    def walk(folder, path):
        state[folder] = "open"
        path.append(folder)
        for used in packages[folder].uses or []:
            if state.get(used) == "open":
                return path[path.index(used):] + [used]
            if used not in state:
                cycle = walk(used, path)
                if cycle:
                    return cycle
        path.pop()
        state[folder] = "done"
        return None

    for folder in sorted(packages):
        if folder not in state:
            cycle = walk(folder, [])
            if cycle:
                return cycle
    return None


def owner(path, packages):
    """The package whose folder holds `path` (relative to the root), or None."""
    best = None
    for folder in packages:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def reachable(package, packages):
    """The packages that the uses of `package` reach, itself left out."""
    seen, todo = set(), [package.folder]
    while todo:
        for used in packages[todo.pop()].uses or []:
            if used not in seen:
                seen.add(used)
                todo.append(used)
    seen.discard(package.folder)
    return seen


def check(root):
    problems = []
    packages = find_packages(root)
    read_uses(root, packages, problems)
    cycle = find_cycle(packages)
    if cycle:
        problems.append("CMakeLists.txt: the packages use each other in a cycle: " + " -> ".join(cycle))
    by_target = {t: p.folder for p in packages.values() for t in p.targets}
    top_dirs = {name for name in os.listdir(root) if os.path.isdir(os.path.join(root, name))}

    for folder, package in sorted(packages.items()):
        if package.uses is None:
            continue
        allowed = reachable(package, packages)
        for target in sorted(package.links):
            used = by_target.get(target)
            if used and used != folder and used not in allowed:
                problems.append(f"{folder}/CMakeLists.txt: links {target}, but {folder} does not use {used}")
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
                    if target_folder != folder and target_folder not in allowed:
                        problems.append(f"{where}, but {folder} does not use {target_folder}")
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
