#include "internal/table/table_layout.h"

#include <gtest/gtest.h>

#include <random>

namespace orvo::table {
namespace {

// One cell per step, exactly as the fitting rules read; the level-by-level
// implementation must agree with it everywhere.
std::vector<int> stepByStep(const std::vector<ColumnMeasure>& columns, int fitWidth, int border) {
  std::vector<int> w;
  long sum = 0;
  for (const ColumnMeasure& c : columns) {
    w.push_back(c.styleWidth > 0 ? c.styleWidth : c.widest + c.extraWidth);
    sum += w.back();
  }
  if (w.empty()) return w;
  const long target = fitWidth > 0 ? fitWidth : sum + border;
  auto adjustable = [&](size_t i) { return w[i] != columns[i].styleWidth; };
  auto total = [&] {
    long s = border;
    for (int x : w) s += x;
    return s;
  };
  if (sum > target) {
    auto pass = [&](auto qualifies, auto better) {
      while (total() > target) {
        long chosen = -1;
        for (size_t i = 0; i < w.size(); ++i) {
          if (!adjustable(i) || !qualifies(i)) continue;
          if (chosen < 0 || better(i, static_cast<size_t>(chosen))) chosen = static_cast<long>(i);
        }
        if (chosen < 0 || w[static_cast<size_t>(chosen)] == 0) return;
        --w[static_cast<size_t>(chosen)];
      }
    };
    auto wider = [&](size_t a, size_t b) { return w[a] > w[b]; };
    pass([&](size_t i) { return w[i] >= target / 2; }, wider);
    pass([&](size_t i) { return w[i] > columns[i].median; },
         [&](size_t a, size_t b) { return w[a] - columns[a].median > w[b] - columns[b].median; });
    pass([](size_t) { return true; }, wider);
  } else {
    while (total() < target) {
      long chosen = -1;
      for (size_t i = 0; i < w.size(); ++i) {
        if (adjustable(i) && (chosen < 0 || w[i] < w[static_cast<size_t>(chosen)])) chosen = static_cast<long>(i);
      }
      ++w[chosen < 0 ? 0 : static_cast<size_t>(chosen)];
    }
  }
  return w;
}

// The machine list: Status, Name, vCPU, Memory, Datastore with two rows.
const std::vector<ColumnMeasure> kSample = {{8, 7, 2, 0}, {11, 10, 2, 0}, {4, 1, 2, 0}, {6, 1, 2, 0}, {10, 9, 2, 0}};

TEST(FitColumnWidthsTest, SampleTableAtTheWorkedWidths) {
  // clang-format off
  struct Case {
    int target;
    std::vector<int> want;
  } cases[] = {
      {0, {10, 13, 6, 8, 12}},    // natural width, 49
      {49, {10, 13, 6, 8, 12}},   // as wide as natural: unchanged
      {100, {20, 20, 20, 20, 20}},
      {99, {20, 20, 20, 20, 19}},
      {80, {16, 16, 16, 16, 16}},
      {48, {10, 13, 6, 7, 12}},   // median pass takes one from Memory
      {40, {9, 12, 3, 4, 12}},
      {5, {1, 1, 1, 1, 1}},
      {3, {0, 0, 1, 1, 1}},       // narrower than the column count
      {1, {0, 0, 0, 0, 1}},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(FitColumnWidths(kSample, c.target, 0), c.want) << "target " << c.target;
  }
}

TEST(FitColumnWidthsTest, BorderAllowanceCountsAgainstTheTarget) {
  // Five columns with separators take six cells of rules.
  EXPECT_EQ(FitColumnWidths(kSample, 0, 6), (std::vector<int>{10, 13, 6, 8, 12}));
  EXPECT_EQ(FitColumnWidths(kSample, 86, 6), (std::vector<int>{16, 16, 16, 16, 16}));
  // The start widths fit in 52 but the rules do not: nothing is narrowed.
  EXPECT_EQ(FitColumnWidths(kSample, 52, 6), (std::vector<int>{10, 13, 6, 8, 12}));
}

TEST(FitColumnWidthsTest, WidthSettingsAndEmptyColumns) {
  // A column sitting at its width setting is not adjustable, nor is an empty
  // one; when nothing is adjustable the first column takes every cell.
  EXPECT_EQ(FitColumnWidths(std::vector<ColumnMeasure>{{3, 0, 0, 5}, {2, 0, 0, 0}}, 20, 0), (std::vector<int>{5, 15}));
  EXPECT_EQ(FitColumnWidths(std::vector<ColumnMeasure>{{3, 0, 0, 5}, {0, 0, 0, 0}}, 20, 0), (std::vector<int>{20, 0}));
  EXPECT_EQ(FitColumnWidths(std::vector<ColumnMeasure>{{9, 0, 0, 5}, {7, 0, 0, 0}}, 6, 0), (std::vector<int>{5, 1}));
  EXPECT_EQ(FitColumnWidths(std::vector<ColumnMeasure>{{9, 0, 0, 5}, {7, 0, 0, 4}}, 6, 0), (std::vector<int>{5, 4}));
  EXPECT_TRUE(FitColumnWidths(std::vector<ColumnMeasure>{}, 80, 1).empty());
}

TEST(FitColumnWidthsTest, FarTargetsCostNothingExtra) {
  // A 2,000,000,000-cell target would take billions of single steps.
  std::vector<int> wide = FitColumnWidths(kSample, 2'000'000'000, 0);
  EXPECT_EQ(wide, (std::vector<int>{400'000'000, 400'000'000, 400'000'000, 400'000'000, 400'000'000}));
  std::vector<ColumnMeasure> huge = {{1'000'000'000, 4, 2, 0}, {5, 5, 2, 0}};
  EXPECT_EQ(FitColumnWidths(huge, 40, 0), (std::vector<int>{33, 7}));
}

TEST(FitColumnWidthsTest, AgreesWithOneCellPerStepOnRandomTables) {
  std::mt19937 random(20240611);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int round = 0; round < 200'000; ++round) {
    std::vector<ColumnMeasure> columns(static_cast<size_t>(pick(0, 7)));
    for (ColumnMeasure& c : columns) {
      c.widest = pick(0, 3) == 0 ? pick(0, 2) : pick(0, 40);
      c.median = pick(0, c.widest + 2);
      c.extraWidth = pick(0, 3);
      c.styleWidth = pick(0, 5) == 0 ? pick(1, 12) : 0;
    }
    int target = pick(0, 4) == 0 ? 0 : pick(1, 160);
    int border = pick(0, 1) == 0 ? 0 : static_cast<int>(columns.size()) + 1;
    ASSERT_EQ(FitColumnWidths(columns, target, border), stepByStep(columns, target, border))
        << "round " << round << " target " << target << " border " << border;
  }
}

TEST(FitColumnWidthsTest, AgreesWithOneCellPerStepOnEveryTwoColumnTable) {
  // Every pair from a small domain of measures, at every target up to 40.
  std::vector<ColumnMeasure> domain;
  for (int widest = 0; widest <= 6; ++widest) {
    for (int extra : {0, 2}) {
      for (int median : {0, 1, widest, widest + 1}) {
        for (int styleWidth : {0, 4}) domain.push_back({widest, median, extra, styleWidth});
      }
    }
  }
  for (const ColumnMeasure& a : domain) {
    for (const ColumnMeasure& b : domain) {
      const std::vector<ColumnMeasure> columns = {a, b};
      for (int target = 0; target <= 40; ++target) {
        for (int border : {0, 3}) {
          ASSERT_EQ(FitColumnWidths(columns, target, border), stepByStep(columns, target, border))
              << "widest " << a.widest << "," << b.widest << " median " << a.median << "," << b.median << " extra "
              << a.extraWidth << "," << b.extraWidth << " style " << a.styleWidth << "," << b.styleWidth << " target "
              << target << " border " << border;
        }
      }
    }
  }
}

TEST(MedianWidthTest, Cases) {
  EXPECT_EQ(MedianWidth({}), 0);
  EXPECT_EQ(MedianWidth({7}), 7);
  EXPECT_EQ(MedianWidth({8, 7}), 7);  // (7 + 8) / 2 rounded down
  EXPECT_EQ(MedianWidth({11, 10}), 10);
  EXPECT_EQ(MedianWidth({5, 1, 3}), 3);
  EXPECT_EQ(MedianWidth({9, 1, 4, 6}), 5);
  EXPECT_EQ(MedianWidth({2147483647, 2147483647}), 2147483647);  // no overflow
}

TEST(CellLineCountTest, Cases) {
  struct Case {
    const char* text;
    int width;
    int want;
  } cases[] = {
      {"Creating", 7, 2},      // "Creatin" "g"
      {"Velmora VM2", 10, 2},  // "Velmora" "VM2"
      {"18", 1, 2},
      {"datastore2", 10, 1},
      {"", 5, 1},
      {"a\nb\nc", 5, 3},          // line feeds
      {"a\r\nb", 5, 2},           // CR LF counts as one break
      {"abc\ndefgh", 2, 5},       // "ab" "c" "de" "fg" "h"
      {"anything at all", 0, 1},  // width 0: one line
      {"a\nb", -1, 2},            // below 0: one line per part, no wrap
      {"abcdef", -1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CellLineCount(c.text, c.width), c.want) << '"' << c.text << "\" at " << c.width;
  }
}

}  // namespace
}  // namespace orvo::table
