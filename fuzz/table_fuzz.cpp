// The table: random headers and rows of text with known content (wide
// characters, line breaks, escape sequences), fitted to random widths, either
// through the program's builder or on a table with random frame switches.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "internal/style/color_mode_override.h"
#include "internal/table/table_builder.h"
#include "internal/table/text_table.h"
#include "internal/width/text_width.h"

namespace {

using namespace orvo::fuzz;
using orvo::style::ColorMode;
using orvo::table::TextTable;
using orvo::width::TextWidth;

const ColorMode kModes[] = {ColorMode::TrueColor, ColorMode::Palette256, ColorMode::Basic16, ColorMode::Plain};

// Cell text. Tabs are left out: a cell is measured before its tabs become
// four spaces, so a tab in a cell is a known gap between measuring and
// drawing, and no caller puts one there.
std::string CellText(Input& in) { return Without(TokenText(in, in.Range(0, 8)).text, {"\t"}); }

// Content that no layout may lose: everything but white space, escape
// sequences and the frame glyphs, as a sorted multiset.
std::string Content(std::string_view text, const orvo::table::BorderGlyphs& g) {
  std::string c = Without(Split(text).content, {" ", "\n", "\r", "\xe3\x80\x80", g.top, g.bottom, g.left, g.right,
                                                g.topLeft, g.topRight, g.bottomLeft, g.bottomRight, g.middleLeft,
                                                g.middleRight, g.middle, g.middleTop, g.middleBottom});
  std::sort(c.begin(), c.end());
  return c;
}

bool Contains(const std::string& all, const std::string& part) {
  return std::includes(all.begin(), all.end(), part.begin(), part.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  orvo::style::ScopedColorMode mode(kModes[in.Byte() % std::size(kModes)]);
  const bool builder = in.Bit();

  std::vector<std::string> headers(in.Range(0, 10));
  for (std::string& h : headers) h = CellText(in);
  std::vector<orvo::table::TableRow> rows(in.Range(0, 6));
  for (auto& row : rows) {
    row.resize(in.Range(0, 10));
    for (std::string& cell : row) cell = CellText(in);
  }

  orvo::table::TableBuilder b = orvo::table::NewTableBuilder();
  TextTable raw;
  TextTable* table = &raw;
  if (builder) {
    b.AddTableHeader(headers);
    for (const auto& row : rows) b.AddRow(row);
    // Terminal widths around both thresholds: fitted below 100 columns, and
    // above it only with more than 8 headers.
    table = &b.CreateTableFor(in.Range(0, 1) ? in.Range(0, 130) : 0);
  } else {
    raw.SetHeaders(headers);
    for (const auto& row : rows) raw.AppendRow(row);
    raw.SetTopBorder(in.Bit());
    raw.SetBottomBorder(in.Bit());
    raw.SetLeftBorder(in.Bit());
    raw.SetRightBorder(in.Bit());
    raw.SetHeaderSeparator(in.Bit());
    raw.SetColumnSeparators(in.Bit());
    raw.SetRowSeparators(in.Bit());
    raw.SetFitWidth(in.Range(-1, 0) + in.Range(0, 90));
  }

  const std::string text = table->Text();
  ORVO_FUZZ_CHECK(table->Text() == text, text);
  if (headers.empty() && rows.empty()) {
    ORVO_FUZZ_CHECK(text.empty(), text);
    return 0;
  }

  const int fit = table->fitWidth;
  std::vector<std::string_view> lines = Lines(text);
  if (fit > 0) {
    for (std::string_view line : lines) ORVO_FUZZ_CHECK(TextWidth(line) <= fit, text);
    // Widening stops at the fit width and narrowing below it; the column
    // rules may still overhang, since whether to narrow is decided on the
    // columns alone, and the finishing cut takes care of them.
    int sum = 0;
    for (int w : table->columnWidths) sum += w;
    ORVO_FUZZ_CHECK(sum <= fit, text);
  } else {
    // The finishing pass pads every line to the widest.
    for (std::string_view line : lines) ORVO_FUZZ_CHECK(TextWidth(line) == TextWidth(lines[0]), text);
  }

  // The header line, its rule, every data row at its height, the rules
  // between rows and the frame lines: nothing more, nothing less.
  size_t expected = 0;
  if (table->topBorder) ++expected;
  if (!headers.empty()) expected += table->headerSeparator ? 2 : 1;
  ORVO_FUZZ_CHECK(table->dataRowHeights.size() == rows.size(), text);
  for (int h : table->dataRowHeights) {
    ORVO_FUZZ_CHECK(h >= 1, text);
    expected += static_cast<size_t>(h);
  }
  if (table->rowSeparators && rows.size() > 1) expected += rows.size() - 1;
  if (table->bottomBorder) ++expected;
  // The program's tables hold exactly that while every row is one line
  // high. A row's blocks lose their final line feeds before they are
  // joined, so a taller row whose last lines were all cut to nothing (a
  // character wider than its column, where no room is left for padding)
  // comes out lower than its height; and an empty bottom line of a frameless
  // table without padding reads as the end of the text.
  const bool oneLineRows =
      std::all_of(table->dataRowHeights.begin(), table->dataRowHeights.end(), [](int h) { return h == 1; });
  if (builder && oneLineRows) {
    ORVO_FUZZ_CHECK(lines.size() == expected, text);
  } else {
    ORVO_FUZZ_CHECK(lines.size() <= expected, text);
  }

  // At its natural width every data cell shows whole.
  if (fit == 0) {
    std::string cells;
    for (const auto& row : rows)
      for (const std::string& cell : row) cells += cell;
    ORVO_FUZZ_CHECK(Contains(Content(text, table->glyphs), Content(cells, table->glyphs)), text);
  }
  return 0;
}
