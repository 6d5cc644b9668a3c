#!/usr/bin/env python3
"""tools/check-layering.py over small trees of packages: what it lets through
and the line it prints for each kind of violation."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check-layering.py")

# low at the bottom; mid and peer use it and not each other; top uses mid.
TOP = """orvo_add_package(low)
orvo_add_package(mid  USES low)  # a comment
orvo_add_package(peer USES low)
orvo_add_package(top  USES mid)
"""
BASE = {
    "CMakeLists.txt": TOP,
    "low/CMakeLists.txt": "orvo_package(orvo_low)\n",
    "low/low.h": "#pragma once\n",
    "mid/CMakeLists.txt": "orvo_package(orvo_mid)\n",
    "mid/mid.h": '#include "low/low.h"\n',
    "peer/CMakeLists.txt": "orvo_package(orvo_peer)\n",
    "peer/peer.h": '#include "low/low.h"\n',
    "top/CMakeLists.txt": "orvo_package(orvo_top)\n",
    "top/top.cpp": '#include "mid/mid.h"\n',
}


def run(changes):
    with tempfile.TemporaryDirectory() as root:
        for path, text in {**BASE, **changes}.items():
            if text is None:
                continue
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)
        return done.returncode, done.stdout.splitlines()


class CheckLayeringTest(unittest.TestCase):
    def test_passes(self):
        cases = [
            ({}, "includes of packages that the uses reach"),
            ({"top/top.h": '#include "low/low.h"\n'}, "low is reached through mid's use of it"),
            ({"CMakeLists.txt": "".join(reversed(TOP.splitlines(keepends=True)))},
             "a package named before the packages it uses"),
            ({"mid/a.h": "#pragma once\n", "mid/b.h": '#include "a.h"\n'}, "an include beside the file"),
            ({"mid/c.h": '#include "mid/mid.h"\n#include <vector>\n'}, "its own package; angle brackets"),
            ({"mid/CMakeLists.txt": 'message("(text #1)")  # orvo_package(x orvo_top)\norvo_package(orvo_mid)\n'},
             "brackets in quotes and a command in a comment are no declarations"),
            ({"top/CMakeLists.txt": "orvo_package(orvo_top orvo_low PkgConfig::X)\n"},
             "a link to a package the uses reach, and one from outside the project"),
        ]
        for changes, note in cases:
            with self.subTest(note):
                self.assertEqual(run(changes), (0, []))

    def test_fails(self):
        cases = [
            ({"low/low.cpp": '#include "mid/mid.h"\n'},
             ["low/low.cpp:1: includes mid/mid.h, but low does not use mid"],
             "an include of a package that uses this one"),
            ({"mid/x.cpp": '\n#include "peer/peer.h"\n'},
             ["mid/x.cpp:2: includes peer/peer.h, but mid does not use peer"],
             "an include of a package beside it, on line 2"),
            ({"mid/CMakeLists.txt": "orvo_package(orvo_mid orvo_peer)\n", "mid/x.cpp": '#include "peer/peer.h"\n'},
             ["mid/CMakeLists.txt: links orvo_peer, but mid does not use peer",
              "mid/x.cpp:1: includes peer/peer.h, but mid does not use peer"],
             "linked in the package's own CMake file, yet not among its uses"),
            ({"CMakeLists.txt": TOP.replace("orvo_add_package(low)", "orvo_add_package(low USES top)")},
             ["CMakeLists.txt: the packages use each other in a cycle: low -> top -> mid -> low"],
             "a cycle of uses"),
            ({"top/y.cpp": '#include "tests/support/t.h"\n', "tests/support/t.h": "#pragma once\n"},
             ["top/y.cpp:1: includes tests/support/t.h, which is in no package"],
             "an include of the project outside every package"),
            ({"extra/CMakeLists.txt": "orvo_package(orvo_extra)\n"},
             ["extra: no orvo_add_package in CMakeLists.txt names it"],
             "a package that the graph leaves out"),
            ({"CMakeLists.txt": TOP + "orvo_add_package(gone)\n"},
             ["CMakeLists.txt: orvo_add_package names gone, which holds no package"],
             "a folder without a package"),
            ({"CMakeLists.txt": TOP + "orvo_add_package(low)\n"},
             ["CMakeLists.txt: orvo_add_package names low twice"],
             "a package named twice"),
            ({"CMakeLists.txt": TOP.replace("USES mid", "USES mid gone")},
             ["CMakeLists.txt: top uses gone, which holds no package"],
             "a use of a folder without a package"),
        ]
        for changes, lines, note in cases:
            with self.subTest(note):
                self.assertEqual(run(changes), (1, lines))

    # A program and its library in one folder, linked with
    # target_link_libraries: both count as the folder's links.
    def test_reads_add_library_and_target_link_libraries(self):
        helper = {
            "CMakeLists.txt": TOP + "orvo_add_package(helper USES low)\n",
            "helper/CMakeLists.txt": "add_library(orvo_helper STATIC a.cpp)\n"
                                     "target_link_libraries(orvo_helper PUBLIC orvo_low PkgConfig::X\n"
                                     "  PRIVATE orvo_options)\n"
                                     "add_executable(orvo-helper main.cpp)\n"
                                     "target_link_libraries(orvo-helper PRIVATE orvo_helper orvo_mid)\n",
            "helper/a.cpp": '#include "low/low.h"\n',
        }
        self.assertEqual(run(helper),
                         (1, ["helper/CMakeLists.txt: links orvo_mid, but helper does not use mid"]))
        helper["helper/CMakeLists.txt"] = helper["helper/CMakeLists.txt"].replace(" orvo_mid)", ")")
        self.assertEqual(run(helper), (0, []))
        helper["helper/main.cpp"] = '#include "mid/mid.h"\n'
        self.assertEqual(run(helper), (1, ["helper/main.cpp:1: includes mid/mid.h, but helper does not use mid"]))


if __name__ == "__main__":
    unittest.main()
