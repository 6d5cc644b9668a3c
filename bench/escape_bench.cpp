// Throughput of making text from elsewhere fit for a screen: backslash
// notation (messages) and replacement (table cells), over names that are
// plain ASCII, another script, and a mix with controls in it.
#include <benchmark/benchmark.h>

#include <string>

#include "internal/text/escape_controls.h"

namespace {

using orvo::text::AppendEscaped;
using orvo::text::Notation;

std::string Repeat(const std::string& piece) {
  std::string s;
  while (s.size() < 64 * 1024) s += piece;
  return s;
}

void BM_Escape(benchmark::State& state, Notation notation, const std::string& piece) {
  const std::string text = Repeat(piece);
  std::string out;
  for (auto _ : state) {
    out.clear();
    AppendEscaped(out, text, {notation});
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

const std::string kAscii = "web-frontend-01 db-primary ";
const std::string kCyrillic = "веб-сервер-01 база-данных ";
// ESC, a right-to-left override and a zero width space among ASCII and CJK.
const std::string kMixed = "vm-01 \x1b[2J 表格 evil\u202etxt a\u200bb ";

BENCHMARK_CAPTURE(BM_Escape, backslash_ascii, Notation::Backslash, kAscii);
BENCHMARK_CAPTURE(BM_Escape, backslash_cyrillic, Notation::Backslash, kCyrillic);
BENCHMARK_CAPTURE(BM_Escape, backslash_mixed, Notation::Backslash, kMixed);
BENCHMARK_CAPTURE(BM_Escape, replacement_ascii, Notation::Replacement, kAscii);
BENCHMARK_CAPTURE(BM_Escape, replacement_cyrillic, Notation::Replacement, kCyrillic);
BENCHMARK_CAPTURE(BM_Escape, replacement_mixed, Notation::Replacement, kMixed);

}  // namespace
