#include "orvo-libvirt/ssh_uri.h"

#include <algorithm>

namespace orvo::libvirt {
namespace {

// ASCII only, whatever the locale: URI schemes and libvirt's parameter names
// are ASCII.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// libvirt unescapes parameter names before it compares them, so
// "no%5Ftty" is no_tty too.
std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The transport is what follows the first "+" of the scheme; libvirt reads
// it without regard to case. Empty where the scheme names none.
std::string_view transportOf(std::string_view uri) {
  const std::size_t colon = uri.find(':');
  if (colon == std::string_view::npos) return "";
  const std::string_view scheme = uri.substr(0, colon);
  if (scheme.find_first_of("/?#") != std::string_view::npos) return "";
  const std::size_t plus = scheme.find('+');
  return plus == std::string_view::npos ? "" : scheme.substr(plus + 1);
}

bool carriedBySsh(std::string_view uri) { return equalIgnoringCase(transportOf(uri), "ssh"); }

// Where libvirt ends the parameter that starts the rest of the query: at the
// next "&" while there is one, and only then at the next ";".
std::size_t parameterEnd(std::string_view rest) {
  std::size_t end = rest.find('&');
  if (end == std::string_view::npos) end = rest.find(';');
  return end == std::string_view::npos ? rest.size() : end;
}

bool namesNoTty(std::string_view query) {
  while (!query.empty()) {
    const std::size_t end = parameterEnd(query);
    const std::string_view parameter = query.substr(0, end);
    if (equalIgnoringCase(unescaped(parameter.substr(0, parameter.find('='))), "no_tty")) return true;
    query.remove_prefix(end == query.size() ? end : end + 1);
  }
  return false;
}

// What joins a new parameter to `query` without changing how libvirt splits
// the ones before it: once no "&" is left, libvirt splits at ";", so after a
// last part that holds one, an "&" would glue that part's ends together.
std::string_view separatorAfter(std::string_view query) {
  if (query.empty() || query.back() == '&' || query.back() == ';') return "";
  const std::size_t lastAmpersand = query.rfind('&');
  const std::string_view last = lastAmpersand == std::string_view::npos ? query : query.substr(lastAmpersand + 1);
  return last.find(';') == std::string_view::npos ? "&" : ";";
}

}  // namespace

std::string WithoutPrompts(std::string_view uri) {
  std::string result(uri);
  if (!carriedBySsh(uri)) return result;
  // The fragment starts at the first "#", and a "?" after it is part of it.
  const std::size_t fragment = std::min(uri.find('#'), uri.size());
  const std::size_t question = uri.substr(0, fragment).find('?');
  if (question == std::string_view::npos) {
    result.insert(fragment, "?no_tty=1");
    return result;
  }
  const std::string_view query = uri.substr(question + 1, fragment - question - 1);
  if (namesNoTty(query)) return result;
  result.insert(fragment, std::string(separatorAfter(query)) + "no_tty=1");
  return result;
}

bool OneCallAtATime(std::string_view uri) {
  const std::string_view transport = transportOf(uri);
  return equalIgnoringCase(transport, "libssh") || equalIgnoringCase(transport, "libssh2");
}

}  // namespace orvo::libvirt
