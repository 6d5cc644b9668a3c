// Reading ORVO_CONNECT.
#include "internal/service/connect_uris.h"

#include <gtest/gtest.h>

namespace orvo::service {
namespace {

using Strings = std::vector<std::string>;

TEST(ConnectURIsTest, WhiteSpaceOfEveryKindSeparates) {
  // clang-format off
  struct Case {
    std::string value;
    Strings want;
  } cases[] = {
      {"", {}},
      {" ", {}},
      {" \t\n\v\f\r ", {}},  // blank: the sample data
      {"qemu:///system", {"qemu:///system"}},
      {"  qemu:///system\n", {"qemu:///system"}},
      {"a b", {"a", "b"}},
      {"a\tb\nc\vd\fe\rf", {"a", "b", "c", "d", "e", "f"}},  // tab, LF, VT, FF, CR
      {"a \t\r\n b", {"a", "b"}},
      {"a a", {"a", "a"}},  // repeated: asked for twice
      {"qemu+ssh://root@a/system qemu+ssh://root@b/system",
       {"qemu+ssh://root@a/system", "qemu+ssh://root@b/system"}},
      {"a\xc2\xa0" "b", {"a\xc2\xa0" "b"}},  // NO-BREAK SPACE is no separator: libvirt refuses it
      {"\x1b[2J test:///default", {"\x1b[2J", "test:///default"}},  // ESC stays, to be escaped
      {std::string("a\0b", 3), {std::string("a\0b", 3)}},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(ConnectURIs(c.value), c.want) << c.value;
}

}  // namespace
}  // namespace orvo::service
