#!/usr/bin/env python3
"""Checks that the #include arrows between the top-level folders point down the layers of
cmake/layers.txt. An include <korvane/NAME/...> belongs to the folder whose include root
holds korvane/NAME, a generated <korvane/gen/STEM.h> to the folder of the module STEM.asn or
of the operation table STEM.optab, and a header the build writes (a korvane/... path under a
binary folder in a folder's CMake files) to that folder. Prints each offending include as file:line and exits with 1."""

import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LAYERS = ROOT / "cmake" / "layers.txt"
SOURCE_SUFFIXES = {".h", ".hpp", ".c", ".cc", ".cpp", ".ipp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"](korvane/[^">]+)[">]')
BUILT_HEADER = re.compile(r'BINARY_DIR\}[^"\s]*/(korvane/[\w.]+)')


def read_layers():
    """The layer of each folder, and the include allowances as {(path, folder): line}."""
    levels, allowances = {}, {}
    level = 0
    for number, line in enumerate(LAYERS.read_text().splitlines(), 1):
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        if words[0] == "allow":
            if len(words) != 4 or words[1] not in ("include", "link"):
                sys.exit(f"{LAYERS}:{number}: expected `allow include|link <path> <folder>`")
            if words[1] == "include":
                allowances[(words[2].rstrip("/"), words[3])] = number
            continue
        for folder in words:
            levels[folder] = level
        level += 1
    return levels, allowances


def tree_files():
    """The files of the tree, relative to ROOT: git's view where there is one."""
    try:
        listing = subprocess.run(
            ["git", "-C", str(ROOT), "ls-files", "--cached", "--others", "--exclude-standard"],
            check=True, capture_output=True, text=True).stdout
        return [Path(line) for line in listing.splitlines() if (ROOT / line).is_file()]
    except (OSError, subprocess.CalledProcessError):
        return [p.relative_to(ROOT) for p in ROOT.rglob("*")
                if p.is_file() and not any(part.startswith((".", "build")) for part in
                                           p.relative_to(ROOT).parts)]


def key_of(include):
    """What decides the owner of an include: korvane/NAME, or the whole path under korvane/gen."""
    parts = include.split("/")
    return include if parts[1] == "gen" else "/".join(parts[:2])


def owners(files):
    """{include key: top-level folder}, and the keys that two folders claim."""
    owner, clashes = {}, []

    def claim(key, folder, where):
        if owner.setdefault(key, folder) != folder:
            clashes.append(f"{where}: <{key}> is provided by both {owner[key]} and {folder}")

    for path in files:
        parts = path.parts
        if "include" in parts[:-1]:
            at = parts.index("include")
            if parts[at + 1:at + 2] == ("korvane",) and len(parts) > at + 2:
                claim(f"korvane/{parts[at + 2]}", parts[0], path)
        if path.suffix in (".asn", ".optab"):
            claim(f"korvane/gen/{path.name.split('.')[0].replace('-', '_')}.h", parts[0], path)
        if path.name == "CMakeLists.txt" or path.suffix == ".cmake":
            for match in BUILT_HEADER.finditer((ROOT / path).read_text()):
                claim(key_of(match.group(1)), parts[0], path)
    return owner, clashes


def main():
    levels, allowances = read_layers()
    files = tree_files()
    owner, problems = owners(files)
    used = set()
    checked = 0
    for path in files:
        if path.suffix not in SOURCE_SUFFIXES or len(path.parts) < 2:
            continue
        folder = path.parts[0]
        if folder not in levels:
            problems.append(f"{path}: the folder {folder} has no layer in {LAYERS.name}")
            continue
        text = (ROOT / path).read_text(errors="replace")
        for number, line in enumerate(text.splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            checked += 1
            include = match.group(1)
            other = owner.get(key_of(include))
            if other is None:
                problems.append(f"{path}:{number}: no folder provides <{include}>")
            elif other != folder and levels.get(other, len(levels)) >= levels[folder]:
                allowance = next((a for a in allowances if a[1] == other and
                                  (path.as_posix() + "/").startswith(a[0] + "/")), None)
                if allowance:
                    used.add(allowance)
                else:
                    where = "beside" if levels.get(other) == levels[folder] else "above"
                    problems.append(f"{path}:{number}: {folder} includes <{include}> of {other}, "
                                    f"a layer {where} it")
    for (where, folder), number in allowances.items():
        if (where, folder) not in used:
            problems.append(f"{LAYERS}:{number}: nothing under {where} includes {folder} any "
                            "more: remove the allowance")
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print(f"layers: {checked} korvane/ includes point down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
