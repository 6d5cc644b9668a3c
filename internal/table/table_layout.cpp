#include "internal/table/table_layout.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "internal/text/lines.h"
#include "internal/width/text_width.h"
#include "internal/width/wrap_plain.h"

namespace orvo::table {

using width::BlockHeight;
using width::WrapPlain;
namespace {

using Wide = std::int64_t;

// Gives `amount` cells, one at a time, to the candidate with the least value,
// the leftmost on a tie. Done level by level rather than cell by cell so that
// a far target costs no more than a near one.
void fill(std::vector<int>& widths, const std::vector<size_t>& candidates, Wide amount) {
  if (candidates.empty() || amount <= 0) return;
  std::vector<size_t> order = candidates;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return widths[a] < widths[b]; });
  Wide level = widths[order[0]];
  size_t count = 0;
  while (true) {
    while (count < order.size() && widths[order[count]] == level) ++count;
    Wide next = count < order.size() ? widths[order[count]] : std::numeric_limits<Wide>::max();
    Wide cost = next == std::numeric_limits<Wide>::max() ? std::numeric_limits<Wide>::max()
                                                         : static_cast<Wide>(count) * (next - level);
    if (amount >= cost) {
      amount -= cost;
      level = next;
      continue;
    }
    level += amount / static_cast<Wide>(count);
    Wide extra = amount % static_cast<Wide>(count);
    std::vector<size_t> group(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count));
    std::sort(group.begin(), group.end());
    for (size_t i = 0; i < group.size(); ++i) {
      widths[group[i]] = static_cast<int>(level + (static_cast<Wide>(i) < extra ? 1 : 0));
    }
    return;
  }
}

// Takes up to `amount` cells, one at a time, from the candidate with the
// greatest key (width less `offset`), the leftmost on a tie, never taking a
// key below `floor`. Returns the cells taken.
Wide drain(std::vector<int>& widths, const std::vector<int>& offset, std::vector<size_t> candidates, Wide floor,
           Wide amount) {
  auto key = [&](size_t i) { return static_cast<Wide>(widths[i]) - offset[i]; };
  std::erase_if(candidates, [&](size_t i) { return key(i) <= floor; });
  if (candidates.empty() || amount <= 0) return 0;
  std::stable_sort(candidates.begin(), candidates.end(), [&](size_t a, size_t b) { return key(a) > key(b); });
  const Wide wanted = amount;
  Wide level = key(candidates[0]);
  size_t count = 0;
  while (true) {
    while (count < candidates.size() && key(candidates[count]) == level) ++count;
    Wide next = count < candidates.size() ? std::max(key(candidates[count]), floor) : floor;
    Wide cost = static_cast<Wide>(count) * (level - next);
    if (amount >= cost) {
      amount -= cost;
      level = next;
      // Only the last group can land on the floor: every other candidate
      // stands above it.
      if (count == candidates.size() && level == floor) break;
      continue;
    }
    level -= amount / static_cast<Wide>(count);
    Wide fewer = amount % static_cast<Wide>(count);
    amount = 0;
    std::vector<size_t> group(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(count));
    std::sort(group.begin(), group.end());
    for (size_t i = 0; i < group.size(); ++i) {
      Wide k = level - (static_cast<Wide>(i) < fewer ? 1 : 0);
      widths[group[i]] = static_cast<int>(k + offset[group[i]]);
    }
    return wanted;
  }
  // Every candidate reached the floor.
  for (size_t i : candidates) widths[i] = static_cast<int>(floor + offset[i]);
  return wanted - amount;
}

}  // namespace

int MedianWidth(std::vector<int> samples) { return MedianWidthInPlace(samples); }

int MedianWidthInPlace(std::span<int> samples) {
  if (samples.empty()) return 0;
  size_t middle = samples.size() / 2;
  std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(middle), samples.end());
  int upper = samples[middle];
  if (samples.size() % 2 == 1) return upper;
  int lower = *std::max_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(middle));
  return static_cast<int>((static_cast<Wide>(lower) + upper) / 2);
}

std::vector<int> FitColumnWidths(std::span<const ColumnMeasure> columns, int target, int borderAllowance) {
  std::vector<int> widths;
  widths.reserve(columns.size());
  Wide sum = 0;
  for (const ColumnMeasure& column : columns) {
    Wide start = column.styleWidth > 0 ? column.styleWidth : static_cast<Wide>(column.widest) + column.extraWidth;
    start = std::min<Wide>(start, std::numeric_limits<int>::max());
    widths.push_back(static_cast<int>(start));
    sum += start;
  }
  if (widths.empty()) return widths;
  const Wide allowance = borderAllowance;
  const Wide goal = target > 0 ? target : sum + allowance;

  // At the natural width (most tables) nothing moves.
  if (sum <= goal && goal - (sum + allowance) <= 0) return widths;

  std::vector<size_t> adjustable;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (widths[i] != columns[i].styleWidth) adjustable.push_back(i);
  }

  if (sum <= goal) {
    Wide amount = goal - (sum + allowance);
    if (adjustable.empty()) {
      // Nothing may grow on its own, so the first column takes the slack.
      widths[0] = static_cast<int>(std::min<Wide>(widths[0] + amount, std::numeric_limits<int>::max()));
      return widths;
    }
    fill(widths, adjustable, amount);
    return widths;
  }

  // Narrowing starts from the start widths, so a column with a width setting
  // sits exactly at it and is never a candidate; the others stay adjustable
  // down to 0.
  Wide excess = sum + allowance - goal;
  std::vector<int> none(columns.size(), 0);
  excess -= drain(widths, none, adjustable, std::max<Wide>(goal / 2 - 1, 0), excess);
  if (excess > 0) {
    std::vector<int> medians;
    medians.reserve(columns.size());
    for (const ColumnMeasure& column : columns) medians.push_back(column.median);
    std::vector<size_t> aboveMedian;
    for (size_t i : adjustable) {
      if (widths[i] > 0) aboveMedian.push_back(i);
    }
    excess -= drain(widths, medians, aboveMedian, 0, excess);
  }
  if (excess > 0) drain(widths, none, adjustable, 0, excess);
  return widths;
}

int CellLineCount(std::string_view text, int contentWidth) {
  if (contentWidth == 0) return 1;
  Wide lines = 0;
  const char* const end = text.data() + text.size();
  text::ForEachLine(text, [&](std::string_view part) {
    // A CR that ends a part an LF follows belonged to a CR LF pair and is no
    // text.
    const bool beforeLF = part.data() + part.size() != end;
    if (beforeLF && !part.empty() && part.back() == '\r') part.remove_suffix(1);
    if (contentWidth < 1) {
      lines += 1;
    } else {
      lines += BlockHeight(WrapPlain(part, contentWidth));
    }
  });
  return static_cast<int>(std::min<Wide>(lines, std::numeric_limits<int>::max()));
}

}  // namespace orvo::table
