#pragma once

namespace orvo::text {

// Whether a screen may show a code point of text from elsewhere as it is.
//
// Shown raw: what a terminal draws in the cells the width measure gives it
// and does nothing else with:
//   - letters, marks, numbers, punctuation and symbols of Unicode 15.0;
//   - the space separators (U+0020, U+00A0 no-break space, U+3000
//     ideographic space and the other Zs): blank cells, as wide as measured;
//   - U+200C and U+200D, the zero-width non-joiner and joiner: they shape the
//     characters beside them (emoji sequences, Persian and Indic words) and
//     the cluster measure counts them with those characters.
// Never shown raw:
//   - C0 controls, DEL and C1 controls: a terminal acts on them (U+001B and
//     U+009B begin escape sequences that recolour, retitle or rewrite it);
//   - U+2028 and U+2029, the line and paragraph separators: line breaks that
//     one line of a terminal cannot hold, and a cell some terminals draw;
//   - the other format characters (Cf), bidirectional controls among them:
//     the marks, embeddings, overrides and isolates reorder the text around
//     them, and U+200B zero width space, U+2060 word joiner, U+FEFF byte-order
//     mark, U+00AD soft hyphen and the tags are invisible, so that two
//     different names look alike, and terminals disagree on whether they take
//     a cell;
//   - private-use and unassigned code points: nothing says how they look or
//     how wide they are (an unassigned one may be a control of a later
//     version).
// Surrogates never reach here: they are not UTF-8.
bool ShownRaw(char32_t cp);

}  // namespace orvo::text
