// Widths checked against ICU 72 (Unicode 15.0), which reads the same
// character data through code nobody here wrote. The width rules are applied
// afresh to ICU's properties and ICU's cluster boundaries. With an ICU of
// another Unicode version every test here is skipped and says why.
#include <gtest/gtest.h>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uversion.h>

#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "internal/text/unicode_tables.h"
#include "internal/width/grapheme.h"
#include "internal/width/text_width.h"
#include "tests/support/icu_version.h"
#include "tests/support/icu_width.h"
#include "tests/support/unicode_data.h"

namespace orvo::width {

using text::CodePointProperties;
using text::kEastAsianWide;
using text::kEmojiPresentation;
using text::kExtendedPictographic;
using text::kGraphemeBreakMask;
using text::kWhiteSpace;
namespace {

int IcuClusterWidth(const std::vector<UChar32>& cluster) {
  int width = icuref::CodePointWidth(cluster[0]);
  int gcb = u_getIntPropertyValue(cluster[0], UCHAR_GRAPHEME_CLUSTER_BREAK);
  if (gcb == U_GCB_REGIONAL_INDICATOR || gcb == U_GCB_L) return width;
  if (u_hasBinaryProperty(cluster[0], UCHAR_EXTENDED_PICTOGRAPHIC)) {
    for (std::size_t i = 1; i < cluster.size(); ++i) {
      if (cluster[i] == 0xFE0E) width = 1;
      if (cluster[i] == 0xFE0F) width = 2;
    }
    return width;
  }
  for (std::size_t i = 1; i < cluster.size(); ++i) width += icuref::CodePointWidth(cluster[i]);
  return width;
}

std::string Utf8(const std::vector<UChar32>& cps) {
  std::string s;
  for (UChar32 c : cps) icu::UnicodeString(c).toUTF8String(s);
  return s;
}

struct Segmented {
  std::vector<std::size_t> ends;  // UTF-8 byte offsets where clusters end
  int width = 0;
};

Segmented IcuSegment(const std::vector<UChar32>& cps) {
  icu::UnicodeString text;
  for (UChar32 c : cps) text.append(c);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  it->setText(text);
  Segmented result;
  std::size_t bytes = 0;
  int32_t start = it->first();
  for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
    std::vector<UChar32> cluster;
    for (int32_t i = start; i < end; i = text.moveIndex32(i, 1)) cluster.push_back(text.char32At(i));
    bytes += Utf8(cluster).size();
    result.ends.push_back(bytes);
    result.width += IcuClusterWidth(cluster);
  }
  return result;
}

Segmented OwnSegment(const std::string& s) {
  Segmented result;
  for (std::size_t pos = 0; pos < s.size();) {
    Cluster c = NextCluster(s, pos);
    pos = c.end;
    result.ends.push_back(pos);
    result.width += c.width;
  }
  return result;
}

class IcuReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override { ORVO_SKIP_UNLESS_ICU_READS_UNICODE_15(); }
};

// Every property bit of every code point, so that a disagreement names the
// property and not only a width.
TEST_F(IcuReferenceTest, PropertiesOfEveryCodePoint) {
  static const int kGcb[] = {
      U_GCB_OTHER,   U_GCB_CR,           U_GCB_LF, U_GCB_CONTROL, U_GCB_EXTEND, U_GCB_ZWJ, U_GCB_REGIONAL_INDICATOR,
      U_GCB_PREPEND, U_GCB_SPACING_MARK, U_GCB_L,  U_GCB_V,       U_GCB_T,      U_GCB_LV,  U_GCB_LVT,
  };
  int failures = 0;
  for (UChar32 c = 0; c <= 0x10FFFF && failures < 20; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::uint8_t props = CodePointProperties(static_cast<char32_t>(c));
    int eaw = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
    bool ok = kGcb[props & kGraphemeBreakMask] == u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK) &&
              bool(props & kExtendedPictographic) == bool(u_hasBinaryProperty(c, UCHAR_EXTENDED_PICTOGRAPHIC)) &&
              bool(props & kEmojiPresentation) == bool(u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION)) &&
              bool(props & kEastAsianWide) == (eaw == U_EA_WIDE || eaw == U_EA_FULLWIDTH) &&
              bool(props & kWhiteSpace) == bool(u_hasBinaryProperty(c, UCHAR_WHITE_SPACE));
    if (!ok) {
      ++failures;
      ADD_FAILURE() << "U+" << std::hex << c << " properties 0x" << int(props);
    }
  }
}

