// Derived values of command records and edits of the tree.
#include <gtest/gtest.h>

#include "cmdline/command.h"
#include "cmdline/flags.h"
#include "tests/cmdline/sample_tree.h"

namespace orvo::cmdline {
namespace {

using testing::SampleTree;

TEST(CommandRecord, NamePathAndUsageLine) {
  SampleTree t;
  EXPECT_EQ(Name(t.get), "get");
  EXPECT_EQ(CommandPath(t.item), "app get item");
  EXPECT_EQ(NameAndAliases(t.get), "get, g, fetch");

  // " [flags]" only once a visible flag exists, and never twice.
  EXPECT_EQ(UseLine(t.root), "app");
  EXPECT_EQ(UseLine(t.get), "app get [what] [flags]");
  RegisterHelpFlag(t.item);
  EXPECT_EQ(UseLine(t.item), "app get item [flags]");
  t.item.use = "item [flags] [name]";
  EXPECT_EQ(UseLine(t.item), "app get item [flags] [name]");
  t.item.disableFlagsInUseLine = true;
  t.item.use = "item";
  EXPECT_EQ(UseLine(t.item), "app get item");

  Command lone;
  lone.use = "";
  RegisterHelpFlag(lone);
  EXPECT_EQ(FindFlag(lone.flags, "help")->usage, "help for this command");
}

TEST(CommandRecord, AvailabilityFollowsHiddenRunnableAndChildren) {
  SampleTree t;
  EXPECT_TRUE(IsAvailable(t.get));
  EXPECT_FALSE(IsAvailable(t.secret));  // hidden
  EXPECT_FALSE(IsAvailable(t.topic));   // neither runnable nor with available children
  EXPECT_TRUE(HasAvailableChildren(t.root));
  EXPECT_FALSE(HasAvailableChildren(t.item));

  // A non-runnable command is available through an available child.
  Command group, leaf;
  group.use = "group";
  leaf.use = "leaf";
  leaf.action = [](Command&, const std::vector<std::string>&) {};
  AddChild(group, leaf);
  EXPECT_TRUE(IsAvailable(group));
  leaf.hidden = true;
  EXPECT_FALSE(IsAvailable(group));

  // The root's help command never counts as an available child.
  Command root, help;
  root.use = "r";
  help.use = "help";
  help.action = leaf.action;
  AddChild(root, help);
  root.helpCommand = &help;
  EXPECT_FALSE(IsAvailable(help));
  EXPECT_FALSE(HasAvailableChildren(root));
}

TEST(CommandTree, LongestChildNameCountsHiddenChildrenAndShrinksOnRemoval) {
  SampleTree t;
  EXPECT_EQ(NamePadding(t.get), 11u);  // minimum padding
  Command debug;
  debug.use = "internal-debug-dump extra";  // 19 bytes of name, hidden
  debug.hidden = true;
  AddChild(t.root, debug);
  EXPECT_EQ(t.root.longestChildName, 19u);
  EXPECT_EQ(NamePadding(t.get), 19u);
  RemoveChild(t.root, debug);
  EXPECT_EQ(debug.parent, nullptr);
  EXPECT_EQ(t.root.longestChildName, 6u);  // "secret"
  EXPECT_EQ(NamePadding(t.get), 11u);
  RemoveChild(t.root, debug);  // not a child any more: nothing changes
  EXPECT_EQ(t.root.children.size(), 4u);
}

TEST(CommandTree, SortsByNameOnceUntilTheNextInsertion) {
  SampleTree t;
  SortChildren(t.root);
  std::vector<std::string> names;
  for (const Command* c : t.root.children) names.emplace_back(Name(*c));
  EXPECT_EQ(names, (std::vector<std::string>{"get", "need", "secret", "topic"}));
  EXPECT_TRUE(t.root.childrenSorted);

  Command add;
  add.use = "add";
  AddChild(t.root, add);
  EXPECT_FALSE(t.root.childrenSorted);
  EXPECT_EQ(t.root.children.back(), &add);
  SortChildren(t.root);
  EXPECT_EQ(t.root.children.front(), &add);
  EXPECT_EQ(&Root(t.item), &t.root);
}

}  // namespace
}  // namespace orvo::cmdline
