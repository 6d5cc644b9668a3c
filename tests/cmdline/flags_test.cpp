// Flag parsing on a command's flag table: values, positional arguments,
// every error text, and the aligned listing.
#include "cmdline/flags.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/cmdline/sample_tree.h"

namespace orvo::cmdline {
namespace {

using Args = std::vector<std::string>;

// get's flags with the help flag: --all/-a, --help/-h, --quiet.
FlagTable getFlags() {
  // The table goes back by value, so it outlives the local tree and every call starts with nothing
  // parsed.
  testing::SampleTree t;
  RegisterHelpFlag(t.get);
  return t.get.flags;
}

// The name must be in the table: FindFlag gives nullptr for a name it does not know, and the
// result is dereferenced unchecked.
bool value(FlagTable& table, std::string_view name) { return FindFlag(table, name)->value; }

TEST(ParseFlags, ReportsEachKindOfFault) {
  // A shorthand group is read letter by letter, and the error quotes what is left of it, not the
  // whole argument: in "-help" the h is taken, e is unknown, so the text says "-elp". An "=" with
  // nothing after it is read as one more letter in "-h=", while "--help=" does pass an empty value
  // on to ParseBool.
  const std::vector<std::pair<Args, std::string>> cases = {
      {{"--nope"}, "unknown flag: --nope"},
      {{"--nope=1"}, "unknown flag: --nope"},
      {{"-x"}, "unknown shorthand flag: 'x' in -x"},
      {{"-ax"}, "unknown shorthand flag: 'x' in -x"},
      {{"-help"}, "unknown shorthand flag: 'e' in -elp"},
      {{"-h="}, "unknown shorthand flag: '=' in -="},
      {{"---x"}, "bad flag syntax: ---x"},
      {{"--=x"}, "bad flag syntax: --=x"},
      {{"--help=maybe"},
       "invalid argument \"maybe\" for \"-h, --help\" flag: ParseBool: parsing \"maybe\": invalid syntax"},
      {{"--help="}, "invalid argument \"\" for \"-h, --help\" flag: ParseBool: parsing \"\": invalid syntax"},
      {{"-a=yes"}, "invalid argument \"yes\" for \"-a, --all\" flag: ParseBool: parsing \"yes\": invalid syntax"},
      {{"--quiet=no"}, "invalid argument \"no\" for \"--quiet\" flag: ParseBool: parsing \"no\": invalid syntax"},
      {{"--help=\x1b[2J"},  // an escape sequence in the value is quoted
       "invalid argument \"\\x1b[2J\" for \"-h, --help\" flag: ParseBool: parsing \"\\x1b[2J\": invalid syntax"},
      {{"-\xd0\xb0"}, "unknown shorthand flag: '\xd0\xb0' in -\xd0\xb0"},   // Cyrillic a: the whole letter
      {{"-h\xd0\xb6"}, "unknown shorthand flag: '\xd0\xb6' in -\xd0\xb6"},  // Cyrillic zhe after a known one
      {{"-\xd0"}, "unknown shorthand flag: '\\xd0' in -\\xd0"},             // half a letter: the byte, escaped
      {{"-\xd0h"}, "unknown shorthand flag: '\\xd0' in -\\xd0h"},           // lead byte, then no continuation
      {{"-\xc2\x85"}, "unknown shorthand flag: '\\u0085' in -\\u0085"},     // C1 next line does not print
      {{"-\xf0\x9f\x98\x80"}, "unknown shorthand flag: '\xf0\x9f\x98\x80' in -\xf0\x9f\x98\x80"},  // emoji
      {{"-\x1b"}, "unknown shorthand flag: '\\x1b' in -\\x1b"},  // ESC escaped in both places
      {{"--a\x1b]0;t\a"}, "unknown flag: --a\\x1b]0;t\\a"},      // no raw control reaches stderr
      {{"---\x01"}, "bad flag syntax: ---\\x01"},
      {{"ok", "--nope", "--help"}, "unknown flag: --nope"},
  };
  for (const auto& [args, expected] : cases) {
    // A new table for each case, since values set before a fault stay set and would leak into the
    // next one.
    FlagTable table = getFlags();
    Error error = ParseFlags(table, args);
    // A parse that wrongly succeeds shows up as "(none)", which matches no expected text.
    EXPECT_EQ(error.value_or("(none)"), expected) << ::testing::PrintToString(args);
  }
}

TEST(ParseFlags, FlagsSetBeforeAFailureKeepTheirValues) {
  FlagTable table = getFlags();
  // The error is an optional, so true means the parse failed. Both letters of "-ah" are applied,
  // "--nope" stops the parse, and "--quiet" after it is never reached.
  EXPECT_TRUE(ParseFlags(table, {"-ah", "--nope", "--quiet"}));
  EXPECT_TRUE(value(table, "all"));
  EXPECT_TRUE(value(table, "help"));
  EXPECT_FALSE(value(table, "quiet"));
}

TEST(ParseFlags, SetsValuesAndKeepsPositionalArguments) {
  struct Case {
    Args args;
    bool all, help, quiet;
    Args positional;
  };
  // The first "--" is dropped and what follows it is positional, even "-h" and "--nope". A lone
  // "-" and an empty string are positional too. In "-htest.v" the h is set first, then the rest,
  // which starts with "test.", is skipped without an error.
  const std::vector<Case> cases = {
      {{"-hh"}, false, true, false, {}},
      {{"-h=false"}, false, false, false, {}},
      {{"-h=1"}, false, true, false, {}},
      {{"--help=true"}, false, true, false, {}},
      {{"--help=false"}, false, false, false, {}},
      {{"-ah"}, true, true, false, {}},
      {{"-a=T", "--quiet"}, true, false, true, {}},
      {{"--all", "--all=False"}, false, false, false, {}},  // the last setting wins
      {{"a", "-a", "b"}, true, false, false, {"a", "b"}},   // mixed freely
      {{"-", "", "x"}, false, false, false, {"-", "", "x"}},
      {{"p", "--", "-h", "--nope"}, false, false, false, {"p", "-h", "--nope"}},
      {{"-test.v", "-test.run=X"}, false, false, false, {}},  // a test harness's own
      {{"-htest.v"}, false, true, false, {}},                 // shorthands up to "test."
  };
  for (const Case& c : cases) {
    FlagTable table = getFlags();
    std::string label = ::testing::PrintToString(c.args);
    // Stops the test at the first parse that fails, as the checks below only mean something after
    // a complete one.
    ASSERT_FALSE(ParseFlags(table, c.args)) << label;
    EXPECT_EQ(value(table, "all"), c.all) << label;
    EXPECT_EQ(value(table, "help"), c.help) << label;
    EXPECT_EQ(value(table, "quiet"), c.quiet) << label;
    EXPECT_EQ(table.args, c.positional) << label;
  }
}

TEST(ParseFlags, MarksChangedFlagsAndTheDash) {
  FlagTable table = getFlags();
  ASSERT_FALSE(ParseFlags(table, {"x", "--all=false", "y", "--", "z"}));
  EXPECT_TRUE(FindFlag(table, "all")->changed);  // given, though still false
  EXPECT_FALSE(FindFlag(table, "quiet")->changed);
  // Counts the positional arguments before "--": x and y make 2, and z comes after it.
  EXPECT_EQ(table.argsLenAtDash, 2);
  // A second parse starts a fresh list of positional arguments.
  ASSERT_FALSE(ParseFlags(table, {"w"}));
  EXPECT_EQ(table.args, (Args{"w"}));
}

TEST(ParseFlags, LongRunsOfShorthandsStayLinear) {
  FlagTable table = getFlags();
  // A single argument of 1,048,576 letters. Copying the remaining tail for each letter would move
  // about 5.5 * 10^11 bytes, so the group has to be walked in place.
  const std::string arg = "-" + std::string(1 << 20, 'h');
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ParseFlags(table, {arg}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(5));
  EXPECT_TRUE(value(table, "help"));
}

TEST(ParseFlags, AFlagThatNeedsAValueTakesTheNextArgument) {
  FlagTable table;
  Flag& strict = AddBoolFlag(table, "strict", 's', "");
  // An empty implied value is what makes a flag need one; without this line a bare "--strict"
  // would be accepted.
  strict.impliedValue.clear();
  // Both forms take the following word: "true" first, then "0" overrides it. Neither word is left
  // over as a positional argument.
  ASSERT_FALSE(ParseFlags(table, {"--strict", "true", "-s", "0"}));
  EXPECT_FALSE(FindFlag(table, "strict")->value);
  EXPECT_EQ(table.args, Args{});
  // With no word after it the flag has nothing to take, and the long and short forms word the
  // error differently.
  EXPECT_EQ(ParseFlags(table, {"--strict"}).value_or(""), "flag needs an argument: --strict");
  EXPECT_EQ(ParseFlags(table, {"-s"}).value_or(""), "flag needs an argument: 's' in -s");
  // Here t is not looked up as a shorthand: it goes to ParseBool, which reads it as true, so the
  // value changes from the false seen above.
  ASSERT_FALSE(ParseFlags(table, {"-st"}));  // the rest of the group is the value
  EXPECT_TRUE(FindFlag(table, "strict")->value);
}

TEST(ParseBool, AcceptsExactlyTheTwelveSpellings) {
  for (const char* t : {"1", "t", "T", "TRUE", "true", "True"}) EXPECT_EQ(ParseBool(t), true) << t;
  // Comparing with false, rather than negating the result, keeps a refused spelling (an empty
  // optional) from passing as a valid false.
  for (const char* f : {"0", "f", "F", "FALSE", "false", "False"}) EXPECT_EQ(ParseBool(f), false) << f;
  // Near misses: mixed case outside the three accepted forms, surrounding spaces, and a number
  // other than a single digit.
  for (const char* no : {"", "yes", "no", "tRUE", "TRUe", "01", " true", "true ", "y"}) {
    EXPECT_EQ(ParseBool(no), std::nullopt) << no;
  }
}

TEST(RegisterHelpFlag, OnceAndWithoutStealingAShorthand) {
  testing::SampleTree t;
  RegisterHelpFlag(t.get);
  RegisterHelpFlag(t.get);
  // The flags all and quiet plus one help flag; a second registration that added another would
  // give 4.
  EXPECT_EQ(t.get.flags.flags.size(), 3u);
  EXPECT_EQ(FindShorthand(t.get.flags, 'h')->usage, "help for get");

  Command host;
  host.use = "host";
  // Takes 'h' before the help flag is registered, so help must settle for its long name; a
  // shorthand of 0 means none.
  AddBoolFlag(host.flags, "human", 'h', "sizes for people");
  RegisterHelpFlag(host);
  EXPECT_EQ(FindShorthand(host.flags, 'h')->name, "human");
  EXPECT_EQ(FindFlag(host.flags, "help")->shorthand, 0);
}

TEST(FlagListing, AlignsUsageTextsAfterTheLongestFlag) {
  FlagTable table = getFlags();
  // Left parts of 11, 12 and 13 bytes: usage texts start in column 16,
  // and so does the second line of a usage text.
  EXPECT_EQ(FlagListing(table),
            "  -a, --all     all of them\n"
            "  -h, --help    help for get\n"
            "      --quiet   say less\n"
            "                or nothing\n");

  // The text column depends on the longest flag in the table. "  -h, --help" is 12 bytes and three
  // spaces follow, so the text starts after 15 bytes rather than the 16 above.
  Command c;
  c.use = "orvo";
  RegisterHelpFlag(c);
  EXPECT_EQ(FlagListing(c.flags), "  -h, --help   help for orvo\n");

  // Hidden flags must not count towards the width either: with the 13-byte quiet entry gone, the
  // help line has the narrower gap of a table that holds only help.
  FindFlag(table, "quiet")->hidden = true;
  FindFlag(table, "all")->hidden = true;
  EXPECT_EQ(FlagListing(table), "  -h, --help   help for get\n");
  // With the last flag hidden the table still has three entries, yet the listing is an empty
  // string, not a blank line.
  FindFlag(table, "help")->hidden = true;
  EXPECT_FALSE(HasVisibleFlags(table));
  EXPECT_EQ(FlagListing(table), "");
}

}  // namespace
}  // namespace orvo::cmdline
