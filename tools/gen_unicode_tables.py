#!/usr/bin/env python3
"""Generates internal/text/unicode_tables.{h,cpp}, everything the program takes
from the Unicode character database:
  - the character properties that text measurement needs (grapheme cluster
    break, emoji, East Asian width, white space), packed one byte per code
    point in a three-stage table;
  - the code points that escaping shows as they are: a letter, mark, number,
    punctuation or symbol (quoting adds the ASCII space itself), as sorted
    ranges.

Usage:
  python3 tools/gen_unicode_tables.py            write the two files
  python3 tools/gen_unicode_tables.py --check    exit 1 if they are out of date
Options:
  --ucd DIR   the Unicode 15.0 character database (default third_party/unicode-15.0,
              the repository's own copy of the files read)
"""

import argparse
import hashlib
import os
import re
import sys

UNICODE_VERSION = "15.0.0"
MAX_CP = 0x110000

# The repository's copy of the inputs, relative to its root: a newer system's
# character database must not change the tables.
DEFAULT_UCD = "third_party/unicode-15.0"

OUTPUTS = ("internal/text/unicode_tables.h", "internal/text/unicode_tables.cpp")

INPUTS = [
    "auxiliary/GraphemeBreakProperty.txt",
    "emoji/emoji-data.txt",
    "EastAsianWidth.txt",
    "PropList.txt",
    "UnicodeData.txt",
]

# A line of each property file's header that names its version; tables from
# other versions would change widths silently. UnicodeData.txt has no header:
# its digest in the generated files names it.
VERSION_MARKS = {
    "auxiliary/GraphemeBreakProperty.txt": "# GraphemeBreakProperty-15.0.0.txt",
    "emoji/emoji-data.txt": "# Used with Emoji Version 15.0 ",
    "EastAsianWidth.txt": "# EastAsianWidth-15.0.0.txt",
    "PropList.txt": "# PropList-15.0.0.txt",
}

# General categories whose code points print: letters, marks, numbers,
# punctuation, symbols and space separators (Zs); the line and paragraph
# separators (Zl, Zp) do not.
PRINTABLE_CATEGORIES = set("LMNPS")
SPACE_SEPARATOR = "Zs"

# Grapheme_Cluster_Break values in the order of the C++ enum GraphemeBreak.
GCB_VALUES = [
    "Other", "CR", "LF", "Control", "Extend", "ZWJ", "Regional_Indicator",
    "Prepend", "SpacingMark", "L", "V", "T", "LV", "LVT",
]

BIT_EXT_PICT = 0x10
BIT_EMOJI_PRES = 0x20
BIT_WIDE = 0x40
BIT_WHITE_SPACE = 0x80

# Unassigned code points in these ranges are Wide by default, before the
# file's explicit lines apply (the header of EastAsianWidth.txt says so).
EAW_WIDE_DEFAULTS = [
    (0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF),
    (0x20000, 0x2FFFD), (0x30000, 0x3FFFD),
]

LINE = re.compile(r"^([0-9A-Fa-f]+)(?:\.\.([0-9A-Fa-f]+))?\s*;\s*([A-Za-z_]+)")


def read_ranges(path):
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            m = LINE.match(line)
            if not m:
                raise SystemExit(f"{path}: cannot read line: {raw.rstrip()}")
            lo = int(m.group(1), 16)
            hi = int(m.group(2), 16) if m.group(2) else lo
            yield lo, hi, m.group(3)


def check_inputs(ucd):
    for name in INPUTS:
        path = os.path.join(ucd, name)
        try:
            with open(path, encoding="utf-8") as f:
                head = f.read(2048)
        except OSError as e:
            raise SystemExit(f"cannot read {path}: {e.strerror} "
                             f"(the repository keeps the Unicode {UNICODE_VERSION} files in {DEFAULT_UCD})")
        mark = VERSION_MARKS.get(name)
        if mark is not None and mark not in head:
            raise SystemExit(f"{path} is not the Unicode {UNICODE_VERSION} file "
                             f"(no line starting {mark.strip()!r})")


