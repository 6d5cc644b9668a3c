// Throughput of text measurement, cutting and wrapping, beside ICU measuring
// the same text (its grapheme iterator over UTF-8 plus the same width rules)
// as the reference.
#include <benchmark/benchmark.h>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <memory>
#include <string>

#include "internal/width/text_width.h"
#include "internal/width/truncate.h"
#include "internal/width/wrap_plain.h"
#include "internal/width/wrap_styled.h"
#include "tests/support/icu_width.h"

namespace {

constexpr std::size_t kTextBytes = 64 * 1024;

// Appends whole pieces, so no character or escape sequence is cut; the result runs past kTextBytes
// by less than one piece. An empty piece would never end the loop.
std::string Repeat(const std::string& piece) {
  std::string s;
  while (s.size() < kTextBytes) s += piece;
  return s;
}

// The values index the array in Text, so both must keep the same order.
enum Kind { kAscii, kCyrillic, kCjk, kEmoji, kEscapes, kMixed };

// The first call builds all the texts, and they live until exit, so callers may hold the
// reference. Each benchmark calls this before its loop, which keeps the building out of the time.
const std::string& Text(Kind kind) {
  static const std::string texts[] = {
      Repeat("Running virtual machine alpha-01 on datastore main, 4 vCPU, 8 GiB. "),
      Repeat("Вывод списка виртуальных машин: создаётся, работает, остановлена. "),
      Repeat("虚拟机列表正在运行，数据存储主要。命令行界面输出。"),
      Repeat("😀 👨‍👩‍👧 🇩🇪 ❤️ 👍🏽 🚀 "),
      Repeat("\x1b[1;38;5;200mRunning\x1b[0m \x1b]8;;http://e.x/vm\x07link\x1b]8;;\x07 \x1b[92mok\x1b[m "),
      Repeat("VM alpha-01 Работает 虚拟机 😀 \x1b[92mRunning\x1b[0m ╭─┬─╮ e\u0301 "),
  };
  return texts[kind];
}

// Clusters from ICU's iterator, widths by the same rules. Escape sequences
// are not stepped over: ICU has no notion of them, so on escape-heavy text
// this does less work than the code it is compared with.
int IcuTextWidth(const std::string& text, icu::BreakIterator& it) {
  UErrorCode status = U_ZERO_ERROR;
  // Opened over UTF-8, the iterator reports byte offsets, so its boundaries can index `s`
  // directly.
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  it.setText(ut, status);
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  int width = 0;
  int32_t start = it.first();
  for (int32_t end = it.next(); end != icu::BreakIterator::DONE; start = end, end = it.next()) {
    int32_t i = start;
    UChar32 first;
    U8_NEXT(s, i, end, first);
    // A cluster starts with the width of its first code point; the loop below decides what the
    // rest of it changes.
    int w = orvo::icuref::CodePointWidth(first);
    int gcb = u_getIntPropertyValue(first, UCHAR_GRAPHEME_CLUSTER_BREAK);
    bool pict = u_hasBinaryProperty(first, UCHAR_EXTENDED_PICTOGRAPHIC);
    while (i < end) {
      UChar32 c;
      U8_NEXT(s, i, end, c);
      // A flag or a Hangul cluster led by an L jamo keeps its first code point's width: in 🇩🇪 the
      // second regional indicator adds nothing.
      if (gcb == U_GCB_REGIONAL_INDICATOR || gcb == U_GCB_L) continue;
      if (pict) {
        if (c == 0xFE0E) w = 1;
        if (c == 0xFE0F) w = 2;
      } else {
        // In other clusters each further code point adds its own width, as U+0301 after "e" does.
        w += orvo::icuref::CodePointWidth(c);
      }
    }
    width += w;
  }
  utext_close(ut);
  return width;
}

void Finish(benchmark::State& state, const std::string& text) {
  // Counts the bytes read, not those produced, so the rates of measuring, cutting and wrapping can
  // be compared.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_TextWidth(benchmark::State& state, Kind kind) {
  const std::string& text = Text(kind);
  for (auto _ : state) benchmark::DoNotOptimize(orvo::width::TextWidth(text));
  Finish(state, text);
}

void BM_IcuWidth(benchmark::State& state, Kind kind) {
  const std::string& text = Text(kind);
  UErrorCode status = U_ZERO_ERROR;
  // Made once outside the loop, since only measuring is to be timed; IcuTextWidth gives it the
  // text anew on each pass.
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) {
    state.SkipWithError("no ICU character break iterator");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(IcuTextWidth(text, *it));
  Finish(state, text);
}

void BM_TruncateToWidth(benchmark::State& state, Kind kind) {
  const std::string& text = Text(kind);
  // Cut near the end, so that the whole text is read and nearly all copied.
  const int width = orvo::width::TextWidth(text) - 10;
  for (auto _ : state) benchmark::DoNotOptimize(orvo::width::TruncateToWidth(text, width, "…"));
  Finish(state, text);
}

void BM_WrapStyled(benchmark::State& state, Kind kind) {
  const std::string& text = Text(kind);
  for (auto _ : state) benchmark::DoNotOptimize(orvo::width::WrapStyled(text, 40));
  Finish(state, text);
}

void BM_WrapPlain(benchmark::State& state, Kind kind) {
  const std::string& text = Text(kind);
  for (auto _ : state) benchmark::DoNotOptimize(orvo::width::WrapPlain(text, 40));
  Finish(state, text);
}

// Registers one function for each Kind, under names such as BM_TextWidth/ascii. A new Kind needs a
// line here and a text in Text. The last line has no semicolon because the use supplies it.
#define ORVO_TEXT_BENCH(fn)                   \
  BENCHMARK_CAPTURE(fn, ascii, kAscii);       \
  BENCHMARK_CAPTURE(fn, cyrillic, kCyrillic); \
  BENCHMARK_CAPTURE(fn, cjk, kCjk);           \
  BENCHMARK_CAPTURE(fn, emoji, kEmoji);       \
  BENCHMARK_CAPTURE(fn, escapes, kEscapes);   \
  BENCHMARK_CAPTURE(fn, mixed, kMixed)

ORVO_TEXT_BENCH(BM_TextWidth);
ORVO_TEXT_BENCH(BM_IcuWidth);
ORVO_TEXT_BENCH(BM_TruncateToWidth);
ORVO_TEXT_BENCH(BM_WrapStyled);
ORVO_TEXT_BENCH(BM_WrapPlain);

}  // namespace
