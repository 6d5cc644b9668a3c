#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace orvo::entity {

// Why a source's machines are missing, or not all there: one of these, each
// with what tells it apart. Text in them that came from a helper is escaped
// already; the rest is raw.

// The helper's own reason. Its line leads with the URI as every failure's
// line does, and `reason` is what follows; a line of another form
// (`ledByURI` false) keeps all that follows its "Error: ".
struct HelperReason {
  std::string reason;
  bool ledByURI = true;
  bool operator==(const HelperReason&) const = default;
};
// It failed and said nothing; or its reason, if it gave one, is in the part
// of standard error that was too much to keep.
struct FailedWithoutReason {
  int status = 0;
  bool reasonMayBeLost = false;
  bool operator==(const FailedWithoutReason&) const = default;
};
struct EndedBySignal {
  int signal = 0;
  bool operator==(const EndedBySignal&) const = default;
};
struct NoAnswerInTime {
  std::chrono::milliseconds deadline{0};
  bool operator==(const NoAnswerInTime&) const = default;
};
// Ended for writing more standard output than `limit` bytes.
struct TooMuchOutput {
  std::size_t limit = 0;
  bool operator==(const TooMuchOutput&) const = default;
};
// `program` (the helper's path, raw) could not be started; `error` is the errno.
struct CannotStart {
  std::string program;
  int error = 0;
  bool operator==(const CannotStart&) const = default;
};
struct CannotWait {
  int error = 0;
  bool operator==(const CannotWait&) const = default;
};
// More records than `limit`; the first `limit` are kept.
struct TooManyRecords {
  std::size_t limit = 0;
  bool operator==(const TooManyRecords&) const = default;
};
// Lines of standard output that are no record: how many, and the number of
// the first (from 1).
struct NotRecords {
  std::size_t lines = 0;
  std::size_t first = 0;
  bool operator==(const NotRecords&) const = default;
};

using FailureKind = std::variant<HelperReason, FailedWithoutReason, EndedBySignal, NoAnswerInTime, TooMuchOutput,
                                 CannotStart, CannotWait, TooManyRecords, NotRecords>;

struct SourceFailure {
  std::string uri;     // raw, as named
  std::string helper;  // the name of the program that lists it
  FailureKind kind;
  bool operator==(const SourceFailure&) const = default;
};

// What a source said that reports no failure, whether it failed or not.

// A line of the helper's standard error that is not one of its reasons
// (libvirt's debug log, a library's warning), escaped.
struct HelperLine {
  std::string text;
  bool operator==(const HelperLine&) const = default;
};
// Where the middle of a flood on standard error was dropped: the bytes not
// shown, the pieces of lines at both ends of the gap included.
struct LeftOutOfStandardError {
  std::size_t bytes = 0;
  bool operator==(const LeftOutOfStandardError&) const = default;
};

using NoteKind = std::variant<HelperLine, LeftOutOfStandardError>;

struct SourceNote {
  std::string uri;  // raw, as named
  NoteKind kind;
  bool operator==(const SourceNote&) const = default;
};

// A helper that is not installed, found missing once for all the URIs that
// need it: its name and where it was looked for.
struct MissingHelper {
  std::string name;
  std::vector<std::string> lookedFor;  // raw paths, in the order looked in
  bool operator==(const MissingHelper&) const = default;
};

}  // namespace orvo::entity