def build_properties(ucd):
    props = bytearray(MAX_CP)
    gcb_index = {name: i for i, name in enumerate(GCB_VALUES)}
    for lo, hi, value in read_ranges(os.path.join(ucd, INPUTS[0])):
        if value not in gcb_index:
            raise SystemExit(f"unknown Grapheme_Cluster_Break value {value}")
        for cp in range(lo, hi + 1):
            props[cp] = (props[cp] & 0xF0) | gcb_index[value]
    for lo, hi, value in read_ranges(os.path.join(ucd, INPUTS[1])):
        bit = {"Extended_Pictographic": BIT_EXT_PICT,
               "Emoji_Presentation": BIT_EMOJI_PRES}.get(value, 0)
        for cp in range(lo, hi + 1):
            props[cp] |= bit
    wide = bytearray(MAX_CP)
    for lo, hi in EAW_WIDE_DEFAULTS:
        for cp in range(lo, hi + 1):
            wide[cp] = 1
    for lo, hi, value in read_ranges(os.path.join(ucd, INPUTS[2])):
        for cp in range(lo, hi + 1):
            wide[cp] = 1 if value in ("W", "F") else 0
    for cp in range(MAX_CP):
        if wide[cp]:
            props[cp] |= BIT_WIDE
    for lo, hi, value in read_ranges(os.path.join(ucd, INPUTS[3])):
        if value == "White_Space":
            for cp in range(lo, hi + 1):
                props[cp] |= BIT_WHITE_SPACE
    return props


def categories(path):
    """(code point, general category) for every code point UnicodeData.txt
    assigns, the ranges it gives by their first and last lines included."""
    first = None
    with open(path, encoding="ascii") as f:
        for line in f:
            fields = line.split(";")
            code, name, cat = int(fields[0], 16), fields[1], fields[2]
            if name.endswith(", First>"):
                first = code
                continue
            if name.endswith(", Last>"):
                for c in range(first, code + 1):
                    yield c, cat
                continue
            yield code, cat


def printable_ranges(ucd):
    out = []
    for code, cat in categories(os.path.join(ucd, "UnicodeData.txt")):
        if cat[0] not in PRINTABLE_CATEGORIES and cat != SPACE_SEPARATOR:
            continue
        if out and out[-1][1] == code - 1:
            out[-1][1] = code
        else:
            out.append([code, code])
    return out


def split_blocks(data, block):
    """Deduplicates `data` into blocks of `block` entries; returns the index
    of each block and the concatenated unique blocks."""
    index, unique, seen = [], [], {}
    for start in range(0, len(data), block):
        chunk = tuple(data[start:start + block])
        if chunk not in seen:
            seen[chunk] = len(unique)
            unique.append(chunk)
        index.append(seen[chunk])
    flat = [v for chunk in unique for v in chunk]
    return index, flat


def element_size(values):
    return 1 if max(values) < 256 else 2


def build_stages(props):
    """Chooses the three-stage split of the 21-bit code point with the
    smallest tables."""
    best = None
    for low in range(4, 9):
        leaf_index, leaves = split_blocks(props, 1 << low)
        for mid in range(2, 9):
            if low + mid >= 21:
                continue
            mid_index, mids = split_blocks(leaf_index, 1 << mid)
            size = (len(mid_index) * element_size(mid_index) +
                    len(mids) * element_size(mids) + len(leaves))
            if best is None or size < best[0]:
                best = (size, low, mid, mid_index, mids, leaves)
    return best


def c_array(ctype, name, values, per_line=16):
    lines = [f"alignas(64) const {ctype} {name}[{len(values)}] = {{"]
    for start in range(0, len(values), per_line):
        chunk = values[start:start + per_line]
        lines.append("    " + ", ".join(str(v) for v in chunk) + ",")
    lines.append("};")
    return "\n".join(lines)


def ctype_for(values):
    return "std::uint8_t" if element_size(values) == 1 else "std::uint16_t"


