// Which command a list of arguments selects, which words count, and the
// suggestions for a mistyped word.
#include "cmdline/resolve.h"

#include <gtest/gtest.h>

#include <chrono>

#include "cmdline/flags.h"
#include "tests/cmdline/sample_tree.h"

namespace orvo::cmdline {
namespace {

using testing::SampleTree;
using Args = std::vector<std::string>;

struct ResolveCase {
  Args args;
  std::string command;  // command path where resolution ends
  Args remaining;
  std::string error;  // "" for success
};

TEST(Resolve, SelectsByExactNameOrAliasAndKeepsTheRest) {
  const std::vector<ResolveCase> cases = {
      {{}, "app", {}, ""},
      {{"get"}, "app get", {}, ""},
      {{"g", "x"}, "app get", {"x"}, ""},  // alias; get has no rule, takes x
      {{"fetch", "item"}, "app get item", {}, ""},
      {{"get", "--all", "item"}, "app get item", {"--all"}, ""},  // known flag takes no value
      {{"get", "-a", "item"}, "app get item", {"-a"}, ""},
      {{"get", "--quiet", "item"}, "app get item", {"--quiet"}, ""},
      {{"get", "-x", "item"}, "app get", {"-x", "item"}, ""},  // unknown flag may take "item"
      {{"get", "-x", "v", "item"}, "app get item", {"-x", "v"}, ""},
      {{"--all", "get"}, "app", {"--all", "get"}, ""},  // at most one after: scan ends
      {{"--all", "v", "get"}, "app get", {"--all", "v"}, ""},
      {{"-h", "get"}, "app", {"-h", "get"}, ""},         // help flag unknown while resolving
      {{"--all=1", "get"}, "app get", {"--all=1"}, ""},  // "=" takes no value from the next
      {{"-ab", "get"}, "app get", {"-ab"}, ""},          // group of shorthands
      {{"", "-", "get"}, "app get", {"", "-"}, ""},
      {{"--", "get"}, "app", {"--", "get"}, ""},
      {{"secret"}, "app secret", {}, ""},  // hidden, still selected by name
      {{"topic"}, "app topic", {}, ""},
      {{"GET"}, "app", {"GET"}, "unknown command \"GET\" for \"app\"\n\nDid you mean this?\n\tget\n"},
      {{"ge"}, "app", {"ge"}, "unknown command \"ge\" for \"app\"\n\nDid you mean this?\n\tget\n"},
      {{"zzz", "get"}, "app", {"zzz", "get"}, "unknown command \"zzz\" for \"app\""},
      {{"-x", "v", "zzz"}, "app", {"-x", "v", "zzz"}, "unknown command \"zzz\" for \"app\""},
      {{"a\nb"}, "app", {"a\nb"}, "unknown command \"a\\nb\" for \"app\""},
  };
  for (const ResolveCase& c : cases) {
    SampleTree t;
    Resolution r = Resolve(t.root, c.args);
    std::string label = ::testing::PrintToString(c.args);
    ASSERT_NE(r.command, nullptr) << label;
    EXPECT_EQ(CommandPath(*r.command), c.command) << label;
    EXPECT_EQ(r.args, c.remaining) << label;
    EXPECT_EQ(r.error.value_or(""), c.error) << label;
  }
}

// The word comes back in the result; the tree it read is left as it was, so
// that a probe and the real resolution cannot leave traces in each other.
TEST(Resolve, ReturnsTheWordThatSelectedAndLeavesTheTreeAlone) {
  SampleTree t;
  EXPECT_EQ(Resolve(t.root, {"fetch"}).calledAs, "fetch");
  EXPECT_EQ(Resolve(t.root, {"fetch", "item"}).calledAs, "item");
  EXPECT_EQ(Resolve(t.root, {}).calledAs, "");
  Resolution failed = Resolve(t.root, {"gt"});
  ASSERT_TRUE(failed.error);
  EXPECT_NE(failed.error->find("Did you mean this?"), std::string::npos);
  EXPECT_EQ(t.get.calledAs, "");
  EXPECT_EQ(t.item.calledAs, "");
  EXPECT_EQ(t.root.suggestionDistance, 0);
}

TEST(Resolve, FirstChildOfAWordWins) {
  SampleTree t;
  Command twin;
  twin.use = "get";
  AddChild(t.root, twin);
  EXPECT_EQ(Resolve(t.root, {"get"}).command, &t.get);
}

TEST(Resolve, DefaultRuleAppliesOnlyAtARootWithChildren) {
  SampleTree t;
  // Below the root a stray word is a positional argument.
  EXPECT_FALSE(Resolve(t.root, {"get", "zzz"}).error);
  // A root without children takes any word.
  Command lone;
  lone.use = "lone";
  EXPECT_FALSE(Resolve(lone, {"zzz"}).error);
  // A rule that is set is left to execution.
  t.root.argRule = {ArgRule::Kind::MinimumArgs, 0};
  EXPECT_FALSE(Resolve(t.root, {"zzz"}).error);
}

TEST(Words, PassOverFlagsTheirValuesAndEmptyArguments) {
  FlagTable none;
  EXPECT_EQ(Words({"a", "-abc", "b", "--x=1", "c", "", "-", "d"}, none), (Args{"a", "b", "c", "d"}));
  EXPECT_EQ(Words({"-f", "v", "a", "--", "b"}, none), (Args{"a"}));
  EXPECT_EQ(Words({"--long", "v", "a"}, none), (Args{"a"}));
  EXPECT_EQ(Words({"-f", "a"}, none), (Args{}));  // the flag may take "a"
  EXPECT_EQ(Words({"a", "-f"}, none), (Args{"a"}));

  FlagTable known;
  AddBoolFlag(known, "all", 'a', "");
  EXPECT_EQ(Words({"-a", "x", "--all", "y"}, known), (Args{"x", "y"}));
  EXPECT_EQ(FirstWordIndex({"-a", "-", "x", "y"}, known), 2u);
  EXPECT_EQ(FirstWordIndex({"--", "x"}, known), std::nullopt);
}

TEST(RemoveWord, TakesTheFirstOccurrenceThatIsNoFlagValue) {
  FlagTable none;
  EXPECT_EQ(RemoveWord({"-f", "a", "a", "b"}, "a", none), (Args{"-f", "a", "b"}));
  EXPECT_EQ(RemoveWord({"x", "a", "a"}, "a", none), (Args{"x", "a"}));
  EXPECT_EQ(RemoveWord({"--", "a"}, "a", none), (Args{"--", "a"}));
  EXPECT_EQ(RemoveWord({"b"}, "a", none), (Args{"b"}));
  FlagTable known;
  AddBoolFlag(known, "all", 'a', "");
  EXPECT_EQ(RemoveWord({"-a", "a"}, "a", known), (Args{"-a"}));
}

TEST(Suggestions, CloseOrPrefixAvailableChildrenInTheirOrder) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"gt", "\tget\n"},           // one deletion
      {"gte", "\tget\n"},          // two edits
      {"G", "\tget\n"},            // prefix, without case
      {"ned", "\tget\n\tneed\n"},  // both within two edits, in child order
      {"nee", "\tget\n\tneed\n"},  // two edits from get, a prefix of need
      {"secre", ""},               // hidden
      {"topi", ""},                // not available
      {"xyzzy", ""},
  };
  for (const auto& [typed, names] : cases) {
    SampleTree t;
    std::string expected = names.empty() ? "" : "\n\nDid you mean this?\n" + names;
    EXPECT_EQ(Suggestions(t.root, typed), expected) << typed;
  }
}

