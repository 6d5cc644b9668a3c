#include "cmdline/completion.h"

namespace orvo::cmdline {

std::string CompletionScript(std::string_view shell, std::string_view programName,
                             bool descriptions) {
  (void)shell;
  (void)programName;
  (void)descriptions;
  return std::string();
}

}  // namespace orvo::cmdline