def header_comment(ucd, shown):
    lines = [
        "// Generated by tools/gen_unicode_tables.py from the Unicode "
        f"{UNICODE_VERSION} character database. Do not edit.",
        "// Regenerate: python3 tools/gen_unicode_tables.py"
        + ("" if shown == DEFAULT_UCD else f" --ucd {shown}"),
        f"// Inputs, in {shown} (SHA-256):",
    ]
    for name in INPUTS:
        with open(os.path.join(ucd, name), "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        lines.append(f"//   {name} {digest}")
    return "\n".join(lines)


def render(ucd, shown):
    check_inputs(ucd)
    props = build_properties(ucd)
    size, low, mid, mid_index, mids, leaves = build_stages(props)
    printable = printable_ranges(ucd)
    printable_lines = "\n".join(f"    {{0x{lo:04X}, 0x{hi:04X}}}," for lo, hi in printable)
    top_shift = low + mid
    comment = header_comment(ucd, shown)
    gcb_enum = "\n".join(f"  {name.replace('_', '')}," for name in GCB_VALUES)
    header = f"""{comment}
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvo::text {{

// Grapheme_Cluster_Break values, in the low four bits of a property byte.
enum class GraphemeBreak : std::uint8_t {{
{gcb_enum}
}};

// The other bits of a property byte.
inline constexpr std::uint8_t kGraphemeBreakMask = 0x0F;
inline constexpr std::uint8_t kExtendedPictographic = 0x{BIT_EXT_PICT:02X};
inline constexpr std::uint8_t kEmojiPresentation = 0x{BIT_EMOJI_PRES:02X};
inline constexpr std::uint8_t kEastAsianWide = 0x{BIT_WIDE:02X};  // Wide or Fullwidth
inline constexpr std::uint8_t kWhiteSpace = 0x{BIT_WHITE_SPACE:02X};

namespace detail {{
inline constexpr int kLeafShift = {low};
inline constexpr int kTopShift = {top_shift};
extern const {ctype_for(mid_index)} kPropsTop[{len(mid_index)}];
extern const {ctype_for(mids)} kPropsMiddle[{len(mids)}];
extern const std::uint8_t kPropsLeaf[{len(leaves)}];
}}  // namespace detail

// The property byte of a code point; `cp` must be below 0x110000.
inline std::uint8_t CodePointProperties(char32_t cp) {{
  using namespace detail;
  unsigned middle = kPropsTop[cp >> kTopShift];
  unsigned leaf = kPropsMiddle[(middle << (kTopShift - kLeafShift)) |
                               ((cp >> kLeafShift) & ((1u << (kTopShift - kLeafShift)) - 1))];
  return kPropsLeaf[(leaf << kLeafShift) | (cp & ((1u << kLeafShift) - 1))];
}}

constexpr GraphemeBreak BreakOf(std::uint8_t props) {{
  return static_cast<GraphemeBreak>(props & kGraphemeBreakMask);
}}

// Inclusive ranges of the code points that print (graphic characters and
// space separators), sorted and disjoint.
struct CodePointRange {{
  char32_t first;
  char32_t last;
}};

extern const CodePointRange kPrintableRanges[{len(printable)}];
inline constexpr std::size_t kPrintableRangeCount = {len(printable)};

}}  // namespace orvo::text
"""
    source = f"""{comment}
#include "internal/text/unicode_tables.h"

namespace orvo::text {{

namespace detail {{

// {size} bytes in all.
{c_array(ctype_for(mid_index), "kPropsTop", mid_index)}

{c_array(ctype_for(mids), "kPropsMiddle", mids)}

{c_array("std::uint8_t", "kPropsLeaf", list(leaves))}

}}  // namespace detail

const CodePointRange kPrintableRanges[{len(printable)}] = {{
{printable_lines}
}};

}}  // namespace orvo::text
"""
    return header, source


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--ucd", default=DEFAULT_UCD)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()

    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    # The default is found from the root, wherever the generator is run from.
    ucd = os.path.join(root, DEFAULT_UCD) if args.ucd == DEFAULT_UCD else args.ucd
    outputs = dict(zip((os.path.join(root, path) for path in OUTPUTS), render(ucd, args.ucd)))

    if args.check:
        stale = []
        for path, text in outputs.items():
            try:
                with open(path, encoding="utf-8") as f:
                    current = f.read()
            except FileNotFoundError:
                current = None
            if current != text:
                stale.append(os.path.relpath(path, root))
        if stale:
            print("out of date: " + ", ".join(stale) +
                  "; run python3 tools/gen_unicode_tables.py", file=sys.stderr)
            return 1
        return 0

    for path, text in outputs.items():
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
