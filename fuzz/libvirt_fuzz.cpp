// The libvirt helper's handling of what a daemon sends: descriptions read
// without crashing whatever they hold, and every text made safe for a line of
// a terminal.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "internal/text/message_line.h"
#include "orvo-libvirt/datastore.h"
#include "orvo-libvirt/xml.h"

namespace {

using orvo::fuzz::Input;

// Well-formed UTF-8 holding no C0 control, DEL, C1 control or bidirectional
// formatting character; checked byte by byte, apart from the code under test.
bool safeLine(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned c = b(0);
    if (c < 0x20 || c == 0x7F) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (n == 0 || c > 0xF4 || i + n > s.size()) return false;
    uint32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < n; ++k) {
      if ((b(k) & 0xC0) != 0x80) return false;
      cp = cp << 6 | (b(k) & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    if (cp <= 0x9F || cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
        (cp >= 0x2066 && cp <= 0x2069))
      return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const int mode = in.Range(0, 2);
  const std::string_view text = in.Rest();
  if (mode == 0) {
    const std::string line = orvo::text::SafeErrorLine(text, text);
    ORVO_FUZZ_CHECK(!line.empty() && line.back() == '\n', line);
    ORVO_FUZZ_CHECK(safeLine(std::string_view(line).substr(0, line.size() - 1)), line);
  } else if (mode == 1) {
    // Whatever the description holds, the path read from it is one of its own
    // attribute values: no crash, no entity fetched from elsewhere.
    const orvo::libvirt::DiskSource disk = orvo::libvirt::FirstDiskSource(text);
    (void)orvo::libvirt::PoolTargetPath(text);
    // A running domain's figures come from the same description: its disk
    // read the same way.
    const orvo::libvirt::DomainFacts facts = orvo::libvirt::ReadDomainXML(text);
    ORVO_FUZZ_CHECK(facts.disk == disk, disk.path);
    if (!disk.path.empty()) {
      const auto pool = orvo::libvirt::PoolByTargetPath({{"p", "/srv"}, {"r", "/"}}, disk.path);
      ORVO_FUZZ_CHECK(!pool || disk.path[0] == '/', disk.path);
    }
  } else {
    const std::string path(text);
    const auto pool = orvo::libvirt::PoolByTargetPath({{"vm", "/srv/vm"}, {"deep", "/srv/vm/deep/"}}, path);
    if (pool) {
      const std::string dir = *pool == "vm" ? "/srv/vm/" : "/srv/vm/deep/";
      ORVO_FUZZ_CHECK(path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0, path);
      // The deeper pool wins wherever it holds the path.
      const bool inDeep = path.size() > 13 && path.compare(0, 13, "/srv/vm/deep/") == 0;
      ORVO_FUZZ_CHECK((*pool == "deep") == inDeep, path);
    } else {
      ORVO_FUZZ_CHECK(path.size() <= 8 || path.compare(0, 8, "/srv/vm/") != 0, path);
    }
  }
  return 0;
}
