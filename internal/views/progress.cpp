#include "internal/views/progress.h"

#include <unistd.h>

#include "internal/output/sink.h"
#include "internal/style/terminal_size.h"
#include "internal/text/decimal.h"
#include "internal/width/text_width.h"

namespace orvo::views {
namespace {

std::string decimal(std::size_t n) { return text::Decimal(static_cast<std::int64_t>(n)); }

}  // namespace

std::string ProgressLine(std::size_t answered, std::size_t total, int columns) {
  const std::string of = decimal(answered) + " of " + decimal(total);
  const std::string fraction = decimal(answered) + "/" + decimal(total);
  // The longest form that fits, then shorter ones.
  const std::string forms[] = {of + (total == 1 ? " host…" : " hosts…"), fraction + "…", fraction};
  for (const std::string& form : forms) {
    // One cell is left free: a text that reaches the last column may wrap
    // at once on some terminals.
    if (columns <= 0 || width::TextWidth(form) < columns) return "\r" + form + "\x1b[K";
  }
  return std::string(kProgressErase);
}

bool ProgressWanted(int fd, const style::EnvironmentReader& env) {
  if (!style::TerminalOutput{fd}.IsTerminalOutput(env)) return false;
  const char* term = env ? env("TERM") : nullptr;
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

void ShowProgress(Progress& progress, std::size_t answered, std::size_t total) {
  if (!progress.wanted) progress.wanted = ProgressWanted(STDERR_FILENO, style::ProcessEnvironment());
  if (!*progress.wanted) return;
  // Asked each time: the window may have been resized while hosts answer.
  const style::TerminalSize size = style::QueryTerminalSize(STDERR_FILENO);
  output::Write(output::Stderr(), ProgressLine(answered, total, size.columns));
  progress.shown = true;
  progress.answered = answered;
  progress.total = total;
}

void RefitProgress(Progress& progress) {
  if (progress.shown) ShowProgress(progress, progress.answered, progress.total);
}

void EraseProgress(Progress& progress) {
  if (!progress.shown) return;
  output::Write(output::Stderr(), kProgressErase);
  progress.shown = false;
}

}  // namespace orvo::views
