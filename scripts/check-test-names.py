#!/usr/bin/env python3
"""Checks that two builds list the same CTest names for every test program both of them build,
and that no name holds a printed parameter value (GoogleTest's "GetParam() = ..." or raw
"N-byte object <...>" bytes, which hold addresses and change from run to run) or a blank.
Programs that only one build has (the sanitizer build leaves some out) are named, not compared.
Usage: check-test-names.py BUILD_DIR BUILD_DIR. Prints what differs and exits with 1."""

import json
import re
import subprocess
import sys
from collections import defaultdict
from pathlib import Path

PRINTED_VALUE = re.compile(r"GetParam\(\) =|-byte object|\s")


def names_by_program(build):
    """{program file name: set of test names} of the tests CTest lists in `build`."""
    listing = subprocess.run(["ctest", "--test-dir", str(build), "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    programs = defaultdict(set)
    for test in json.loads(listing)["tests"]:
        command = test.get("command") or ["(no command)"]
        programs[Path(command[0]).name].add(test["name"])
    return programs


def main(first, second):
    builds = [Path(first), Path(second)]
    listed = [names_by_program(build) for build in builds]
    faults = 0
    for build, programs in zip(builds, listed):
        for program, names in sorted(programs.items()):
            for name in sorted(n for n in names if PRINTED_VALUE.search(n)):
                print(f"{build}: {program}: the name holds a printed value: {name!r}")
                faults += 1
    shared = listed[0].keys() & listed[1].keys()
    for build, programs in zip(builds, listed):
        for program in sorted(programs.keys() - shared):
            print(f"note: only {build} builds {program}; its names are not compared")
    for program in sorted(shared):
        for build, own, other in ((builds[0], *listed), (builds[1], *reversed(listed))):
            for name in sorted(own[program] - other[program]):
                print(f"{build}: {program}: only this build lists {name!r}")
                faults += 1
    if faults:
        print(f"{faults} test names hold a printed value or are not in both {first} and {second}")
        return 1
    count = sum(len(listed[0][program]) for program in shared)
    print(f"{count} test names of {len(shared)} programs are the same in both builds")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: check-test-names.py BUILD_DIR BUILD_DIR")
    sys.exit(main(sys.argv[1], sys.argv[2]))
