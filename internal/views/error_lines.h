#pragma once

#include <cstddef>
#include <string>

#include "internal/entity/machine_list.h"

namespace orvo::views {

// Each line below is safe to show and has no line feed; a URI leads it
// escaped and shortened (text::MessageURI).

// "Error: <URI>: <reason>": why a source's machines are missing or not all
// there, in the words of the helper where it gave its own.
std::string FailureLine(const entity::SourceFailure& failure);

// "Error: ORVO_CONNECT is set, but <helper> is not installed (looked for
// ...); install ...": what to install, or what to build it with.
std::string MissingHelperLine(const entity::MissingHelper& missing);

// "<URI>: <line>": what a source said that reports no failure.
std::string NoteLine(const entity::SourceNote& note);

// The note that the limit on open files held the run to `hosts` at once.
std::string OpenFilesNote(std::size_t hosts);

// What a listing writes on standard error, every line with its line feed:
// the notes (the limit on open files first), then the helpers missing, then
// the failures. "" when there is none of them.
std::string ErrorLines(const entity::MachineList& list);

}  // namespace orvo::views
