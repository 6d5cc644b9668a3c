#!/usr/bin/env python3
"""tools/check-layering.py over small trees of packages: what it lets through
and the line it prints for each kind of violation."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check-layering.py")

# Three layers: low, then mid and peer side by side, then top.
TOP = """orvo_layer(low)
orvo_layer(mid peer)  # two packages of one layer
orvo_layer(top)
"""
BASE = {
    "CMakeLists.txt": TOP,
    "low/CMakeLists.txt": "orvo_package(orvo_low)\n",
    "low/low.h": "#pragma once\n",
    "mid/CMakeLists.txt": "orvo_package(orvo_mid orvo_low)\n",
    "mid/mid.h": '#include "low/low.h"\n',
    "peer/CMakeLists.txt": "orvo_package(orvo_peer orvo_low)\n",
    "peer/peer.h": "#pragma once\n",
    "top/CMakeLists.txt": "orvo_package(orvo_top orvo_mid)\n",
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
            ({}, "includes of lower layers that the dependencies declare"),
            ({"top/top.h": '#include "low/low.h"\n'}, "low is reached through mid's dependency"),
            ({"mid/a.h": "#pragma once\n", "mid/b.h": '#include "a.h"\n'}, "an include beside the file"),
            ({"mid/c.h": '#include "mid/mid.h"\n#include <vector>\n'}, "its own package; angle brackets"),
            ({"mid/CMakeLists.txt": 'message("(text #1)")  # orvo_package(x orvo_top)\norvo_package(orvo_mid orvo_low)\n'},
             "brackets in quotes and a command in a comment are no declarations"),
        ]
        for changes, note in cases:
            with self.subTest(note):
                self.assertEqual(run(changes), (0, []))

    def test_fails(self):
        cases = [
            ({"low/low.cpp": '#include "mid/mid.h"\n'},
             ["low/low.cpp:1: includes mid/mid.h: mid is in a layer above low"],
             "an include of a layer above"),
            ({"mid/x.cpp": '\n#include "peer/peer.h"\n'},
             ["mid/x.cpp:2: includes peer/peer.h: peer is in the same layer as mid"],
             "an include of the same layer, on line 2"),
            ({"mid/CMakeLists.txt": "orvo_package(orvo_mid orvo_low orvo_peer)\n", "mid/x.cpp": '#include "peer/peer.h"\n'},
             ["mid/CMakeLists.txt: declares orvo_peer: peer is in the same layer as mid",
              "mid/x.cpp:1: includes peer/peer.h: peer is in the same layer as mid"],
             "declared, and of the same layer all the same"),
            ({"peer/x.cpp": '#include "low/low.h"\n', "peer/CMakeLists.txt": "orvo_package(orvo_peer)\n"},
             ["peer/x.cpp:1: includes low/low.h: peer does not declare a dependency that reaches low"],
             "a lower layer that no dependency reaches"),
            ({"top/y.cpp": '#include "tests/support/t.h"\n', "tests/support/t.h": "#pragma once\n"},
             ["top/y.cpp:1: includes tests/support/t.h, which is in no package"],
             "an include of the project outside every package"),
            ({"extra/CMakeLists.txt": "orvo_package(orvo_extra)\n"},
             ["extra: in no layer (place it with orvo_layer in CMakeLists.txt)"],
             "a package that no layer places"),
            ({"CMakeLists.txt": TOP + "orvo_layer(gone)\n"},
             ["CMakeLists.txt: orvo_layer names gone, which holds no package"],
             "a layer of a folder without a package"),
        ]
        for changes, lines, note in cases:
            with self.subTest(note):
                self.assertEqual(run(changes), (1, lines))

    # A program and its library in one folder, linked with
    # target_link_libraries: both count as the folder's declarations.
    def test_reads_add_library_and_target_link_libraries(self):
        helper = {
            "CMakeLists.txt": TOP + "orvo_layer(helper)\n",
            "helper/CMakeLists.txt": "add_library(orvo_helper STATIC a.cpp)\n"
                                     "target_link_libraries(orvo_helper PUBLIC orvo_low PkgConfig::X\n"
                                     "  PRIVATE orvo_options)\n"
                                     "add_executable(orvo-helper main.cpp)\n"
                                     "target_link_libraries(orvo-helper PRIVATE orvo_helper)\n",
            "helper/a.cpp": '#include "low/low.h"\n',
        }
        self.assertEqual(run(helper), (0, []))
        helper["helper/main.cpp"] = '#include "mid/mid.h"\n'
        self.assertEqual(run(helper),
                         (1, ["helper/main.cpp:1: includes mid/mid.h: helper does not declare a dependency that reaches mid"]))


if __name__ == "__main__":
    unittest.main()
