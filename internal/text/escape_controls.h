#pragma once

#include <string>
#include <string_view>

namespace orvo::text {

// How text from elsewhere is made fit for a screen. Which code points stay as
// they are is ShownRaw's rule, whatever the notation; the notation says what
// the others become.
enum class Notation : unsigned char {
  // \a \b \f \n \r \t \v; \xNN for the other C0 controls, DEL and every byte
  // outside well-formed UTF-8; \uNNNN or \UNNNNNNNN (lower-case hexadecimal)
  // for the other code points. For messages: the reader sees what was there.
  Backslash,
  // U+FFFD for each such code point and each such byte. For table cells: one
  // cell for each, so the columns stay as measured.
  Replacement,
};

struct EscapePolicy {
  Notation notation = Notation::Backslash;
  // The character the text stands between ('"' or '\''):
  // written \" or \', and the backslash then \\, so that the quoted text
  // reads back whole. '\0': quotes and backslashes stay as they are.
  char quote = '\0';
};

// `text` escaped under `policy`, appended to `out`.
void AppendEscaped(std::string& out, std::string_view text, EscapePolicy policy);

// Text from elsewhere for one line of a message: backslash notation, quotes
// and backslashes as they are. The result is all shown raw, so escaping it
// again changes nothing.
std::string EscapeControls(std::string_view text);

}  // namespace orvo::text
