/*
 * Turns program names into identifiers a shell accepts: upper-cased environment variable names and
 * case-preserving function name parts. Both replace what does not fit with "_", but the first
 * counts characters and the second bytes.
 */
#include "cmdline/completion_names.h"

#include "internal/text/utf8.h"

namespace orvo::cmdline {
namespace {

constexpr std::string_view kFallbackPrefix = "CMDLINE";

// One "_" per character: a UTF-8 lead byte swallows the continuation bytes
// that follow it, so "é" gives one "_", not two.
void appendVariablePart(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 'a' && byte <= 'z') {
      out += static_cast<char>(byte - 'a' + 'A');
    } else if ((byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '_') {
      out += static_cast<char>(byte);
    } else {
      out += '_';
      // A stray continuation byte (0x80 to 0xBF) fails this test and gets its own "_", without
      // swallowing its neighbours.
      if (byte >= 0xC0) {
        while (i + 1 < text.size() && text::IsContinuationByte(static_cast<unsigned char>(text[i + 1]))) ++i;
      }
    }
  }
}

}  // namespace

// "my-app" with "ACTIVE_HELP" gives MY_APP_ACTIVE_HELP.
std::string CompletionVariable(std::string_view program, std::string_view suffix) {
  std::string name;
  name.reserve(program.size() + 1 + suffix.size());
  appendVariablePart(name, program);
  name += '_';
  appendVariablePart(name, suffix);
  return name;
}

std::string FallbackCompletionVariable(std::string_view suffix) { return CompletionVariable(kFallbackPrefix, suffix); }

std::string FunctionNamePart(std::string_view program) {
  std::string name;
  name.reserve(program.size());
  // Works byte by byte, so the result is as long as the input: "my-app" becomes "my_app", and a
  // two-byte "é" becomes "__".
  for (char c : program) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    name += keep ? c : '_';
  }
  return name;
}

}  // namespace orvo::cmdline
