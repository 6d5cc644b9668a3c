// A URI's password is never shown: messages and cells show "***" in its place.
#include "internal/text/uri_authority.h"

#include <gtest/gtest.h>

#include "internal/text/message_line.h"

namespace orvo::text {
namespace {

TEST(HidePasswordTest, OnlyThePasswordOfTheUserInfo) {
  struct Case {
    const char* uri;
    const char* want;
  } cases[] = {
      {"vsphere://admin:topsecret@vc:443/DC0?no_verify=1", "vsphere://admin:***@vc:443/DC0?no_verify=1"},
      {"qemu+ssh://root:pw@h/system", "qemu+ssh://root:***@h/system"},
      {"x://:pw@h", "x://:***@h"},                 // a password without a user
      {"x://u:p@ss@h/", "x://u:***@h/"},           // the last "@" ends the user info
      {"x://u:a:b@h", "x://u:***@h"},              // the first ":" starts the password
      {"x://u:@h", "x://u:@h"},                    // an empty password: nothing to hide
      {"x://u@h:22/p:q@r", "x://u@h:22/p:q@r"},    // ":" and "@" in the path are no user info
      {"x://h:22/?u=a:b@c", "x://h:22/?u=a:b@c"},  // nor in the query
      {"qemu:///system", "qemu:///system"},
      {"test:default:a@b", "test:default:a@b"},  // no authority at all
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(HidePassword(c.uri), c.want) << c.uri;
}

TEST(HidePasswordTest, AnErrorLineNeverShowsIt) {
  EXPECT_EQ(SafeErrorLine("vsphere://admin:topsecret@vc/", "refused"), "Error: vsphere://admin:***@vc/: refused\n");
}

}  // namespace
}  // namespace orvo::text
