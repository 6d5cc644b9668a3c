#include "cmdline/completion_answer.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cmdline/completion_names.h"
#include "cmdline/flags.h"
#include "internal/output/exit.h"
#include "internal/output/sink.h"
#include "internal/text/ascii.h"

namespace orvo::cmdline {
namespace {

constexpr std::string_view kDirectiveBitNames[] = {
    "ShellCompDirectiveError",         "ShellCompDirectiveNoSpace",    "ShellCompDirectiveNoFileComp",
    "ShellCompDirectiveFilterFileExt", "ShellCompDirectiveFilterDirs", "ShellCompDirectiveKeepOrder",
};

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text::IsAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && text::IsAsciiSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view variable(GetEnv getenv, const std::string& name) {
  const char* value = getenv(name.c_str());
  return value == nullptr ? std::string_view() : std::string_view(value);
}

// Appends the error line to the file the shell scripts also log to, so one
// file shows both sides of a completion. A file that will not open is left
// out quietly: the log is a debugging aid. One that opens but takes no text
// ends the process, since the user asked for a log and would get none.
//
// Opening never waits: a named pipe that nothing reads (ENXIO) or a
// terminal line waiting for its carrier counts as a file that will not open,
// instead of holding up every completion; nor does a terminal become the
// process's controlling one. Once open, writes wait as they would anywhere.
void appendToDebugFile(std::string_view line) {
  const char* path = std::getenv("BASH_COMP_DEBUG_FILE");
  if (path == nullptr) return;
  int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) return;
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  output::Sink file{fd};
  output::Write(file, line);
  ::close(fd);
  if (file.error != 0) {
    output::Write(output::Stderr(), std::string("Error: ") + std::strerror(file.error) + "\n");
    output::Exit(1);
  }
}

}  // namespace

std::string DirectiveNames(int directive) {
  if (directive < 0 || directive >= 64) {
    return "ERROR: unexpected ShellCompDirective value: " + std::to_string(directive);
  }
  if (directive == 0) return "ShellCompDirectiveDefault";
  std::string names;
  for (int bit = 0; bit < 6; ++bit) {
    if ((directive & (1 << bit)) == 0) continue;
    if (!names.empty()) names += ", ";
    names += kDirectiveBitNames[bit];
  }
  return names;
}

AnswerSettings ReadAnswerSettings(std::string_view program, bool calledNoDesc, GetEnv getenv) {
  AnswerSettings settings;

  std::string_view descriptions = variable(getenv, CompletionVariable(program, kDescriptionsSuffix));
  if (descriptions.empty()) {
    descriptions = variable(getenv, FallbackCompletionVariable(kDescriptionsSuffix));
  }
  std::optional<bool> wanted = ParseBool(descriptions);
  settings.descriptions = !calledNoDesc && !(wanted.has_value() && !*wanted);

  settings.activeHelp = variable(getenv, FallbackCompletionVariable(kActiveHelpSuffix)) != "0" &&
                        variable(getenv, CompletionVariable(program, kActiveHelpSuffix)) != "0";
  return settings;
}

std::string AnswerText(const CompletionResult& result, const AnswerSettings& settings) {
  std::string text;
  for (const std::string& candidate : result.candidates) {
    std::string_view line = candidate;
    if (!settings.activeHelp && line.substr(0, kActiveHelpMarker.size()) == kActiveHelpMarker) {
      continue;
    }
    if (!settings.descriptions) line = line.substr(0, line.find('\t'));
    // A shell reads one candidate a line: a line break would forge another.
    line = trimmed(line.substr(0, line.find('\n')));
    text.append(line);
    text += '\n';
  }
  text += ':';
  text += std::to_string(result.directive);
  text += '\n';
  return text;
}

void CompletionAnswer(Command& command, const std::vector<std::string>& args) {
  Command& root = Root(command);
  CompletionRequest request = RequestCompletion(root, args);

  if (request.error) {
    std::string line = "[Debug] [Error] " + *request.error + "\n";
    output::Write(output::Stderr(), line);
    appendToDebugFile(line);
  }

  AnswerSettings settings = ReadAnswerSettings(Name(root), command.calledAs == "__completeNoDesc",
                                               [](const char* name) -> const char* { return std::getenv(name); });
  output::Write(output::Stdout(), AnswerText(request.result, settings));
  output::Write(output::Stderr(),
                "Completion ended with directive: " + DirectiveNames(request.result.directive) + "\n");
}

}  // namespace orvo::cmdline
