// The URI the helper opens: no_tty=1 added where ssh carries the connection,
// the rest of the URI and the user's own no_tty left as they are; and the
// transports that take one call at a time.
#include <gtest/gtest.h>

#include "orvo-libvirt/ssh_uri.h"

namespace orvo::libvirt {
namespace {

TEST(WithoutPromptsTest, AddsNoTtyOnlyWhereSshAsks) {
  struct Case {
    const char* uri;
    const char* want;  // nullptr: unchanged
  } cases[] = {
      {"qemu+ssh://root@host/system", "qemu+ssh://root@host/system?no_tty=1"},
      {"qemu+ssh://host/system?keyfile=/k", "qemu+ssh://host/system?keyfile=/k&no_tty=1"},
      {"qemu+ssh://host:2222/system?a=1&b=2", "qemu+ssh://host:2222/system?a=1&b=2&no_tty=1"},
      {"qemu+ssh://host/system?", "qemu+ssh://host/system?no_tty=1"},          // an empty query
      {"qemu+ssh://host/system?a=1&", "qemu+ssh://host/system?a=1&no_tty=1"},  // a trailing separator
      {"qemu+ssh://host/system?a=1;", "qemu+ssh://host/system?a=1;no_tty=1"},
      {"qemu+ssh://host/system#top", "qemu+ssh://host/system?no_tty=1#top"},  // before the fragment
      {"qemu+ssh://host/system?a=1#top", "qemu+ssh://host/system?a=1&no_tty=1#top"},
      {"qemu+ssh://host/system#x?a=1", "qemu+ssh://host/system?no_tty=1#x?a=1"},  // that "?" is the fragment's
      // Once no "&" is left libvirt splits at ";": an "&" here would make
      // "b" part of a's value.
      {"qemu+ssh://host/system?a=1;b=2", "qemu+ssh://host/system?a=1;b=2;no_tty=1"},
      {"qemu+ssh://host/system?a=1&b=2;c=3", "qemu+ssh://host/system?a=1&b=2;c=3;no_tty=1"},
      {"qemu+ssh://host/system?a=1;b=2&c=3", "qemu+ssh://host/system?a=1;b=2&c=3&no_tty=1"},
      {"QEMU+SSH://host/system", "QEMU+SSH://host/system?no_tty=1"},  // the transport in any case
      {"test+ssh://host/default", "test+ssh://host/default?no_tty=1"},
      // The user's choice stands, however it is written.
      {"qemu+ssh://host/system?no_tty=0", nullptr},
      {"qemu+ssh://host/system?keyfile=/k&no_tty=1", nullptr},
      {"qemu+ssh://host/system?NO_TTY=0", nullptr},
      {"qemu+ssh://host/system?no%5Ftty=0", nullptr},  // %5F is "_"
      {"qemu+ssh://host/system?a=1;no_tty=0", nullptr},
      {"qemu+ssh://host/system?no_tty", nullptr},  // libvirt refuses it, in the user's words
      // Names that only look like it.
      {"qemu+ssh://host/system?no_tty_x=0", "qemu+ssh://host/system?no_tty_x=0&no_tty=1"},
      {"qemu+ssh://host/system?keyfile=no_tty", "qemu+ssh://host/system?keyfile=no_tty&no_tty=1"},
      {"qemu+ssh://host/system#no_tty=0", "qemu+ssh://host/system?no_tty=1#no_tty=0"},
      // libvirt reads "a=1;no_tty=0" as one parameter "a" while an "&" follows.
      {"qemu+ssh://host/system?a=1;no_tty=0&b=2", "qemu+ssh://host/system?a=1;no_tty=0&b=2&no_tty=1"},
      // Transports that never ask without an authentication callback, or no ssh at all.
      {"qemu+libssh://host/system", nullptr},
      {"qemu+libssh2://host/system", nullptr},
      {"qemu+ssh2://host/system", nullptr},
      {"qemu+tls://host/system", nullptr},
      {"qemu://host/system", nullptr},
      {"qemu:///system", nullptr},
      {"qemu+unix:///system?socket=/run/ssh", nullptr},
      {"qemu+ext:///system?command=/usr/bin/ssh", nullptr},
      {"test:///ssh/a+ssh.xml", nullptr},  // "+ssh" outside the scheme
      {"host+ssh", nullptr},               // no scheme at all
      {"", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithoutPrompts(c.uri), c.want != nullptr ? c.want : c.uri) << c.uri;
  }
}

// The transports whose client loses a reply that comes during another
// thread's write, and only those.
TEST(OneCallAtATimeTest, OnlyTheSshLibraryTransports) {
  struct Case {
    const char* uri;
    bool want;
  } cases[] = {
      {"qemu+libssh://root@host/system?known_hosts=/k", true},
      {"qemu+libssh2://host/system", true},
      {"QEMU+LibSSH://host/system", true},  // the transport in any case
      {"test+libssh2:///default", true},
      {"qemu+ssh://host/system", false},  // ssh, the program: a pipe libvirt reads itself
      {"qemu+tcp://host/system", false},
      {"qemu+unix:///system?socket=/run/libssh", false},
      {"qemu:///system", false},
      {"libssh://host/system", false},  // a driver named so, no transport
      {"test:///a+libssh.xml", false},  // "+libssh" outside the scheme
      {"qemu+libssh2x://host/system", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OneCallAtATime(c.uri), c.want) << c.uri;
  }
}

}  // namespace
}  // namespace orvo::libvirt
