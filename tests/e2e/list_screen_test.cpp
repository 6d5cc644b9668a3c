// `orvo list` through the built binary: the whole screen, the alias, ignored
// arguments, and the help screen instead of the list.
#include <gtest/gtest.h>

#include "tests/e2e/list_screens.h"
#include "tests/support/run_orvo.h"

namespace orvo::e2e {
namespace {

TEST(ListScreen, PlainScreenByteForByte) {
  const std::vector<std::vector<std::string>> commands = {{"list"}, {"l"}, {"list", "a", "b"}, {"l", "--", "-x"}};
  for (const auto& args : commands) {
    RunResult r = RunOrvo(args);
    EXPECT_EQ(r.out, list::kPlainScreen) << args[0] << " with " << args.size() - 1 << " more";
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.signal, 0);
  }
}

TEST(ListScreen, HelpFlagShowsHelpInsteadOfTheList) {
  for (const char* flag : {"-h", "--help"}) {
    RunResult r = RunOrvo({"list", flag});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Вывод списка"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Virtual machines"), std::string::npos) << r.out;
  }
}

TEST(ListScreen, StdinFromAFileKeepsTheNaturalWidth) {
  RunOptions options;
  options.args = {"list"};
  options.stdinText = "not a terminal\n";
  RunResult r = RunProcess(options);
  EXPECT_EQ(r.out, list::kPlainScreen);
}

}  // namespace
}  // namespace orvo::e2e
