/*
 * Puts escape sequences around a run of text; WrapRun goes through AppendRun, so both write the
 * same bytes.
 */
#include "internal/style/wrap_run.h"

namespace orvo::style {

void AppendRun(std::string& out, ColorMode mode, std::span<const std::string> parameters, std::string_view text) {
  if (mode == ColorMode::Plain || parameters.empty()) {
    out.append(text);
    return;
  }
  out.append("\x1b[");
  // An empty parameter would still get its separator, so RenderTexts leaves empty ones out of its
  // lists.
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (i > 0) out.push_back(';');
    out.append(parameters[i]);
  }
  out.push_back('m');
  out.append(text);
  out.append("\x1b[0m");
}

std::string WrapRun(ColorMode mode, std::span<const std::string> parameters, std::string_view text) {
  std::string out;
  AppendRun(out, mode, parameters, text);
  return out;
}

}  // namespace orvo::style
