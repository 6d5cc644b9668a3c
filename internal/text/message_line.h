#pragma once

#include <string>
#include <string_view>

namespace orvo::text {

// A URI as the lead of a message: its password hidden (HidePassword),
// escaped (EscapeControls), then shortened when it is long
// (ShortenForMessage), so that its reason still has room.
std::string MessageURI(std::string_view uri);

// "Error: " + MessageURI(uri) + ": " + `reason` as given (the caller makes it
// safe to show), without a line feed: the one form of a source's failure, in
// orvo's lines and in its helper's.
std::string ErrorLine(std::string_view uri, std::string_view reason);

// ErrorLine with a `reason` from elsewhere made safe (EscapeControls) and its
// very long words shortened (ShortenLongWords), and a line feed: a helper's
// line for standard error, which stays well within what orvo keeps of it.
std::string SafeErrorLine(std::string_view uri, std::string_view reason);

}  // namespace orvo::text
