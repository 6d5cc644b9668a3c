#include "internal/table/keep_rows_whole.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "internal/table/cut_text.h"

namespace orvo::table {
namespace {

int leastWidth(const WholeRowColumn& column) {
  if (!column.fit.text) return column.widest;
  return std::max(column.heading, std::min(column.widest, kLeastTextWidth));
}

// Cells taken by the shown columns and the gaps between them.
int spanOf(std::span<const WholeRowColumn> columns, const std::vector<int>& widths) {
  int cells = 0;
  int lastGap = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (widths[i] == 0) continue;
    cells += widths[i] + columns[i].gap;
    lastGap = columns[i].gap;
  }
  return cells - lastGap;
}

// The padding beside the text of each column drawn: the most that any of
// its cell styles takes.
std::vector<int> columnPaddings(const TextTable& t, const LaidOutCells& laid) {
  std::vector<int> paddings(laid.shown.size(), 0);
  const std::size_t rows = laid.Rows();
  auto take = [&](std::size_t c, const style::TextStyle& style) {
    paddings[c] = std::max(paddings[c], style.HorizontalPadding());
  };
  if (t.styleScope == StyleScope::RowKind) {
    if (!laid.headers.empty()) {
      const style::TextStyle header = t.CellStyleOf(-1, 0);
      for (std::size_t c = 0; c < laid.headers.size(); ++c) take(c, header);
    }
    if (rows > 0 && laid.dataColumns > 0) {
      const style::TextStyle data = t.CellStyleOf(0, 0);
      for (std::size_t c = 0; c < laid.dataColumns; ++c) take(c, data);
    }
    return paddings;
  }
  for (std::size_t c = 0; c < laid.headers.size(); ++c) take(c, t.CellStyleOf(-1, static_cast<int>(c)));
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < laid.dataColumns; ++c) {
      take(c, t.CellStyleOf(static_cast<int>(r), static_cast<int>(c)));
    }
  }
  return paddings;
}

// What each distinct text of a keepApart column becomes at `width`: cut at
// its end, unless that makes two different texts alike and cutting at their
// starts does not.
std::unordered_map<std::string_view, std::string> apartForms(const LaidOutCells& laid, std::size_t c, int width) {
  std::unordered_map<std::string_view, int> widths;
  for (std::size_t r = 0; r < laid.Rows(); ++r) {
    widths.emplace(laid.Cell(r, c), laid.cells[r * laid.dataColumns + c].width);
  }
  auto formsBy = [&](std::string (*cut)(std::string_view, int, int)) {
    std::unordered_map<std::string_view, std::string> forms;
    for (const auto& [text, textWidth] : widths) forms.emplace(text, cut(text, textWidth, width));
    return forms;
  };
  auto distinct = [](const std::unordered_map<std::string_view, std::string>& forms) {
    std::set<std::string_view> seen;
    for (const auto& [text, form] : forms) {
      if (!seen.insert(form).second) return false;
    }
    return true;
  };
  std::unordered_map<std::string_view, std::string> atEnd = formsBy(CutAtEnd);
  if (distinct(atEnd)) return atEnd;
  std::unordered_map<std::string_view, std::string> atStart = formsBy(CutAtStart);
  return distinct(atStart) ? atStart : atEnd;
}

}  // namespace

std::vector<int> KeepRowsWholeWidths(std::span<const WholeRowColumn> columns, int width) {
  std::vector<int> least;
  least.reserve(columns.size());
  for (const WholeRowColumn& column : columns) least.push_back(std::max(1, leastWidth(column)));

  // Leave columns out until the rest fit at their least widths; one is
  // always left, whatever its rank.
  std::vector<int> widths = least;
  for (std::size_t shown = columns.size(); shown > 1 && spanOf(columns, widths) > width; --shown) {
    std::size_t drop = columns.size();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (widths[i] == 0 || columns[i].fit.leaveOutRank == 0) continue;
      if (drop == columns.size() || columns[i].fit.leaveOutRank > columns[drop].fit.leaveOutRank) drop = i;
    }
    if (drop == columns.size()) break;
    widths[drop] = 0;
  }

  // What is left shows at its natural width, less what the text columns
  // must give up, the widest first (the leftmost of equals).
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (widths[i] != 0) widths[i] = std::max(1, columns[i].widest);
  }
  while (spanOf(columns, widths) > width) {
    std::size_t narrow = columns.size();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (!columns[i].fit.text || widths[i] <= least[i]) continue;
      if (narrow == columns.size() || widths[i] > widths[narrow]) narrow = i;
    }
    if (narrow == columns.size()) break;
    --widths[narrow];
  }

  // Even the columns always shown do not fit: cut them to the width, the
  // widest first, as they can go no other way.
  while (spanOf(columns, widths) > width) {
    std::size_t widest = columns.size();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (widths[i] <= 1) continue;
      if (widest == columns.size() || widths[i] > widths[widest]) widest = i;
    }
    if (widest == columns.size()) break;
    --widths[widest];
  }
  return widths;
}

