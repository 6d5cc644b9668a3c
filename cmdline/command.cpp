/*
 * Derives names, paths and listing decisions from the command tree, and edits that tree. The
 * derived values are worked out on each call from the use lines, parent links and actions. The
 * edits keep the parent's child list, longest child name and sorted mark in step, so children
 * should be linked and unlinked through them rather than by touching the list. No edit here frees
 * or takes ownership of a command.
 */
#include "cmdline/command.h"

#include <algorithm>

#include "cmdline/flags.h"

namespace orvo::cmdline {
namespace {

constexpr std::size_t kMinNamePadding = 11;

}  // namespace

// "serve <dir>" gives "serve"; without a space, find returns npos and the whole use line is the
// name. The view borrows from `use`, so it must not outlive a change to that string.
std::string_view Name(const Command& command) {
  std::string_view use = command.use;
  return use.substr(0, use.find(' '));
}

std::string CommandPath(const Command& command) {
  if (command.parent == nullptr) return std::string(Name(command));
  std::string path = CommandPath(*command.parent);
  path += ' ';
  path += Name(command);
  return path;
}

std::string UseLine(const Command& command) {
  std::string line;
  if (command.parent != nullptr) {
    line = CommandPath(*command.parent);
    line += ' ';
  }
  line += command.use;
  // A use line that already places "[flags]" itself does not get it a second time.
  if (!command.disableFlagsInUseLine && HasVisibleFlags(command.flags) && line.find("[flags]") == std::string::npos) {
    line += " [flags]";
  }
  return line;
}

std::string NameAndAliases(const Command& command) {
  std::string text(Name(command));
  for (const std::string& alias : command.aliases) {
    text += ", ";
    text += alias;
  }
  return text;
}

bool HasAlias(const Command& command, std::string_view word) {
  return std::find(command.aliases.begin(), command.aliases.end(), word) != command.aliases.end();
}

bool Runnable(const Command& command) {
  return static_cast<bool>(command.action) || static_cast<bool>(command.fallibleAction);
}

bool IsAvailable(const Command& command) {
  if (command.hidden) return false;
  // `help` does not count as available, so a root whose only child is `help` has no available
  // children; IsListed lets it back into listings.
  if (command.parent != nullptr && command.parent->helpCommand == &command) return false;
  // Recurses through HasAvailableChildren, so a command without an action is available once some
  // descendant reachable through unhidden commands is runnable.
  return Runnable(command) || HasAvailableChildren(command);
}

bool HasAvailableChildren(const Command& command) {
  return std::any_of(command.children.begin(), command.children.end(),
                     [](const Command* child) { return IsAvailable(*child); });
}

bool IsListed(const Command& parent, const Command& child) {
  return IsAvailable(child) || parent.helpCommand == &child;
}

std::size_t NamePadding(const Command& command) {
  if (command.parent == nullptr) return kMinNamePadding;
  // The longest name is the parent's, so siblings share one column: names of at most 6 bytes still
  // get 11, one of 14 widens it to 14.
  return std::max(kMinNamePadding, command.parent->longestChildName);
}

Command& Root(Command& command) {
  Command* root = &command;
  while (root->parent != nullptr) root = root->parent;
  return *root;
}

// The child must not already hang from a parent: its old parent's list is not updated here.
void AddChild(Command& parent, Command& child) {
  child.parent = &parent;
  parent.longestChildName = std::max(parent.longestChildName, Name(child).size());
  parent.children.push_back(&child);
  parent.childrenSorted = false;
}

void RemoveChild(Command& parent, Command& child) {
  auto& children = parent.children;
  auto it = std::find(children.begin(), children.end(), &child);
  if (it == children.end()) return;
  children.erase(it);
  child.parent = nullptr;
  // A maximum cannot be lowered by erasing one name, so it is rebuilt: dropping "completion"
  // beside "help" takes it from 10 to 4. The sorted mark can stay, since erasing keeps the order.
  parent.longestChildName = 0;
  for (const Command* remaining : children) {
    parent.longestChildName = std::max(parent.longestChildName, Name(*remaining).size());
  }
}

void SortChildren(Command& command) {
  if (command.childrenSorted) return;
  // Stable, so that two children of one name keep the order that decides
  // which of them a word selects.
  std::stable_sort(command.children.begin(), command.children.end(),
                   [](const Command* a, const Command* b) { return Name(*a) < Name(*b); });
  command.childrenSorted = true;
}

}  // namespace orvo::cmdline
