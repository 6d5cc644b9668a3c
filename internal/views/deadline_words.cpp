/*
 * Words a refused deadline as a single error line that names the variable, and writes a deadline
 * as seconds. The reason is chosen by the refusal's cause, and a refused value is passed through
 * quoted before it is shown.
 */
#include "internal/views/deadline_words.h"

#include "internal/text/message_line.h"

namespace orvo::views {
namespace {

// The value inside a reason: escaped and shortened, as a URI would be.
std::string quoted(std::string_view value) {
  std::string out = "\"";
  out += text::MessageURI(value);
  out += '"';
  return out;
}

std::string reason(const entity::DeadlineRefusal& refusal) {
  using Why = entity::DeadlineRefusal::Why;
  switch (refusal.why) {
    case Why::Empty:
      // Whole seconds only: the division drops any fraction of the default.
      return "empty; set it to a number of seconds, such as 20 or 2.5, or unset it for " +
             std::to_string(entity::kDefaultDeadline.count() / 1000);
    case Why::NotANumber: return quoted(refusal.value) + " is not a number of seconds (such as 20 or 2.5)";
    case Why::FinerThanAMillisecond:
      return quoted(refusal.value) + " is finer than a millisecond (at most three digits after the point)";
    case Why::NotMoreThanZero: return "must be more than 0 seconds, not " + quoted(refusal.value);
    case Why::TooLong:
      return "must be at most " + DeadlineText(entity::kLongestDeadline) + ", not " + quoted(refusal.value);
  }
  // Reached only when the cause matches none of the cases above.
  return "cannot be taken: " + quoted(refusal.value);
}

}  // namespace

// Expects a deadline of zero or more: 20000 ms gives "20 s" and 2500 ms gives "2.5 s".
std::string DeadlineText(std::chrono::milliseconds deadline) {
  const long long ms = deadline.count();
  std::string text = std::to_string(ms / 1000);
  if (const long long rest = ms % 1000; rest != 0) {
    // Adding 1000 keeps the leading zeros: for 1050 ms the rest is 50, "1050" loses its first
    // digit to give "050", and trimming leaves "05", so the text is "1.05 s". The rest is not 0,
    // so trimming stops at a digit.
    std::string digits = std::to_string(1000 + rest).substr(1);
    while (digits.back() == '0') digits.pop_back();
    text += '.';
    text += digits;
  }
  return text + " s";
}

std::string DeadlineRefusalLine(const entity::DeadlineRefusal& refusal) {
  std::string line = "Error: ";
  line += entity::kTimeoutVariable;
  line += ": ";
  line += reason(refusal);
  return line;
}

}  // namespace orvo::views
