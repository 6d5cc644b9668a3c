// Cost of laying out and drawing a table: rows of 5 and 12 columns, at the
// natural width and fitted to 80 and 40 columns, with three ways of binding
// cell styles to renderers (see Renderers).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "internal/style/palette.h"
#include "internal/style/style_renderer.h"
#include "internal/table/table_builder.h"
#include "internal/width/text_width.h"
#include "internal/width/wrap_styled.h"

// Bytes held by the heap, and the most held since the last reset: the peak
// memory of one Text() call is the peak less what was held before it.
namespace heap {
std::atomic<size_t> live{0};
std::atomic<size_t> peak{0};
}  // namespace heap

void* operator new(size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  const size_t now = heap::live += malloc_usable_size(p);
  size_t seen = heap::peak.load();
  while (now > seen && !heap::peak.compare_exchange_weak(seen, now)) {
  }
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  heap::live -= malloc_usable_size(p);
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

using namespace orvo::style;
using namespace orvo::table;
using namespace orvo::width;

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
  TableBuilder b = makeTable(rows, columns);
  TextTable& table = b.CreateTableFor(width);
  if (state.range(3) == kPerCell) {
    table.SetCellStyle([](int row, int) { return machineStyle(NewStyleRenderer(1), row); });
  } else if (state.range(3) == kOneShared) {
    std::shared_ptr<StyleRenderer> renderer = NewStyleRenderer(1);
    table.SetCellStyle([renderer](int row, int) { return machineStyle(renderer, row); });
  }
  size_t bytes = 0;
  {
    const size_t before = heap::live.load();
    heap::peak = before;
    const std::string text = table.Text();
    state.counters["peak/text"] =
        static_cast<double>(heap::peak.load() - before) / static_cast<double>(std::max<size_t>(text.size(), 1));
    state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
  }
  for (auto _ : state) {
    std::string text = table.Text();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetComplexityN(rows);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(rows) * state.iterations(), benchmark::Counter::kIsRate);
}

// The floor: the same text written by a plain loop from what a layout
// knows, every cell's lines and their widths, the header line and the rule,
// all worked out beforehand and laid out flat. Only the writing is timed.
struct Prepared {
  std::string head;  // header line and rule, each with its LF
  std::vector<int> widths;
  std::vector<int> heights;
  size_t columns = 0;
  std::string pieces;               // every line of every cell, one after another
  std::vector<unsigned> lineStart;  // per cell line: offset into `pieces`
  std::vector<unsigned> lineBytes;
  std::vector<int> lineWidth;
  std::vector<unsigned> firstLine;  // per cell: its first line; one more at the end
  size_t bytes = 0;
};

std::string writeFloor(const Prepared& p) {
  std::string out;
  out.resize(p.bytes);
  char* w = out.data();
  std::memcpy(w, p.head.data(), p.head.size());
  w += p.head.size();
  const char* pieces = p.pieces.data();
  for (size_t r = 0; r < p.heights.size(); ++r) {
    const unsigned* first = p.firstLine.data() + r * p.columns;
    for (int line = 0; line < p.heights[r]; ++line) {
      for (size_t c = 0; c < p.columns; ++c) {
        const unsigned at = first[c] + static_cast<unsigned>(line);
        int used = 0;
        if (at < first[c + 1]) {
          std::memcpy(w, pieces + p.lineStart[at], p.lineBytes[at]);
          w += p.lineBytes[at];
          used = p.lineWidth[at];
        }
        std::memset(w, ' ', static_cast<size_t>(p.widths[c] - used));
        w += p.widths[c] - used;
      }
      *w++ = '\n';
    }
  }
  out.resize(static_cast<size_t>(w - out.data()) - 1);  // no LF after the last line
  return out;
}

// Args: rows, columns, terminal width (0: no terminal).
void BM_TableFloor(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const int columns = static_cast<int>(state.range(1));
  TableBuilder b = makeTable(rows, columns);
  TextTable& table = b.CreateTableFor(static_cast<int>(state.range(2)));
  const std::string want = table.Text();
  Prepared p;
  p.widths = table.columnWidths;
  p.heights = table.dataRowHeights;
  p.columns = static_cast<size_t>(table.store.columnCount);
  const size_t headEnd = want.find('\n', want.find('\n') + 1) + 1;
  p.head = want.substr(0, headEnd);
  p.bytes = p.head.size();
  for (size_t r = 0; r < table.store.rows.size(); ++r) {
    for (size_t c = 0; c < p.columns; ++c) {
      p.firstLine.push_back(static_cast<unsigned>(p.lineStart.size()));
      const std::string wrapped = WrapStyled(table.store.Cell(r, c), p.widths[c] - 2);
      size_t start = 0;
      while (true) {
        const size_t end = wrapped.find('\n', start);
        const std::string line = wrapped.substr(start, end == std::string::npos ? end : end - start);
        p.lineStart.push_back(static_cast<unsigned>(p.pieces.size()));
        p.lineBytes.push_back(static_cast<unsigned>(line.size()));
        p.lineWidth.push_back(TextWidth(line));
        p.pieces += line;
        p.bytes += line.size();
        if (end == std::string::npos) break;
        start = end + 1;
      }
    }
    size_t line = 0;
    for (int w : p.widths) line += static_cast<size_t>(w);
    p.bytes += (line + 1) * static_cast<size_t>(p.heights[r]);
  }
  p.firstLine.push_back(static_cast<unsigned>(p.lineStart.size()));
  if (writeFloor(p) != want) {
    state.SkipWithError("the floor does not write the table's text");
    return;
  }
  for (auto _ : state) {
    std::string text = writeFloor(p);
    benchmark::DoNotOptimize(text.data());
  }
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

// The floor beside the builder's tables, at the sizes of the goals.
BENCHMARK(BM_TableFloor)->Name("Floor/5col/natural")->Args({100000, 5, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableFloor)->Name("Floor/5col/fit80")->Args({100000, 5, 80})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableFloor)->Name("Floor/5col/fit40")->Args({100000, 5, 40})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableFloor)->Name("Floor/12col/fit40")->Args({100000, 12, 40})->Unit(benchmark::kMicrosecond);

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
