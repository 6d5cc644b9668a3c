#pragma once

#include <string>
#include <vector>

namespace orvo::helper {

// What a helper's command line (`[--] URI`, or -h/--help) asks for.
struct Invocation {
  enum class Action { List, Help, UsageError };
  Action action = Action::UsageError;
  std::string uri;      // for List
  std::string problem;  // for UsageError: one line, without "Error: "
};

// `args` are the arguments after the program name. Options end at "--", so
// a URI that starts with "-" can always be given.
Invocation ParseArguments(const std::vector<std::string>& args);

}  // namespace orvo::helper
