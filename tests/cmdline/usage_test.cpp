// The help and usage screens, section by section, on the sample tree.
#include "cmdline/help.h"

#include <gtest/gtest.h>

#include "cmdline/flags.h"
#include "tests/cmdline/sample_tree.h"

namespace orvo::cmdline {
namespace {

using testing::SampleTree;

// The root has both an action and children, hence two usage lines. Names are padded to 11
// characters plus one space: `get` is followed by nine spaces. Help topics show the full path, so
// `app topic`, nine characters, is followed by three.
TEST(UsageText, RootListsAvailableChildrenAndHelpTopicsOnly) {
  SampleTree t;
  // Hidden `secret` is not listed; `topic` only carries text.
  EXPECT_EQ(UsageText(t.root),
            "Usage:\n"
            "  app\n"
            "  app [command]\n"
            "\n"
            "Available Commands:\n"
            "  get         Get things\n"
            "  need        Needs two\n"
            "\n"
            "Additional help topics:\n"
            "  app topic   About topics\n"
            "\n"
            "Use \"app [command] --help\" for more information about a command.\n");
}

TEST(HelpText, LongDescriptionTrimmedThenEverySection) {
  SampleTree t;
  // No run takes place here, so the help flag has to be registered by hand. It is added last but
  // listed between `all` and `quiet`, as flags are shown by name.
  RegisterHelpFlag(t.get);
  EXPECT_EQ(HelpText(t.get),
            "Get fetches things.\n"
            "It never changes them.\n"
            "\n"
            "Usage:\n"
            "  app get [what] [flags]\n"
            "  app get [command]\n"
            "\n"
            "Aliases:\n"
            "  get, g, fetch\n"
            "\n"
            "Available Commands:\n"
            "  item        One item\n"
            "\n"
            "Flags:\n"
            "  -a, --all     all of them\n"
            "  -h, --help    help for get\n"
            "      --quiet   say less\n"
            "                or nothing\n"
            "\n"
            "Use \"app get [command] --help\" for more information about a command.\n");
}

TEST(HelpText, ShortDescriptionExampleAndBareTopics) {
  SampleTree t;
  // The two leading spaces belong to the example, since the section adds no indentation of its
  // own.
  t.item.example = "  app get item";
  EXPECT_EQ(HelpText(t.item),
            "One item\n"
            "\n"
            "Usage:\n"
            "  app get item\n"
            "\n"
            "Examples:\n"
            "  app get item\n");
  // Neither runnable nor a parent: the description alone.
  EXPECT_EQ(HelpText(t.topic), "About topics\n\n");
  // No description: the usage text alone.
  t.need.shortDescription = " \t\n";
  EXPECT_EQ(HelpText(t.need), "Usage:\n  app need\n");
}

TEST(HelpText, TrailingUnicodeSpaceIsTrimmedToo) {
  SampleTree t;
  // After the last space is removed, the text ends in the byte 0x80, part of a three-byte
  // character. Trimming must therefore recognise whole characters, not single bytes.
  t.need.shortDescription = "Needs two\xc2\xa0\xe3\x80\x80 ";  // no-break and ideographic spaces
  EXPECT_EQ(HelpText(t.need), "Needs two\n\nUsage:\n  app need\n");
}

TEST(UsageText, NamesArePaddedInCharactersToTheLongestNameInBytes) {
  // The tree stores pointers to its children, so each leaf lives on the heap at a fixed address
  // and its owner must outlive the calls on `root`. The empty action makes the leaf available,
  // without which it would not be listed.
  auto leaf = [](std::string use, std::string description) {
    auto command = std::make_unique<Command>();
    command->use = std::move(use);
    command->shortDescription = std::move(description);
    command->action = [](Command&, const std::vector<std::string>&) {};
    return command;
  };
  Command root;
  root.use = "r";
  std::unique_ptr<Command> ru = leaf("список", "Б");  // 6 characters, 12 bytes
  std::unique_ptr<Command> a = leaf("a", "A");
  AddChild(root, *ru);
  AddChild(root, *a);
  // The width is 12, the byte length of the longer name, but padding counts characters. With one
  // separating space, `a` is followed by 12 spaces and the six-letter name by 7, so the columns
  // line up. The children are listed by name, not in the order added.
  EXPECT_EQ(UsageText(root),
            "Usage:\n"
            "  r [command]\n"
            "\n"
            "Available Commands:\n"
            "  a            A\n"
            "  список       Б\n"
            "\n"
            "Use \"r [command] --help\" for more information about a command.\n");
}

}  // namespace
}  // namespace orvo::cmdline
