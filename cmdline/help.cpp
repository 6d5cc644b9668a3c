/*
 * Builds the help and usage screens as one string each and writes each with a single call.
 * HelpText puts the description in front of UsageText, which adds its sections one by one,
 * skipping empty ones. Each section brings its own leading line breaks and ends without one, so
 * sections can be left out without leaving gaps. Flags are read from the command as they stand, so
 * the help flag shows only if it was registered before.
 */
#include "cmdline/help.h"

#include <algorithm>

#include "cmdline/flags.h"
#include "internal/output/sink.h"

namespace orvo::cmdline {
namespace {

// White space at the end of a text: ASCII and the Unicode space characters,
// which a description copied from elsewhere may carry.
std::size_t trailingSpaceStart(std::string_view text) {
  static constexpr std::string_view kWideSpaces[] = {
      "\u0085", "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
      "\u2007", "\u2008", "\u2009", "\u200a", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000"};
  std::size_t end = text.size();
  // Strips one character per turn, ASCII or wide, so mixed runs go too. Text of nothing but white
  // space ends at 0, where no entry matches any more.
  for (;;) {
    std::string_view head = text.substr(0, end);
    if (!head.empty() && std::string_view(" \t\n\v\f\r").find(head.back()) != std::string_view::npos) {
      --end;
      continue;
    }
    auto wide = std::find_if(std::begin(kWideSpaces), std::end(kWideSpaces),
                             [&](std::string_view space) { return head.ends_with(space); });
    if (wide == std::end(kWideSpaces)) return end;
    end -= wide->size();
  }
}

std::string_view trimTrailingSpace(std::string_view text) { return text.substr(0, trailingSpaceStart(text)); }

// Characters, not bytes, so that a name outside ASCII lines up.
std::size_t characterCount(std::string_view text) {
  // Skips UTF-8 continuation bytes (10xxxxxx): "ж" is two bytes, the second is skipped, and the
  // count is 1.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void appendPadded(std::string& out, std::string_view text, std::size_t width) {
  out += text;
  std::size_t count = characterCount(text);
  // Longer text is not cut. Callers add one more space, so the columns stay apart even then.
  if (count < width) out.append(width - count, ' ');
}

// A command that only carries text: not runnable, not hidden, and with no
// children but other such commands.
bool isHelpTopic(const Command& command) {
  if (Runnable(command) || command.hidden) return false;
  // all_of is true for an empty list, so a command without children passes and ends the recursion.
  return std::all_of(command.children.begin(), command.children.end(),
                     [](const Command* child) { return isHelpTopic(*child); });
}

}  // namespace

std::string UsageText(Command& command) {
  const bool availableChildren = HasAvailableChildren(command);
  std::string text = "Usage:";
  if (Runnable(command)) {
    text += "\n  ";
    text += UseLine(command);
  }
  if (availableChildren) {
    text += "\n  ";
    text += CommandPath(command);
    text += " [command]";
  }
  if (!command.aliases.empty()) {
    text += "\n\nAliases:\n  ";
    text += NameAndAliases(command);
  }
  if (!command.example.empty()) {
    text += "\n\nExamples:\n";
    text += command.example;
  }
  if (availableChildren) {
    SortChildren(command);
    text += "\n\nAvailable Commands:";
    for (const Command* child : command.children) {
      if (!IsListed(command, *child)) continue;
      text += "\n  ";
      appendPadded(text, Name(*child), NamePadding(*child));
      text += ' ';
      text += child->shortDescription;
    }
  }
  if (HasVisibleFlags(command.flags)) {
    text += "\n\nFlags:\n";
    // The listing ends with a line break, which is trimmed because the next section starts with
    // its own. The trimmed view points into a temporary that lives until the end of this
    // statement.
    text += trimTrailingSpace(FlagListing(command.flags));
  }
  std::vector<const Command*> topics;
  // The path column is at least 11 characters wide and grows with the longest topic path.
  std::size_t topicPadding = 11;
  for (const Command* child : command.children) {
    if (!isHelpTopic(*child)) continue;
    topics.push_back(child);
    topicPadding = std::max(topicPadding, characterCount(CommandPath(*child)));
  }
  if (!topics.empty()) {
    // Needed here as well, since the sort above runs only when there are available children.
    SortChildren(command);
    text += "\n\nAdditional help topics:";
    for (const Command* child : command.children) {
      if (!isHelpTopic(*child)) continue;
      text += "\n  ";
      appendPadded(text, CommandPath(*child), topicPadding);
      text += ' ';
      text += child->shortDescription;
    }
  }
  if (availableChildren) {
    text += "\n\nUse \"";
    text += CommandPath(command);
    text += " [command] --help\" for more information about a command.";
  }
  text += '\n';
  return text;
}

std::string HelpText(Command& command) {
  // The choice comes before trimming, so a long description of white space alone yields no
  // description, not the short one.
  std::string_view description = command.longDescription.empty() ? command.shortDescription : command.longDescription;
  description = trimTrailingSpace(description);
  std::string text;
  if (!description.empty()) {
    text += description;
    text += "\n\n";
  }
  // A command that is neither runnable nor a parent shows its description alone, or nothing.
  if (Runnable(command) || !command.children.empty()) text += UsageText(command);
  return text;
}

void WriteHelp(Command& command) { output::Write(output::Stdout(), HelpText(command)); }

void WriteUsage(Command& command) { output::Write(output::Stderr(), UsageText(command)); }

}  // namespace orvo::cmdline
