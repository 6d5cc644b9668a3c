#pragma once

#include <string>
#include <string_view>

namespace orvo::vsphere {

struct Credentials {
  std::string user;
  std::string password;
};

// The credentials of the first entry for `host` (compared without regard to
// case), or of a `default` entry when none names it, in netrc text
// ("machine HOST login USER password PASS"; tokens may be double-quoted with
// \" \\ \n \r \t escapes; "#" starts a comment; a macdef runs to the next empty
// line). Where
// `user` is given, the entry must name that login. `found` is false when no
// entry fits.
struct NetrcMatch {
  bool found = false;
  Credentials credentials;
};
NetrcMatch FindInNetrc(std::string_view netrc, std::string_view host, std::string_view user);

// The file that holds the credentials: $NETRC where set and not empty, else
// ~/.netrc ($HOME's); "" when neither can be said.
std::string NetrcPath();

// Credentials for `host` from the netrc file at `path`, or `problem` (one
// line, safe to show, saying what to do). The file is refused when others
// than its owner may read it, or when it belongs to someone else.
struct CredentialsAnswer {
  Credentials credentials;
  std::string problem;
};
CredentialsAnswer ReadCredentials(const std::string& path, std::string_view host, std::string_view user);

}  // namespace orvo::vsphere
