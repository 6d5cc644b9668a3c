/*
 * Builds failure lines in layers, each later function calling the one above it.
 */
#include "internal/text/message_line.h"

#include "internal/text/escape_controls.h"
#include "internal/text/shorten.h"
#include "internal/text/uri_authority.h"

namespace orvo::text {

// Shortening comes last because escaping lengthens text: one ESC byte becomes the four characters
// \x1b.
std::string MessageURI(std::string_view uri) { return ShortenForMessage(EscapeControls(HidePassword(uri))); }

std::string ErrorLine(std::string_view uri, std::string_view reason) {
  std::string line = "Error: ";
  line += MessageURI(uri);
  line += ": ";
  line += reason;
  return line;
}

std::string SafeErrorLine(std::string_view uri, std::string_view reason) {
  // The line feed joins after escaping, which would turn it into a visible \n.
  return ErrorLine(uri, ShortenLongWords(EscapeControls(reason))) + "\n";
}

}  // namespace orvo::text
