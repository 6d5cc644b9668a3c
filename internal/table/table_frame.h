#pragma once

#include <string>
#include <string_view>

#include "internal/table/text_table.h"

// The frame of a drawn table: its rules and glyph columns. Internal to the
// table drawing.

namespace orvo::table {

// One horizontal line of the frame: an end glyph on each side whose border is
// on, `fill` across every column, `junction` between columns when columns are
// separated.
void appendRule(std::string& out, const TextTable& t, std::string_view leftEnd, std::string_view fill,
                std::string_view junction, std::string_view rightEnd);

// Whether a glyph is one character that no neighbour can join into a
// cluster, so that a line of such glyphs is as wide as its glyphs together:
// printable ASCII, or a box-drawing character (U+2500 to U+257F).
bool standsAlone(std::string_view glyph);

// `glyph` on each of `height` lines.
std::string glyphColumn(std::string_view glyph, int height);

}  // namespace orvo::table
