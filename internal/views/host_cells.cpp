#include "internal/views/host_cells.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "internal/text/uri_authority.h"

namespace orvo::views {
namespace {

// The user name says who logs in, not where: a cell shows it only where
// nothing else tells two URIs apart.
std::string withoutUserInfo(std::string_view uri) {
  const std::optional<text::URIAuthority> at = text::FindAuthority(uri);
  if (!at) return std::string(uri);
  std::string out(uri.substr(0, at->start));
  out += uri.substr(at->host);
  return out;
}

}  // namespace

std::string URIHost(std::string_view uri) {
  const std::optional<text::URIAuthority> at = text::FindAuthority(uri);
  if (!at) return "";
  return std::string(uri.substr(at->host, at->end - at->host));
}

std::vector<std::string> HostCells(const std::vector<std::string>& uris) {
  // How much of each URI its cell shows: 0 its host (the URI without user
  // info where it has none), 1 the URI without user info, 2 the URI as given.
  std::vector<int> levels(uris.size(), 0);
  auto cellOf = [&](std::size_t i) {
    if (levels[i] == 2) return text::HidePassword(uris[i]);
    if (levels[i] == 0) {
      if (std::string host = URIHost(uris[i]); !host.empty()) return host;
    }
    return withoutUserInfo(uris[i]);
  };
  std::vector<std::string> cells(uris.size());
  // A cell that two different URIs share shows more of both, until none is
  // shared; the URIs as given differ, so this ends.
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t i = 0; i < uris.size(); ++i) cells[i] = cellOf(i);
    std::map<std::string_view, std::size_t> firstWith;  // cell -> the first URI that shows it
    std::set<std::string_view> clash;
    for (std::size_t i = 0; i < uris.size(); ++i) {
      const auto [it, fresh] = firstWith.emplace(cells[i], i);
      if (!fresh && uris[it->second] != uris[i]) clash.insert(cells[i]);
    }
    for (std::size_t i = 0; i < uris.size(); ++i) {
      if (levels[i] < 2 && clash.contains(cells[i])) {
        ++levels[i];
        changed = true;
      }
    }
  }
  return cells;
}

std::vector<std::string> GroupHostCells(const entity::MachineList& list) {
  std::vector<std::string> uris = list.uris;
  const std::set<std::string_view> named(list.uris.begin(), list.uris.end());
  for (const entity::HostGroup& group : list.groups)
    if (!named.contains(group.uri)) uris.push_back(group.uri);
  const std::vector<std::string> cells = HostCells(uris);
  std::map<std::string_view, std::string_view> cellOf;
  for (std::size_t i = 0; i < cells.size(); ++i) cellOf.emplace(uris[i], cells[i]);
  std::vector<std::string> hosts;
  hosts.reserve(list.groups.size());
  for (const entity::HostGroup& group : list.groups) hosts.emplace_back(cellOf.at(group.uri));
  return hosts;
}

}  // namespace orvo::views
