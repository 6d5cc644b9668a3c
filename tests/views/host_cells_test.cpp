// Naming the host of each URI, and the Host cells that tell the URIs of a
// run apart.
#include "internal/views/host_cells.h"

#include <gtest/gtest.h>

namespace orvo::views {
namespace {

using Strings = std::vector<std::string>;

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
  // The URI goes into the message because EXPECT_EQ does not stop the loop, and a failure would
  // otherwise not say which row it came from.
  for (const Case& c : cases) EXPECT_EQ(URIHost(c.uri), c.want) << c.uri;
}

// Every URI of a run told apart from the others, and no cell names this
// machine: the expected cells are literal.
TEST(HostCellsTest, EveryURIIsToldApart) {
  struct Case {
    const char* what;
    Strings uris;
    // Runs parallel to uris: the same length and order, with a repeated URI keeping its own entry.
    Strings want;
  } cases[] = {
      {"two local URIs", {"qemu:///system", "test:///default"}, {"qemu:///system", "test:///default"}},
      {"hosts, user info left out", {"qemu+ssh://root@a/system", "qemu+ssh://b:2222/system"}, {"a", "b:2222"}},
      {"IPv6 beside a local URI",
       {"qemu+ssh://[::1]:22/system?keyfile=/k", "qemu:///system"},
       {"[::1]:22", "qemu:///system"}},
      {"the port tells them apart", {"qemu+ssh://h:22/system", "qemu+ssh://h:2222/system"}, {"h:22", "h:2222"}},
      {"one host, two paths",
       {"qemu+ssh://root@h/system", "qemu+ssh://root@h/session", "qemu+ssh://k/system"},
       {"qemu+ssh://h/system", "qemu+ssh://h/session", "k"}},
      {"one host, two transports",
       {"qemu+ssh://h/system", "qemu+tls://h/system"},
       {"qemu+ssh://h/system", "qemu+tls://h/system"}},
      {"the same URI twice is one source",
       {"qemu+ssh://root@h/system", "test:///default", "qemu+ssh://root@h/system"},
       {"h", "test:///default", "h"}},
      {"only the user differs",
       {"qemu+ssh://alice@h/session", "qemu+ssh://bob@h/session", "qemu+ssh://h/system"},
       {"qemu+ssh://alice@h/session", "qemu+ssh://bob@h/session", "qemu+ssh://h/system"}},
      {"with and without a user", {"x://u@h/p", "x://h/p", "x://h/q"}, {"x://u@h/p", "x://h/p", "x://h/q"}},
      {"a local URI that reads like a host", {"bogus", "x://bogus/"}, {"bogus", "x://bogus/"}},
      {"an empty host with a user",
       {"qemu+ssh://root@/system", "qemu:///system"},
       {"qemu+ssh:///system", "qemu:///system"}},
      {"empty hosts that differ only by the user",
       {"qemu+ssh://root@/system", "qemu+ssh:///system"},
       {"qemu+ssh://root@/system", "qemu+ssh:///system"}},
      {"only the user differs, a password hidden",
       {"qemu+ssh://alice:s3cret@h/session", "qemu+ssh://bob@h/session"},
       {"qemu+ssh://alice:***@h/session", "qemu+ssh://bob@h/session"}},
      {"none", {}, {}},
  };
  // Compares whole vectors, so a missing, extra or reordered cell fails as well as a wrong one.
  for (const Case& c : cases) EXPECT_EQ(HostCells(c.uris), c.want) << c.what;
}

}  // namespace
}  // namespace orvo::views
