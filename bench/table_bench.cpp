// Cost of laying out and drawing a table: rows of 5 and 12 columns, at the
// natural width and fitted to 80 and 40 columns, with three ways of binding
// cell styles to renderers (see Renderers).
#include <benchmark/benchmark.h>

#include <string>

#include "internal/ui/render.h"
#include "internal/ui/style_renderer.h"
#include "internal/ui/table_builder.h"

namespace {

using namespace orvo::ui;

// The text follows from row and column alone, so each run lays out the same table. Row 1, column 2
// gives (7 + 6) % 8 = 5, "a somewhat longer cell"; row 3, column 1 gives 24 % 8 = 0 and, as 3
// divides by 3, "Running 3".
std::string cellText(int row, int column) {
  static const char* const words[] = {"Running", "Velmora VM", "datastore", "18", "8", "a somewhat longer cell",
                                      "x",       "Creating"};
  std::string text = words[(row * 7 + column * 3) % 8];
  if (row % 3 == 0) text.append(" ").append(std::to_string(row));
  return text;
}

TableBuilder makeTable(int rows, int columns) {
  TableBuilder b = NewTableBuilder();
  std::vector<std::string> header;
  for (int c = 0; c < columns; ++c) header.push_back("Column " + std::to_string(c));
  b.AddTableHeader(header);
  for (int r = 0; r < rows; ++r) {
    TableRow row;
    for (int c = 0; c < columns; ++c) {
      // The first column goes through SetColor and the others stay as they are, so one table mixes
      // both sorts of cell.
      row.push_back(c == 0 ? SetColor(Green, cellText(r, c)) : cellText(r, c));
    }
    b.AddRow(std::move(row));
  }
  return b;
}

// How each cell style is bound to a renderer.
enum Renderers {
  kBuilder = 0,    // the builder's: a renderer per cell, the mode decided once
  kPerCell = 1,    // a renderer per cell that detects the mode itself
  kOneShared = 2,  // one renderer for every cell
};

TextStyle machineStyle(std::shared_ptr<StyleRenderer> renderer, int row) {
  TextStyle s = NewTextStyle(std::move(renderer)).SetPadding(0, 2, 0, 0).SetAlign(AlignLeft);
  // Row -1 is the header, which alone is bold and green.
  return row == -1 ? s.SetBold(true).SetForeground(Green) : s;
}

// Args: rows, columns, terminal width (0: no terminal), Renderers.
void BM_TableText(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const int columns = static_cast<int>(state.range(1));
  const int width = static_cast<int>(state.range(2));
  // The builder is kept in a local for the whole run, because CreateTableFor hands back a
  // reference and not a table.
  TableBuilder b = makeTable(rows, columns);
  TextTable& table = b.CreateTableFor(width);
  // kBuilder matches neither branch, so the table keeps the cell style it came with.
  if (state.range(3) == kPerCell) {
    // The renderer is made inside the callback, so each call pays for a new one.
    table.SetCellStyle([](int row, int) { return machineStyle(NewStyleRenderer(1), row); });
  } else if (state.range(3) == kOneShared) {
    // Made once, outside the callback. The lambda holds its own shared pointer, so the renderer
    // lives as long as the table keeps the callback.
    std::shared_ptr<StyleRenderer> renderer = NewStyleRenderer(1);
    table.SetCellStyle([renderer](int row, int) { return machineStyle(renderer, row); });
  }
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = table.Text();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  // The row count is the N of the linear fit requested at registration.
  state.SetComplexityN(rows);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  // The counter is given the total rows over all iterations; kIsRate divides it by the elapsed
  // time.
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(rows) * state.iterations(), benchmark::Counter::kIsRate);
}

void tableArgs(benchmark::internal::Benchmark* b, int columns, int width, int shared) {
  // Three sizes, each 100 times the one before, give the linear fit points far apart.
  for (int rows : {10, 1000, 100000}) b->Args({rows, columns, width, shared});
}

// The arguments are pasted into the lambda as literals, so it captures nothing and can be passed
// as the plain function that Apply takes. The last semicolon is left to the place of use.
#define TABLE_BENCH(name, columns, width, shared)                                              \
  BENCHMARK(BM_TableText)                                                                      \
      ->Name(name)                                                                             \
      ->Apply([](benchmark::internal::Benchmark* b) { tableArgs(b, columns, width, shared); }) \
      ->Unit(benchmark::kMicrosecond)                                                          \
      ->Complexity(benchmark::oN)

// The numbers must agree with the name, since nothing checks them: here 5 columns, width 0 for
// natural, and 0 for kBuilder.
TABLE_BENCH("Table/5col/natural/builder", 5, 0, 0);
TABLE_BENCH("Table/5col/fit80/builder", 5, 80, 0);
TABLE_BENCH("Table/5col/fit40/builder", 5, 40, 0);
TABLE_BENCH("Table/12col/natural/builder", 12, 0, 0);
TABLE_BENCH("Table/12col/fit80/builder", 12, 80, 0);
TABLE_BENCH("Table/12col/fit40/builder", 12, 40, 0);
// The same six shapes again with kPerCell, so each line has a counterpart above that differs only
// in the renderer.
TABLE_BENCH("Table/5col/natural/detect-per-cell", 5, 0, 1);
TABLE_BENCH("Table/5col/fit80/detect-per-cell", 5, 80, 1);
TABLE_BENCH("Table/5col/fit40/detect-per-cell", 5, 40, 1);
TABLE_BENCH("Table/12col/natural/detect-per-cell", 12, 0, 1);
TABLE_BENCH("Table/12col/fit80/detect-per-cell", 12, 80, 1);
TABLE_BENCH("Table/12col/fit40/detect-per-cell", 12, 40, 1);
// And once more with kOneShared.
TABLE_BENCH("Table/5col/natural/one-renderer", 5, 0, 2);
TABLE_BENCH("Table/5col/fit80/one-renderer", 5, 80, 2);
TABLE_BENCH("Table/5col/fit40/one-renderer", 5, 40, 2);
TABLE_BENCH("Table/12col/natural/one-renderer", 12, 0, 2);
TABLE_BENCH("Table/12col/fit80/one-renderer", 12, 80, 2);
TABLE_BENCH("Table/12col/fit40/one-renderer", 12, 40, 2);

}  // namespace
