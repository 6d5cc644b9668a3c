#include <array>
#include <string>
#include <utility>

#include "cmdline/completion.h"
#include "cmdline/completion_names.h"
#include "cmdline/completion_request.h"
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
  std::string_view key;
  std::string value;
};

// Replaces each "@KEY@" of a known key; any other "@" is text of the script.
std::string fill(std::string_view text, const std::vector<Placeholder>& placeholders) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t at = text.find('@', i);
    if (at == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, at - i));
    std::size_t end = text.find('@', at + 1);
    const Placeholder* match = nullptr;
    if (end != std::string_view::npos) {
      std::string_view key = text.substr(at + 1, end - at - 1);
      for (const Placeholder& placeholder : placeholders) {
        if (placeholder.key == key) match = &placeholder;
      }
    }
    if (match != nullptr) {
      out.append(match->value);
      i = end + 1;
    } else {
      out += '@';
      i = at + 1;
    }
  }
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
      {"ERR", std::to_string(kDirectiveError)},
      {"NOSPACE", std::to_string(kDirectiveNoSpace)},
      {"NOFILE", std::to_string(kDirectiveNoFileComp)},
      {"FILEEXT", std::to_string(kDirectiveFilterFileExt)},
      {"DIRS", std::to_string(kDirectiveFilterDirs)},
      {"KEEP", std::to_string(kDirectiveKeepOrder)},
      {"MARKER", std::string(kActiveHelpMarker)},
      {"ACTIVE_HELP_VAR", CompletionVariable(programName, kActiveHelpSuffix)},
  };
  return fill(text, placeholders);
}

}  // namespace orvo::cmdline
