#include "internal/ui/grapheme.h"

namespace orvo::ui {

Cluster NextCluster(std::string_view text, std::size_t pos) {
  auto b = static_cast<unsigned char>(text[pos]);
  std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  if (pos + len > text.size()) len = 1;
  Cluster c;
  c.end = pos + len;
  c.width = 1;
  c.first = 0xFFFD;
  c.firstLength = static_cast<std::uint8_t>(len);
  return c;
}

}  // namespace orvo::ui