int KeepRowsWhole(const TextTable& t, LaidOutCells& laid) {
  const int width = t.keepWidth;
  if (width <= 0) return t.fitWidth;
  // The rule counts cells and their padding, not a frame's vertical rules:
  // whatever it left too wide is cut at the edge.
  laid.cutWidth = t.fitWidth > 0 && t.fitWidth < width ? t.fitWidth : width;
  const std::size_t columns = laid.shown.size();
  const std::size_t dataColumns = laid.dataColumns;
  const std::size_t rows = laid.Rows();
  const std::vector<int> gaps = columnPaddings(t, laid);
  std::vector<WholeRowColumn> measures(columns);
  for (std::size_t c = 0; c < columns; ++c) {
    WholeRowColumn& m = measures[c];
    m.heading = c < laid.headers.size() ? laid.headers[c].width : 0;
    m.widest = m.heading;
    m.gap = gaps[c];
    if (c < t.columnFits.size()) m.fit = t.columnFits[c];
  }
  for (std::size_t r = 0; r < rows; ++r) {
    const CellMeasure* row = laid.cells.data() + r * dataColumns;
    for (std::size_t c = 0; c < dataColumns; ++c) measures[c].widest = std::max(measures[c].widest, row[c].width);
  }
  long long natural = 0;
  for (const WholeRowColumn& m : measures) natural += static_cast<long long>(m.widest) + m.gap;
  if (natural <= width) return t.fitWidth;

  const std::vector<int> widths = KeepRowsWholeWidths(measures, width);
  LaidOutCells kept;
  kept.rows = laid.rows;
  long long span = 0;
  for (std::size_t c = 0; c < columns; ++c) {
    if (widths[c] == 0) continue;
    kept.shown.push_back(c);
    if (c < dataColumns) ++kept.dataColumns;
    span += static_cast<long long>(widths[c]) + gaps[c];
    if (c >= laid.headers.size()) continue;
    const CellMeasure& heading = laid.headers[c];
    if (heading.width <= widths[c]) {
      kept.headerTexts.push_back(std::move(laid.headerTexts[c]));
      kept.headers.push_back(heading);
    } else {
      kept.headerTexts.push_back(CutAtEnd(laid.headerTexts[c], heading.width, widths[c]));
      kept.headers.push_back(MeasureCell(kept.headerTexts.back()));
    }
  }

  const std::size_t keptColumns = kept.dataColumns;
  kept.cells.resize(rows * keptColumns);
  kept.texts.resize(rows * keptColumns);
  for (std::size_t k = 0; k < keptColumns; ++k) {
    const std::size_t c = kept.shown[k];
    const int w = widths[c];
    // A keepApart column's texts are cut once each, as few as they are.
    std::unordered_map<std::string_view, std::string> forms;
    std::unordered_map<std::string_view, std::pair<std::string_view, CellMeasure>> cutForms;
    const bool apart = c < t.columnFits.size() && t.columnFits[c].keepApart;
    if (apart) forms = apartForms(laid, c, w);
    for (std::size_t r = 0; r < rows; ++r) {
      const CellMeasure& m = laid.cells[r * dataColumns + c];
      const std::string_view text = laid.Cell(r, c);
      std::string_view& to = kept.texts[r * keptColumns + k];
      CellMeasure& measure = kept.cells[r * keptColumns + k];
      if (m.width <= w) {
        to = text;
        measure = m;
        continue;
      }
      if (apart) {
        const auto known = cutForms.find(text);
        if (known != cutForms.end()) {
          to = known->second.first;
          measure = known->second.second;
          continue;
        }
      }
      to = kept.cutTexts.emplace_back(apart ? forms.at(text) : CutAtEnd(text, m.width, w));
      measure = MeasureCell(to);
      if (apart) cutForms.emplace(text, std::make_pair(to, measure));
    }
  }
  kept.cutWidth = laid.cutWidth;
  if (!kept.shown.empty()) kept.droppablePadding = gaps[kept.shown.back()];
  laid = std::move(kept);
  return span <= width ? t.fitWidth : 0;
}

}  // namespace orvo::table
