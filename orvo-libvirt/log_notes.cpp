#include "orvo-libvirt/log_notes.h"

#include <algorithm>
#include <cctype>

namespace orvo::libvirt {
namespace {

// "1:stderr" -> "1"; nullopt for any other output.
std::optional<std::string_view> stderrLevel(std::string_view output) {
  const size_t colon = output.find(':');
  if (colon == std::string_view::npos || output.substr(colon + 1) != "stderr") return std::nullopt;
  return output.substr(0, colon);
}

// libvirt's own level for its default output: LIBVIRT_DEBUG's, a number or a
// name, else warnings.
std::string defaultLevel(const std::string& debug) {
  if (debug == "1" || debug == "debug") return "1";
  if (debug == "2" || debug == "info") return "2";
  if (debug == "4" || debug == "error") return "4";
  return "3";
}

bool digits(std::string_view text, size_t from, size_t count) {
  if (from + count > text.size()) return false;
  for (size_t i = from; i < from + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

}  // namespace

std::optional<LogRouting> RouteLibvirtLog(const LogSettings& settings, const std::string& relay) {
  if (settings.debug.empty() && settings.filters.empty() && settings.outputs.empty()) {
    return LogRouting{"4:file:/dev/null", false};
  }
  if (settings.outputs.empty()) return LogRouting{defaultLevel(settings.debug) + ":file:" + relay, true};
  LogRouting routing;
  bool first = true;
  const std::string_view all = settings.outputs;
  for (size_t start = 0; start < all.size();) {
    const size_t end = std::min(all.find(' ', start), all.size());
    const std::string_view output = all.substr(start, end - start);
    start = end + 1;
    if (output.empty()) continue;
    if (!first) routing.outputs += ' ';
    first = false;
    if (const auto level = stderrLevel(output)) {
      routing.outputs += std::string(*level) + ":file:" + relay;
      routing.relayed = true;
    } else {
      routing.outputs += output;
    }
  }
  if (!routing.relayed) return std::nullopt;
  return routing;
}

std::optional<std::string_view> AfterTimeAndThread(std::string_view line) {
  // "2024-05-01 10:00:00.123+0000: 4242: "
  constexpr size_t kTime = 28;
  if (line.size() < kTime + 2 || !digits(line, 0, 4) || line[4] != '-' || !digits(line, 5, 2) || line[7] != '-' ||
      !digits(line, 8, 2) || line[10] != ' ' || !digits(line, 11, 2) || line[13] != ':' || !digits(line, 14, 2) ||
      line[16] != ':' || !digits(line, 17, 2) || line[19] != '.' || !digits(line, 20, 3) ||
      (line[23] != '+' && line[23] != '-') || !digits(line, 24, 4) || line.substr(kTime, 2) != ": ") {
    return std::nullopt;
  }
  size_t i = kTime + 2;
  const size_t threadStart = i;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
  if (i == threadStart || line.substr(i, 2) != ": ") return std::nullopt;
  return line.substr(i + 2);
}

std::string NoteCollapser::line(std::string_view text) {
  const std::optional<std::string_view> note = AfterTimeAndThread(text);
  if (!note) return std::string(text) + "\n";
  if (auto it = counts_.find(*note); it != counts_.end()) {
    ++it->second;
    return "";
  }
  if (counts_.size() < kMaxCountedNotes) {
    auto [it, added] = counts_.emplace(std::string(*note), 1);
    order_.push_back(&it->first);
  }
  return std::string(text) + "\n";
}

std::string NoteCollapser::Take(std::string_view bytes) {
  std::string shown;
  for (size_t start = 0; start < bytes.size();) {
    const size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) {
      partial_.append(bytes.substr(start));
      break;
    }
    partial_.append(bytes.substr(start, end - start));
    shown += line(partial_);
    partial_.clear();
    start = end + 1;
  }
  return shown;
}

std::string NoteCollapser::Finish() {
  std::string shown;
  if (!partial_.empty()) shown += line(partial_);
  partial_.clear();
  for (const std::string* note : order_) {
    const size_t count = counts_.find(*note)->second;
    if (count > 1) shown += *note + " (" + std::to_string(count) + " times in all)\n";
  }
  return shown;
}

}  // namespace orvo::libvirt
