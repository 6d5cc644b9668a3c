// Reading ORVO_CONNECT and naming the host of each URI.
#include "internal/service/connect.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

TEST(URIHostTest, AuthorityWithoutUserInfo) {
  struct Case {
    const char* uri;
    const char* want;
  } cases[] = {
      {"qemu+ssh://root@a/system", "a"},
      {"qemu+ssh://a/system", "a"},
      {"qemu+ssh://root@a:2222/system", "a:2222"},                 // the port tells two daemons apart
      {"qemu+ssh://root@[::1]:22/system?keyfile=/k", "[::1]:22"},  // IPv6
      {"qemu+ssh://[fe80::1]/system", "[fe80::1]"},
      {"qemu+tls://host.example.com/system", "host.example.com"},
      {"esx://u%40corp@esx1.example/?no_verify=1", "esx1.example"},
      {"qemu+ssh://a@b@c/system", "c"},  // the last "@" separates
      {"test+ssh://root@127.0.0.1:2200/default?keyfile=/tmp/k&no_verify=1", "127.0.0.1:2200"},
      {"qemu+ssh://h?socket=/x", "h"},
      {"qemu+ssh://h#frag", "h"},
      // Local: no host at all.
      {"qemu:///system", ""},
      {"qemu:///session", ""},
      {"test:///default", ""},
      {"test:///tmp/node.xml", ""},
      {"qemu+unix:///session?socket=/run/user/1000/libvirt/libvirt-sock", ""},
      {"qemu+ssh://root@/system", ""},
      // No authority: nothing to name.
      {"bogus", ""},
      {"", ""},
      {"://x/", ""},
      {"/path://x/", ""},
      {"a?b://x/", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(URIHost(c.uri), c.want) << c.uri;
}

TEST(URIHostTest, LocalHostNameIsTheSystemsName) {
  char name[256] = {};
  ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
  EXPECT_EQ(LocalHostName(), name[0] != '\0' ? std::string(name) : "localhost");
}

}  // namespace
}  // namespace orvo::service
