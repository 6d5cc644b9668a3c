#include "cmdline/completion_scripts.h"

#include <string>
#include <vector>

#include "cmdline/completion_names.h"
#include "cmdline/completion_result.h"
#include "cmdline/completion_templates.h"

namespace orvo::cmdline {
namespace {

enum class Shell { Bash, Zsh, Fish, PowerShell };

// A program name inside a comment: a line break there would end the comment
// and turn the rest of the name into code.
std::string commentText(std::string_view name) {
  std::string text(name);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return text;
}

std::string quotedWord(Shell shell, std::string_view name) {
  std::string text = "'";
  for (char c : name) {
    if (c == '\'') {
      switch (shell) {
        case Shell::Bash:
        case Shell::Zsh: text += "'\\''"; break;
        case Shell::Fish: text += "\\'"; break;
        case Shell::PowerShell: text += "''"; break;
      }
    } else if (c == '\\' && shell == Shell::Fish) {
      text += "\\\\";
    } else {
      text += c;
    }
  }
  text += '\'';
  return text;
}

// zsh names the function of a completion file in $fpath after the file,
// "_" and the program name, so the name is kept where zsh allows it.
std::string zshFunctionName(std::string_view name) {
  for (char c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                 c == '.' || c == '+' || c == ':';
    if (!plain) return FunctionNamePart(name);
  }
  return name.empty() ? std::string("_") : std::string(name);
}

struct Placeholder {
  std::string_view key;  // the word after "TPL_"
  std::string value;
};

constexpr std::string_view kPlaceholderPrefix = "TPL_";

// The scripts test the directive bits by these values.
static_assert(kDirectiveError == 1 && kDirectiveNoSpace == 2 && kDirectiveNoFileComp == 4 &&
              kDirectiveFilterFileExt == 8 && kDirectiveFilterDirs == 16 && kDirectiveKeepOrder == 32);

// Replaces each "TPL_" followed by a known key, the longest that fits, with
// its value; the text around it may go on with more letters, as in
// "__TPL_FN_debug". Anything else is text of the script.
std::string fill(std::string_view text, const std::vector<Placeholder>& placeholders) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t at; (at = text.find(kPlaceholderPrefix)) != std::string_view::npos;) {
    out.append(text.substr(0, at));
    std::string_view rest = text.substr(at + kPlaceholderPrefix.size());
    const Placeholder* match = nullptr;
    for (const Placeholder& placeholder : placeholders) {
      if (rest.starts_with(placeholder.key) && (match == nullptr || placeholder.key.size() > match->key.size())) {
        match = &placeholder;
      }
    }
    if (match != nullptr) {
      out.append(match->value);
      text = rest.substr(match->key.size());
    } else {
      out.append(kPlaceholderPrefix);
      text = rest;
    }
  }
  out.append(text);
  return out;
}

}  // namespace

std::string CompletionScript(std::string_view shell, std::string_view programName, bool descriptions) {
  Shell kind;
  std::string_view text;
  if (shell == "bash") {
    kind = Shell::Bash;
    text = BashTemplate();
  } else if (shell == "zsh") {
    kind = Shell::Zsh;
    text = ZshTemplate();
  } else if (shell == "fish") {
    kind = Shell::Fish;
    text = FishTemplate();
  } else if (shell == "powershell") {
    kind = Shell::PowerShell;
    text = PowerShellTemplate();
  } else {
    return std::string();
  }

  std::vector<Placeholder> placeholders = {
      {"NAME", commentText(programName)},
      {"QNAME", quotedWord(kind, programName)},
      {"FN", FunctionNamePart(programName)},
      {"ZFN", zshFunctionName(programName)},
      {"REQUEST", descriptions ? "__complete" : "__completeNoDesc"},
      {"MARKER", std::string(kActiveHelpMarker)},
      {"ACTIVE_HELP_VAR", CompletionVariable(programName, kActiveHelpSuffix)},
  };
  return fill(text, placeholders);
}

}  // namespace orvo::cmdline