// The width of every code point on its own, through the public function.
TEST_F(IcuReferenceTest, WidthOfEveryCodePoint) {
  int failures = 0;
  for (UChar32 c = 0; c <= 0x10FFFF && failures < 20; ++c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c == 0x1B) continue;  // ESC starts a sequence
    int expected = icuref::CodePointWidth(c);
    std::string s = Utf8({c});
    if (TextWidth(s) != expected || CodePointWidth(static_cast<char32_t>(c)) != expected) {
      ++failures;
      ADD_FAILURE() << "U+" << std::hex << c << ": TextWidth " << std::dec << TextWidth(s) << ", ICU rules "
                    << expected;
    }
  }
}

std::vector<std::vector<UChar32>> ConformanceLines() {
  const std::string path = unicode_data::Path("auxiliary/GraphemeBreakTest.txt");
  std::ifstream in(path);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::vector<std::vector<UChar32>> lines;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line.substr(0, line.find('#')));
    std::vector<UChar32> cps;
    for (std::string f; fields >> f;) {
      if (f != "÷" && f != "×") cps.push_back(static_cast<UChar32>(std::stoul(f, nullptr, 16)));
    }
    if (!cps.empty()) lines.push_back(cps);
  }
  return lines;
}

TEST_F(IcuReferenceTest, ClustersOfTheConformanceFile) {
  auto lines = ConformanceLines();
  ASSERT_FALSE(lines.empty());
  for (const auto& cps : lines) {
    std::string s = Utf8(cps);
    Segmented icu = IcuSegment(cps);
    Segmented own = OwnSegment(s);
    EXPECT_EQ(own.ends, icu.ends) << testing::PrintToString(s);
    EXPECT_EQ(own.width, icu.width) << testing::PrintToString(s);
    EXPECT_EQ(TextWidth(s), icu.width) << testing::PrintToString(s);
  }
}

bool HasVirama(const std::vector<UChar32>& cps) {
  for (UChar32 c : cps) {
    if (c == 0x094D) return true;
  }
  return false;
}

// ICU 72 takes its cluster rules from CLDR 42, which joins Indic conjuncts
// (consonant, virama, consonant) the way Unicode adopted only in 15.1. The
// Unicode 15.0 rules keep them apart. The width is the same either way,
// because a conjunct starts with a consonant and its parts add up.
TEST_F(IcuReferenceTest, IcuJoinsIndicConjunctsThatUnicode15Splits) {
  const std::vector<UChar32> kaViramaKa = {0x0915, 0x094D, 0x0915};  // क्क
  Segmented icu = IcuSegment(kaViramaKa);
  Segmented own = OwnSegment(Utf8(kaViramaKa));
  EXPECT_EQ(icu.ends, (std::vector<std::size_t>{9}));
  EXPECT_EQ(own.ends, (std::vector<std::size_t>{6, 9}));
  EXPECT_EQ(own.width, icu.width);
}

// Random runs of the code points that make clusters interesting. Boundaries
// are compared where no virama can make ICU's conjunct rule differ; widths
// everywhere.
TEST_F(IcuReferenceTest, RandomClusters) {
  const UChar32 pool[] = {
      'a',    ' ',    0x0D,   0x0A,    0x01,    0x00A0,  0x0300,  0x0301,  0x0308,  0x034F,  0x0600,  0x0903,
      0x093F, 0x094D, 0x0915, 0x0937,  0x1100,  0x1161,  0x11A8,  0xAC00,  0xAC01,  0x200B,  0x200D,  0x2764,
      0x263A, 0xFE0E, 0xFE0F, 0x1F1E6, 0x1F1E9, 0x1F1EA, 0x1F466, 0x1F468, 0x1F3FD, 0x1F600, 0x1F9D1, 0x2E3A,
      0x2E3B, 0x8868, 0xFF21, 0x3000,  0x0412,  0x0378,  0xE0061, 0x20E3,  0x231A,  0x00A9,  0x1F004, 0x1F170,
  };
  std::mt19937 rng(3);
  for (int n = 0; n < 100000; ++n) {
    std::vector<UChar32> cps;
    int len = 1 + static_cast<int>(rng() % 10);
    for (int k = 0; k < len; ++k) cps.push_back(pool[rng() % std::size(pool)]);
    std::string s = Utf8(cps);
    Segmented icu = IcuSegment(cps);
    Segmented own = OwnSegment(s);
    if (!HasVirama(cps)) {
      ASSERT_EQ(own.ends, icu.ends) << testing::PrintToString(s);
    }
    ASSERT_EQ(own.width, icu.width) << testing::PrintToString(s);
    ASSERT_EQ(TextWidth(s), icu.width) << testing::PrintToString(s);
  }
}

}  // namespace
}  // namespace orvo::width
