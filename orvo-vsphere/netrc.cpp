/*
 * Finds the login and password for a host in a netrc file. ReadCredentials opens the file, refuses
 * it unless it is a regular file private to its owner, reads it into memory and hands the text to
 * FindInNetrc. That splits it into tokens, gathers them into entries and picks one by host and
 * user. A failure comes back as text in `problem`, with credentials filled in only when `problem`
 * is empty.
 */
#include "orvo-vsphere/netrc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "internal/text/escape_controls.h"

namespace orvo::vsphere {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Only ASCII letters are folded, whatever the locale: "ESX1.Lab" equals "esx1.lab", while other
// bytes must match exactly.
bool sameHost(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Reads netrc's tokens one at a time.
struct Tokens {
  std::string_view text;
  size_t at = 0;

  // The result, not an empty `token`, marks the end of the text: a quoted "" is a token too.
  bool next(std::string& token) {
    token.clear();
    for (;;) {
      while (at < text.size() && isSpace(text[at])) ++at;
      // Tested only where a token would start, so pa#ss stays whole; a value that begins with #
      // has to be quoted.
      if (at >= text.size() || text[at] != '#') break;
      // A comment runs to the end of its line.
      const size_t end = text.find('\n', at);
      at = end == std::string_view::npos ? text.size() : end;
    }
    if (at >= text.size()) return false;
    if (text[at] == '"') {
      ++at;
      while (at < text.size() && text[at] != '"') {
        char c = text[at++];
        // The escaped character is taken here, so an escaped quote does not end the token: "a\"b"
        // gives a"b. Outside quotes a backslash is an ordinary character.
        if (c == '\\' && at < text.size()) {
          c = text[at++];
          if (c == 'n') c = '\n';
          if (c == 'r') c = '\r';
          if (c == 't') c = '\t';
        }
        token += c;
      }
      if (at < text.size()) ++at;  // the closing quote
      return true;
    }
    while (at < text.size() && !isSpace(text[at])) token += text[at++];
    return true;
  }

  // A macro's body runs to the first empty line.
  void skipMacro() {
    // `at` stands just after the macro's name. With no empty line further on, the rest of the text
    // counts as macro and is skipped.
    const size_t end = text.find("\n\n", at);
    at = end == std::string_view::npos ? text.size() : end + 2;
  }
};

std::string shown(std::string_view s) { return text::EscapeControls(s); }

}  // namespace

// An empty `user` accepts any login. The first entry that fits wins even if it lacks a password,
// so the caller has to check for that.
NetrcMatch FindInNetrc(std::string_view netrc, std::string_view host, std::string_view user) {
  struct Entry {
    bool isDefault = false;
    std::string machine, login, password;
  };
  std::vector<Entry> entries;
  Tokens tokens{netrc};
  std::string token;
  while (tokens.next(token)) {
    if (token == "machine" || token == "default") {
      entries.emplace_back();
      entries.back().isDefault = token == "default";
      if (token == "machine" && tokens.next(token)) entries.back().machine = token;
    } else if (token == "macdef") {
      tokens.next(token);
      tokens.skipMacro();
    } else if (token == "login" || token == "password" || token == "account") {
      // Copied because the next read overwrites `token`.
      const std::string key = token;
      // The value is read before the check for an open entry, so that a stray value such as
      // "machine" is not taken for a keyword.
      if (!tokens.next(token) || entries.empty()) continue;
      if (key == "login") entries.back().login = token;
      if (key == "password") entries.back().password = token;
    }
  }
  NetrcMatch match;
  auto fits = [&](const Entry& e) { return user.empty() || e.login == user; };
  // Named machines go first, so a default entry is used only when none of them fits, wherever it
  // stands in the file. With user root, a host entry for admin is passed over, and a default entry
  // fits only if its login is root.
  for (const bool wantDefault : {false, true}) {
    for (const Entry& e : entries) {
      if (e.isDefault != wantDefault || !fits(e)) continue;
      if (!wantDefault && !sameHost(e.machine, host)) continue;
      match.found = true;
      match.credentials = {user.empty() ? e.login : std::string(user), e.password};
      return match;
    }
  }
  return match;
}

std::string NetrcPath() {
  if (const char* netrc = std::getenv("NETRC"); netrc != nullptr && *netrc != '\0') return netrc;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return std::string(home) + "/.netrc";
  return "";
}

CredentialsAnswer ReadCredentials(const std::string& path, std::string_view host, std::string_view user) {
  CredentialsAnswer answer;
  const std::string entry =
      "\"machine " + shown(host) + (user.empty() ? " login USER" : " login " + shown(user)) + " password PASS\"";
  if (path.empty()) {
    answer.problem = "no credentials: set NETRC or HOME, and put " + entry + " in that netrc file";
    return answer;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Kept at once, since building the message may change errno.
    const int err = errno;
    if (err == ENOENT) {
      answer.problem =
          "no credentials: " + shown(path) + " does not exist; create it with " + entry + " and chmod 600 it";
    } else {
      answer.problem = "cannot read " + shown(path) + ": " + std::strerror(err);
    }
    return answer;
  }
  struct stat info {};
  // Checked on the open descriptor, so the checks and the reading concern the same file even if
  // the path is replaced meanwhile.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    answer.problem = "cannot read " + shown(path) + ": not a regular file";
    return answer;
  }
  // As ftp and other netrc readers do: a password file that others can read
  // is not trusted with, nor is one of another user's.
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    ::close(fd);
    answer.problem = shown(path) + " can be read or written by others than its owner; run chmod 600 " + shown(path);
    return answer;
  }
  if (info.st_uid != ::geteuid()) {
    ::close(fd);
    answer.problem = shown(path) + " belongs to another user; use a netrc file of your own";
    return answer;
  }
  std::string content;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    content.append(buffer, static_cast<size_t>(n));
    if (content.size() > (1u << 20)) break;  // no netrc is a megabyte long
  }
  ::close(fd);
  const NetrcMatch match = FindInNetrc(content, host, user);
  if (!match.found) {
    answer.problem = "no credentials for " + shown(host) + " in " + shown(path) + ": add " + entry;
  } else if (match.credentials.user.empty() || match.credentials.password.empty()) {
    answer.problem = "the entry for " + shown(host) + " in " + shown(path) + " needs both login and password: " + entry;
  } else {
    answer.credentials = match.credentials;
  }
  // The file's text held the password.
  std::fill(content.begin(), content.end(), '\0');
  return answer;
}

}  // namespace orvo::vsphere
