// Credentials from a netrc file: which entry answers, and which files are
// refused.
#include "orvo-vsphere/netrc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/files.h"

namespace orvo::vsphere {
namespace {

// Looks logins up in netrc text held in memory, then in a real file whose permission bits and
// entries vary. The first test hands its text straight to FindInNetrc, so only the matching rules
// count. The second goes through ReadCredentials, which answers with either credentials or a
// problem text meant for the user, and compares those texts whole.
TEST(FindInNetrcTest, PicksTheEntryForTheHost) {
  // The blank line ends the macdef body; without it the admin entry would belong to the macro too.
  // After C++ unescaping the quoted password reads "s p\"q", which yields s p"q.
  const char* netrc =
      "# machine vc.example login commented password out\n"
      "machine other.example login o password op\n"
      "macdef init\n"
      "machine vc.example login macro password mp\n"
      "\n"
      "machine VC.example login admin password \"s p\\\"q\"\n"
      "machine vc.example login second password sp\n"
      "default login anon password ap\n";
  struct Case {
    const char* host;
    const char* user;  // the URI's
    bool found;
    const char* wantUser;
    const char* wantPassword;
  } cases[] = {
      {"vc.example", "", true, "admin", "s p\"q"},  // the first entry; host names ignore case; a macro is no entry
      {"vc.example", "second", true, "second", "sp"}, {"other.example", "", true, "o", "op"},
      {"elsewhere", "", true, "anon", "ap"},  // default serves any host
      {"elsewhere", "root", false, "", ""},
  };
  for (const Case& c : cases) {
    // An empty user accepts any login, so vc.example gives admin, while "second" passes over that
    // entry. The default entry is held to the same rule: root is not anon, so nothing is found.
    const NetrcMatch m = FindInNetrc(netrc, c.host, c.user);
    EXPECT_EQ(m.found, c.found) << c.host << " " << c.user;
    EXPECT_EQ(m.credentials.user, c.wantUser) << c.host << " " << c.user;
    EXPECT_EQ(m.credentials.password, c.wantPassword) << c.host << " " << c.user;
  }
  EXPECT_FALSE(FindInNetrc("", "vc", "").found);
  EXPECT_FALSE(FindInNetrc("login x password y", "vc", "").found);  // fields before any machine belong to none
}

TEST(ReadCredentialsTest, RefusesFilesOthersCanReadAndSaysWhatToDo) {
  const e2e::ScratchDir dir("orvo-netrc");
  const std::string path = (dir.path / "netrc").string();
  e2e::WriteFile(path, "machine vc login admin password secret\nmachine half login only\n");

  // One stray bit is enough: 0640 opens the file to the group alone, and 0602 lets others write
  // but not read.
  for (const mode_t mode : {0644, 0640, 0604, 0660, 0602}) {
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    const CredentialsAnswer a = ReadCredentials(path, "vc", "");
    // The mode prints in decimal on failure, so 0644 shows as 420.
    EXPECT_EQ(a.problem, path + " can be read or written by others than its owner; run chmod 600 " + path) << mode;
    EXPECT_EQ(a.credentials.password, "") << mode;
  }

  // From here on the file stays at 0600, so the later problems come from its entries, not its
  // mode.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  const CredentialsAnswer ok = ReadCredentials(path, "vc", "");
  EXPECT_EQ(ok.problem, "");
  EXPECT_EQ(ok.credentials.user, "admin");
  EXPECT_EQ(ok.credentials.password, "secret");

  EXPECT_EQ(ReadCredentials(path, "vc2", "").problem,
            "no credentials for vc2 in " + path + ": add \"machine vc2 login USER password PASS\"");
  EXPECT_EQ(ReadCredentials(path, "half", "").problem, "the entry for half in " + path +
                                                           " needs both login and password: \"machine half login "
                                                           "USER password PASS\"");
  const std::string missing = (dir.path / "none").string();
  // A user given by the caller replaces the USER placeholder in the advice.
  EXPECT_EQ(ReadCredentials(missing, "vc", "bob").problem,
            "no credentials: " + missing +
                " does not exist; create it with \"machine vc login bob password PASS\" and chmod 600 it");
  EXPECT_EQ(ReadCredentials("", "vc", "").problem,
            "no credentials: set NETRC or HOME, and put \"machine vc login USER password PASS\" in that netrc file");
}

}  // namespace
}  // namespace orvo::vsphere
