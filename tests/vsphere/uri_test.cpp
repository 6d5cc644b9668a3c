// Reading vsphere:// URIs: what each part becomes, and every way one is
// refused before anything is sent.
#include "orvo-vsphere/uri.h"

#include <gtest/gtest.h>

namespace orvo::vsphere {
namespace {

TEST(ParseTargetTest, ReadsEachPart) {
  struct Case {
    const char* uri;
    const char* user;
    const char* host;
    int port;
    const char* inventory;
    bool verify;
    const char* cacert;
  } cases[] = {
      {"vsphere://vc.example", "", "vc.example", 443, "", true, ""},
      {"vsphere://vc.example/", "", "vc.example", 443, "", true, ""},
      {"vsphere://admin@vc.example:8443/DC0", "admin", "vc.example", 8443, "DC0", true, ""},
      {"vsphere://a%40corp@vc/DC0/host/DC0_C0/", "a@corp", "vc", 443, "DC0/host/DC0_C0", true, ""},
      // A name with a slash stays one name, in the server's escaped form;
      // so do a percent sign and a backslash.
      {"vsphere://vc/DC%2f1/My%20VMs/a%25b%5cc", "", "vc", 443, "DC%2f1/My VMs/a%25b%5cc", true, ""},
      {"vsphere://[::1]:9443?no_verify=1", "", "[::1]", 9443, "", false, ""},
      {"vsphere://vc?cacert=/etc/ca%20files/vc.pem&no_verify=0", "", "vc", 443, "", true, "/etc/ca files/vc.pem"},
      {"vsphere://vc//DC0//vm#fragment", "", "vc", 443, "DC0/vm", true, ""},
      {"VSphere://vc", "", "vc", 443, "", true, ""},
  };
  for (const Case& c : cases) {
    const ParsedTarget p = ParseTarget(c.uri);
    ASSERT_EQ(p.problem, "") << c.uri;
    EXPECT_EQ(p.target.user, c.user) << c.uri;
    EXPECT_EQ(p.target.host, c.host) << c.uri;
    EXPECT_EQ(p.target.port, c.port) << c.uri;
    EXPECT_EQ(p.target.inventoryPath, c.inventory) << c.uri;
    EXPECT_EQ(p.target.verify, c.verify) << c.uri;
    EXPECT_EQ(p.target.cacert, c.cacert) << c.uri;
  }
  EXPECT_EQ(ParseTarget("vsphere://[::1]:9443").target.Endpoint(), "https://[::1]:9443/sdk");
}

TEST(ParseTargetTest, RefusesWhatIsNoTarget) {
  struct Case {
    const char* uri;
    const char* problem;
  } cases[] = {
      {"esx://host", "not a vsphere:// URI"},
      {"vsphere://", "the URI names no host (vsphere://[USER@]HOST[:PORT][/PATH])"},
      {"vsphere://user@", "the URI names no host (vsphere://[USER@]HOST[:PORT][/PATH])"},
      {"vsphere://@vc", "the user name in the URI is empty or badly percent-encoded"},
      // A password on the command line is visible to every user of the machine.
      {"vsphere://u:secret@vc",
       "the URI holds a password; put it in the netrc file instead (machine HOST login USER password PASS)"},
      {"vsphere://vc:0", "the port \"0\" is not a number from 1 to 65535"},
      {"vsphere://vc:65536", "the port \"65536\" is not a number from 1 to 65535"},
      {"vsphere://vc:44x", "the port \"44x\" is not a number from 1 to 65535"},
      {"vsphere://vc:", "the port in the URI is empty"},
      {"vsphere://[::1", "the IPv6 address in the URI has no closing \"]\""},
      {"vsphere://[::1]x", "unexpected text after the host's address"},
      {"vsphere://v%63", "the host name \"v%63\" is not valid"},
      {"vsphere://vc/DC%zz", "the inventory path \"DC%zz\" is badly percent-encoded"},
      {"vsphere://vc?no_verify=yes", "no_verify takes 0 or 1, not \"yes\""},
      {"vsphere://vc?cacert=", "cacert needs the path of a file of CA certificates"},
      // \x1b: an escape in a parameter's name is shown escaped.
      {"vsphere://vc?verify\x1b=1", "unknown parameter \"verify\\x1b\" (known: no_verify=1, cacert=PATH)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTarget(c.uri).problem, c.problem) << c.uri;
}

}  // namespace
}  // namespace orvo::vsphere
