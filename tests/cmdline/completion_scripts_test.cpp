// The scripts as text: every placeholder filled, names made fit for each
// shell's function names and quoting, and the request command chosen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cmdline/completion_scripts.h"
#include "cmdline/completion_templates.h"

namespace orvo::cmdline {
namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char* const kShells[] = {"bash", "zsh", "fish", "powershell"};

TEST(CompletionScript, FillsEveryPlaceholder) {
  for (const char* shell : kShells) {
    for (bool descriptions : {true, false}) {
      std::string script = CompletionScript(shell, "orvo", descriptions);
      EXPECT_FALSE(contains(script, "TPL_")) << shell;
      EXPECT_EQ(contains(script, " __complete "), descriptions) << shell;
      EXPECT_EQ(contains(script, " __completeNoDesc "), !descriptions) << shell;
    }
  }
  EXPECT_EQ(CompletionScript("tcsh", "orvo", true), "");
}

// The program carries each script file of cmdline/scripts as it stands:
// nothing of the build step (quoting, list separators, backslashes) shows.
TEST(CompletionTemplates, AreTheScriptFilesByteForByte) {
  const char* sourceDir = std::getenv("ORVO_SOURCE_DIR");
  ASSERT_NE(sourceDir, nullptr);
  const std::pair<std::string_view, const char*> cases[] = {
      {BashTemplate(), "completion.bash"},
      {ZshTemplate(), "completion.zsh"},
      {FishTemplate(), "completion.fish"},
      {PowerShellTemplate(), "completion.ps1"},
  };
  for (const auto& [text, file] : cases) {
    std::ifstream in(std::string(sourceDir) + "/cmdline/scripts/" + file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    std::ostringstream contents;
    contents << in.rdbuf();
    EXPECT_EQ(text, contents.str()) << file;
  }
}

TEST(CompletionScript, RegistersForTheProgram) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"bash", "\ncomplete -o default -F __orvo_complete 'orvo'\n"},
      {"zsh", "#compdef orvo\n"},
      {"zsh", "\n    compdef _orvo 'orvo'\n"},
      {"fish", "\ncomplete -c 'orvo' -e\n"},
      {"fish", "    set -lx ORVO_ACTIVE_HELP 0\n"},
      {"powershell", "\nRegister-ArgumentCompleter -Native -CommandName 'orvo' -ScriptBlock $__orvoCompleterBlock\n"},
      {"powershell", "    $env:ORVO_ACTIVE_HELP = '0'\n"},
      {"bash", "\"_activeHelp_ \"*)"},
      {"zsh", "\"_activeHelp_ \"*)"},
  };
  for (const auto& [shell, line] : cases) {
    EXPECT_TRUE(contains(CompletionScript(shell, "orvo", true), line)) << shell << ": " << line;
  }
}

// fish and PowerShell take no "-" or ":" in function names, bash none in
// variable names; zsh names the function after the file "_my-tool:x".
TEST(CompletionScript, FitsOtherProgramNamesToEachShell) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"bash", "\n__my_tool_x_complete()\n"},
      {"bash", "\ncomplete -o default -F __my_tool_x_complete 'my-tool:x'\n"},
      {"zsh", "\n_my-tool:x()\n"},
      {"zsh", "compdef _my-tool:x 'my-tool:x'\n"},
      {"fish", "\nfunction __my_tool_x_prepare_completions\n"},
      {"fish", "set -lx MY_TOOL_X_ACTIVE_HELP 0\n"},
      {"fish", "\ncomplete -c 'my-tool:x' -e\n"},
      {"powershell", "-CommandName 'my-tool:x' -ScriptBlock $__my_tool_xCompleterBlock\n"},
  };
  for (const auto& [shell, line] : cases) {
    EXPECT_TRUE(contains(CompletionScript(shell, "my-tool:x", true), line)) << shell << ": " << line;
  }
}

// A quote in the name stays inside the word that names the command, and a
// line break cannot end a comment early.
TEST(CompletionScript, QuotesTheNameForEachShell) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"bash", "complete -o default -F __it_s_complete 'it'\\''s'\n"},
      {"zsh", "compdef _it_s 'it'\\''s'\n"},
      {"fish", "complete -c 'it\\'s' -e\n"},
      {"powershell", "-CommandName 'it''s' -ScriptBlock"},
  };
  for (const auto& [shell, line] : cases) {
    EXPECT_TRUE(contains(CompletionScript(shell, "it's", true), line)) << shell << ": " << line;
  }
  // The break may stand inside a quoted word, where it is text; nowhere else.
  for (const char* shell : kShells) {
    std::string script = CompletionScript(shell, "a\nrm -rf x", true);
    std::size_t at = 0;
    while ((at = script.find("\nrm -rf x", at)) != std::string::npos) {
      at += 9;
      EXPECT_EQ(script.substr(at, 1), "'") << shell;
    }
  }
}

// macOS ships bash 3.2: the bash script keeps to what it parses.
TEST(CompletionScript, BashScriptKeepsToBash32) {
  std::string script = CompletionScript("bash", "orvo", true);
  for (const char* construct : {",,}", "^^}", "mapfile", "readarray", "declare -A", "local -A", "&>>", ";;&", ";&",
                                "[@]: -", "[-1]", "|&", "${!"}) {
    EXPECT_FALSE(contains(script, construct)) << construct;
  }
  // compopt is a bash 4 builtin: only the guarded helper calls it.
  std::size_t at = 0;
  while ((at = script.find("compopt", at)) != std::string::npos) {
    std::size_t start = script.rfind('\n', at) + 1;
    std::string line = script.substr(start, script.find('\n', at) - start);
    bool guarded = contains(line, "__orvo_compopt") || line == "        compopt \"$@\" 2>/dev/null" ||
                   line == "    if type compopt >/dev/null 2>&1; then";
    EXPECT_TRUE(guarded) << line;
    at += 7;
  }
}

}  // namespace
}  // namespace orvo::cmdline
