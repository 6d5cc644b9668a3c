// How an answer is written: directive names, candidate lines, and the
// environment variables that shape them.
#include "cmdline/completion_answer.h"

#include <gtest/gtest.h>

#include <map>

#include "cmdline/completion_names.h"

namespace orvo::cmdline {
namespace {

// Names are joined with ", " from the lowest bit up, so 6 (2 + 4) gives NoSpace before NoFileComp.
// 63 is all six bits together; 64, the next value, and -1 fall outside and give the error text
// instead of a partial list.
TEST(DirectiveNames, NamesTheSetBitsInOrder) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "ShellCompDirectiveDefault"},
      {1, "ShellCompDirectiveError"},
      {2, "ShellCompDirectiveNoSpace"},
      {4, "ShellCompDirectiveNoFileComp"},
      {8, "ShellCompDirectiveFilterFileExt"},
      {16, "ShellCompDirectiveFilterDirs"},
      {32, "ShellCompDirectiveKeepOrder"},
      {6, "ShellCompDirectiveNoSpace, ShellCompDirectiveNoFileComp"},
      {63,
       "ShellCompDirectiveError, ShellCompDirectiveNoSpace, ShellCompDirectiveNoFileComp, "
       "ShellCompDirectiveFilterFileExt, ShellCompDirectiveFilterDirs, ShellCompDirectiveKeepOrder"},
      {64, "ERROR: unexpected ShellCompDirective value: 64"},
      {1000, "ERROR: unexpected ShellCompDirective value: 1000"},
      {-1, "ERROR: unexpected ShellCompDirective value: -1"},
  };
  for (const auto& [directive, names] : cases) EXPECT_EQ(DirectiveNames(directive), names) << directive;
}

// The same eight candidates are written twice, so the two expected texts differ by the settings
// alone. Each begins with the candidates in their given order and ends with ":" and the directive
// number.
TEST(AnswerText, WritesOneCandidateALineAndTheDirective) {
  const CompletionResult result{{"plain", "with\tdescription", "two\ttabs\tkept", "  padded \t desc  ",
                                 "line\nbreak\tdesc", "desc\twith\nbreak", "_activeHelp_ a message", ""},
                                4};
  const AnswerSettings all{true, true};
  EXPECT_EQ(AnswerText(result, all),
            "plain\n"
            "with\tdescription\n"
            "two\ttabs\tkept\n"
            "padded \t desc\n"  // trimmed at both ends only
            "line\n"            // nothing after a line break
            "desc\twith\n"
            "_activeHelp_ a message\n"
            "\n"
            ":4\n");
  // With both settings off a candidate is cut at its first tab before it is trimmed: "  padded \t
  // desc  " becomes "  padded " and then "padded". The active help line vanishes entirely, while
  // the empty candidate still takes up a line.
  const AnswerSettings bare{false, false};
  EXPECT_EQ(AnswerText(result, bare),
            "plain\n"
            "with\n"
            "two\n"
            "padded\n"
            "line\n"
            "desc\n"
            "\n"
            ":4\n");
  EXPECT_EQ(AnswerText({{}, 0}, all), ":0\n");
}

// ASCII letters are raised, digits stay, and each other character turns into "_". One more "_"
// joins the suffix, which is why two Cyrillic letters give three in a row and an empty program
// name still gives one.
TEST(CompletionVariable, IsNamedAfterTheProgram) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"orvo", "COMPLETION_DESCRIPTIONS", "ORVO_COMPLETION_DESCRIPTIONS"},
      {"orvo", "ACTIVE_HELP", "ORVO_ACTIVE_HELP"},
      {"my-tool", "ACTIVE_HELP", "MY_TOOL_ACTIVE_HELP"},
      {"Tool.v2", "ACTIVE_HELP", "TOOL_V2_ACTIVE_HELP"},
      {"вм", "ACTIVE_HELP", "___ACTIVE_HELP"},     // two Cyrillic letters: one "_" each
      {"a\xff", "ACTIVE_HELP", "A__ACTIVE_HELP"},  // \xff: a stray byte
      {"", "ACTIVE_HELP", "_ACTIVE_HELP"},
  };
  for (const auto& [program, suffix, name] : cases) {
    EXPECT_EQ(CompletionVariable(program, suffix), name) << program;
  }
  EXPECT_EQ(FallbackCompletionVariable("COMPLETION_DESCRIPTIONS"), "CMDLINE_COMPLETION_DESCRIPTIONS");
  EXPECT_EQ(FallbackCompletionVariable("ACTIVE_HELP"), "CMDLINE_ACTIVE_HELP");
}

// One map is shared by the tests below. Each assigns the whole map instead of adding to it, so no
// variable is left over from an earlier case.
std::map<std::string, std::string>& fakeEnvironment() {
  static std::map<std::string, std::string> env;
  return env;
}

// Like getenv, it tells an unset variable (nullptr) from one set to "". The pointer belongs to the
// map entry and lasts only until the map is next assigned.
const char* fakeGetenv(const char* name) {
  auto it = fakeEnvironment().find(name);
  return it == fakeEnvironment().end() ? nullptr : it->second.c_str();
}

// Either variable can switch help off: "0" in the shared one wins even over "1" in the program's
// own. The comparison is with the exact text, so "00", "false" and "" leave help on.
TEST(ReadAnswerSettings, ActiveHelpIsOffOnlyForZero) {
  struct Case {
    std::map<std::string, std::string> env;
    bool activeHelp;
  };
  const std::vector<Case> cases = {
      {{}, true},
      {{{"ORVO_ACTIVE_HELP", "0"}}, false},
      {{{"CMDLINE_ACTIVE_HELP", "0"}}, false},
      {{{"CMDLINE_ACTIVE_HELP", "0"}, {"ORVO_ACTIVE_HELP", "1"}}, false},
      {{{"ORVO_ACTIVE_HELP", "false"}}, true},
      {{{"ORVO_ACTIVE_HELP", "00"}}, true},
      {{{"ORVO_ACTIVE_HELP", ""}}, true},
  };
  for (const Case& c : cases) {
    fakeEnvironment() = c.env;
    EXPECT_EQ(ReadAnswerSettings("orvo", false, fakeGetenv).activeHelp, c.activeHelp)
        << ::testing::PrintToString(c.env);
  }
}

TEST(ReadAnswerSettings, CalledWithoutDescriptionsWinsOverTheVariable) {
  fakeEnvironment() = {{"ORVO_COMPLETION_DESCRIPTIONS", "true"}};
  EXPECT_FALSE(ReadAnswerSettings("orvo", true, fakeGetenv).descriptions);
  EXPECT_TRUE(ReadAnswerSettings("orvo", false, fakeGetenv).descriptions);
  // Another program reads its own variable.
  fakeEnvironment() = {{"ORVO_COMPLETION_DESCRIPTIONS", "0"}};
  // "other" finds no variable of its own here, and descriptions are on by default. The next line
  // reads the same map as "orvo" and gets the "0".
  EXPECT_TRUE(ReadAnswerSettings("other", false, fakeGetenv).descriptions);
  EXPECT_FALSE(ReadAnswerSettings("orvo", false, fakeGetenv).descriptions);
}

}  // namespace
}  // namespace orvo::cmdline