TEST(Suggestions, DistanceDefaultsToTwoAndIsHonouredWhenSet) {
  SampleTree t;
  t.root.suggestionDistance = -1;
  EXPECT_EQ(Suggestions(t.root, "gte"), "\n\nDid you mean this?\n\tget\n");
  t.root.suggestionDistance = 1;
  EXPECT_EQ(Suggestions(t.root, "ned"), "\n\nDid you mean this?\n\tneed\n");
  t.root.disableSuggestions = true;
  EXPECT_EQ(Suggestions(t.root, "gt"), "");
}

TEST(Suggestions, AMegabyteWordIsCheap) {
  SampleTree t;
  const std::string typed(1 << 20, 'g');
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Suggestions(t.root, typed), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(5));
}

TEST(EditDistance, CountsBytes) {
  EXPECT_EQ(EditDistance("", ""), 0u);
  EXPECT_EQ(EditDistance("abc", ""), 3u);
  EXPECT_EQ(EditDistance("", "abc"), 3u);
  EXPECT_EQ(EditDistance("lst", "list"), 1u);
  EXPECT_EQ(EditDistance("kitten", "sitting"), 3u);
  EXPECT_EQ(EditDistance("abc", "cba"), 2u);
  EXPECT_EQ(EditDistance("LIST", "list"), 4u);          // case counts here
  EXPECT_EQ(EditDistance("\xd1\x91", "\xd0\xb5"), 2u);  // Cyrillic yo and ye: two bytes differ
}

}  // namespace
}  // namespace orvo::cmdline
