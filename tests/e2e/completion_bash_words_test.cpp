// The bash script's own reading of words, run in bash: quoting comes off
// without anything being expanded, and candidates lose the part of the word
// that readline does not replace.
#include <gtest/gtest.h>

#include "tests/e2e/completion_shell.h"

namespace orvo::e2e::completion {
namespace {

std::string Helper(Sandbox& sandbox, const std::string& mode, const std::vector<std::string>& words) {
  std::vector<std::string> args = {SourceDir() + "/tests/shells/bash_helpers.sh", sandbox.Script("bash"), mode};
  args.insert(args.end(), words.begin(), words.end());
  RunResult result = RunProgram(
      args, "/bin/bash", {{"PATH", "/usr/bin:/bin"}, {"LANG", "C.UTF-8"}, {"COMP_WORDBREAKS", "\"'><=;|&(: \t\n"}});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  return result.out;
}

TEST(BashWords, QuotingComesOffAndNothingExpands) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},
      {"'a b'", "a b"},
      {"\"a b\"", "a b"},
      {"a\\ b", "a b"},
      {"\"a\\\"b\"", "a\"b"},
      {"\"a\\$b\"", "a$b"},
      {"\"a\\xb\"", "a\\xb"},  // inside double quotes a backslash before x stays
      {"'a\\b'", "a\\b"},
      {"$'a\\tb'", "a\tb"},  // \t: a tab
      {"a\"b c\"d", "ab cd"},
      {"'li", "li"},  // a quote still open
      {"\"he", "he"},
      {"$(touch x)", "$(touch x)"},
      {"\"$(touch x)\"", "$(touch x)"},
      {"`touch x`", "`touch x`"},
      {"$HOME", "$HOME"},
      {"~/x", "~/x"},
      {"'список'", "список"},
      {"", ""},
  };
  Sandbox sandbox;
  std::vector<std::string> words;
  std::string expected;
  for (const auto& [raw, text] : cases) {
    words.push_back(raw);
    expected += "<" + text + ">\n";
  }
  EXPECT_EQ(Helper(sandbox, "dequote", words), expected);
}

// Words without quotes, backslashes or "$" skip the character loop; taking
// them through it (behind an empty '' pair) gives the same text.
TEST(BashWords, UnquotedFastPathEqualsTheLoop) {
  std::vector<std::string> plain = {"list", "--no-descriptions", "a:b=c", "Вывод списка", "x y", "~"};
  for (int c = 0x20; c < 0x7f; ++c) plain.push_back(std::string(1, static_cast<char>(c)));
  std::vector<std::string> looped;
  for (const std::string& word : plain) looped.push_back("''" + word);
  Sandbox sandbox;
  EXPECT_EQ(Helper(sandbox, "dequote", plain), Helper(sandbox, "dequote", looped));
}

TEST(BashWords, FindsWhereReadlineStartsTheWord) {
  // clang-format off
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "<><>"},
      {"--flag=va", "<--flag=><>"},
      {"a:b:c", "<a:b:><>"},
      {"'a:b", "<><'>"},      // inside quotes a break character is text
      {"x'a:b", "<x><'>"},
      {"\"a b", "<><\">"},
      {"a\\:b", "<><>"},      // an escaped break character too
      {"'a:b'c:d", "<a:bc:><>"},
  };
  // clang-format on
  Sandbox sandbox;
  std::vector<std::string> words;
  std::string expected;
  for (const auto& [raw, result] : cases) {
    words.push_back(raw);
    expected += result + "\n";
  }
  EXPECT_EQ(Helper(sandbox, "word_start", words), expected);
}

}  // namespace
}  // namespace orvo::e2e::completion
