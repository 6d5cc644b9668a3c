#include "internal/views/fitted_table.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "internal/table/table_builder.h"
#include "internal/text/utf8.h"
#include "internal/views/fit_columns.h"
#include "internal/width/text_width.h"
#include "internal/width/truncate.h"

namespace orvo::views {
namespace {

std::string builtTable(std::vector<std::string> headings, std::vector<table::TableRow> rows, int terminalColumns) {
  table::TableBuilder builder = table::NewTableBuilder();
  builder.AddTableHeader(std::move(headings));
  builder.rows = std::move(rows);
  return builder.CreateTableFor(terminalColumns).Text();
}

// `text` in at most `width` cells, ending in "…" when it had to be cut.
std::string shortened(std::string text, int width) {
  if (width::TextWidth(text) <= width) return text;
  return width::TruncateToWidth(text, width, "…");
}

// `text` in at most `width` cells, starting with "…" when it had to be cut:
// its end kept.
std::string shortenedAtStart(const std::string& text, int width) {
  if (width::TextWidth(text) <= width) return text;
  const int room = width - width::TextWidth("…");
  if (room <= 0) return width::TruncateToWidth(text, width, "…");
  // The longest tail that fits, begun at a character boundary.
  std::size_t from = text.size();
  for (std::size_t at = text.size(); at-- > 0;) {
    if (text::IsContinuationByte(static_cast<unsigned char>(text[at]))) continue;
    if (width::TextWidth(std::string_view(text).substr(at)) > room) break;
    from = at;
  }
  return "…" + text.substr(from);
}

// The cells of a keepApart column cut to `width`: at their ends, unless that
// makes two different cells alike and cutting at their starts does not.
void shortenApart(std::vector<table::TableRow>& rows, std::size_t column, int width) {
  std::map<std::string, std::string> atEnd;
  std::map<std::string, std::string> atStart;
  for (const table::TableRow& row : rows) {
    if (column >= row.size() || atEnd.count(row[column]) != 0) continue;
    atEnd.emplace(row[column], shortened(row[column], width));
    atStart.emplace(row[column], shortenedAtStart(row[column], width));
  }
  auto distinct = [](const std::map<std::string, std::string>& forms) {
    std::set<std::string> seen;
    for (const auto& [cell, form] : forms)
      if (!seen.insert(form).second) return false;
    return true;
  };
  const std::map<std::string, std::string>& forms = distinct(atEnd) || !distinct(atStart) ? atEnd : atStart;
  for (table::TableRow& row : rows) {
    if (column < row.size()) row[column] = forms.at(row[column]);
  }
}

// Every line cut to `width` cells. The lines of a drawn table are all as
// wide as each other, and what reaches past the edge is the padding after
// the last cell: a line that ends in that many spaces just loses them, any
// other is cut keeping the escape sequences after the cut, so a colour
// opened before it is still closed.
std::string cutLines(std::string_view text, int width) {
  const int excess = width::TextWidth(text.substr(0, text.find('\n'))) - width;
  if (excess <= 0) return std::string(text);
  std::string out;
  out.reserve(text.size());
  const std::string padding(static_cast<std::size_t>(std::min(excess, kCellGap)), ' ');
  while (true) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (excess <= kCellGap && line.ends_with(padding)) {
      out.append(line.substr(0, line.size() - padding.size()));
    } else {
      out.append(width::TruncateToWidth(line, width, ""));
    }
    if (end == std::string_view::npos) return out;
    out.push_back('\n');
    text.remove_prefix(end + 1);
  }
}

}  // namespace

std::string FittedTable(const std::vector<TableColumn>& columns, std::vector<table::TableRow> rows,
                        int terminalColumns) {
  std::vector<std::string> headings;
  for (const TableColumn& column : columns) headings.push_back(column.heading);
  // At any width: a real table's rows never wrap, not even on a wide
  // terminal, where the builder alone would let them.
  const int fit = terminalColumns;
  if (fit <= 0) return builtTable(std::move(headings), std::move(rows), terminalColumns);

  std::vector<FitColumn> measures;
  for (const TableColumn& column : columns) {
    FitColumn measure;
    measure.heading = width::TextWidth(column.heading);
    measure.widest = measure.heading;
    measure.text = column.text;
    measure.leaveOutRank = column.leaveOutRank;
    measures.push_back(measure);
  }
  // Row by row, as the rows lie in memory.
  for (const table::TableRow& row : rows) {
    const std::size_t cells = std::min(row.size(), measures.size());
    for (std::size_t c = 0; c < cells; ++c) measures[c].widest = std::max(measures[c].widest, width::TextWidth(row[c]));
  }
  int natural = 0;
  for (const FitColumn& measure : measures) natural += measure.widest + kCellGap;
  if (natural <= fit) return builtTable(std::move(headings), std::move(rows), terminalColumns);

  const std::vector<int> widths = FitColumns(measures, fit);
  std::vector<std::string> shownHeadings;
  int span = 0;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (widths[c] == 0) continue;
    shownHeadings.push_back(shortened(std::move(headings[c]), widths[c]));
    span += widths[c] + kCellGap;
  }
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (columns[c].keepApart && widths[c] > 0) shortenApart(rows, c, widths[c]);
  }
  for (table::TableRow& row : rows) {
    table::TableRow shown;
    shown.reserve(shownHeadings.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (widths[c] == 0) continue;
      shown.push_back(c < row.size() ? shortened(std::move(row[c]), widths[c]) : std::string());
    }
    row = std::move(shown);
  }
  // Room to spare once columns are left out: the builder spreads it as it
  // would over a table that fits. Otherwise the cells are already cut to
  // their widths, so the natural layout is the fitted one, and only the
  // padding after the last cell can reach past the terminal.
  if (span <= fit) return builtTable(std::move(shownHeadings), std::move(rows), terminalColumns);
  return cutLines(builtTable(std::move(shownHeadings), std::move(rows), 0), fit);
}

}  // namespace orvo::views
