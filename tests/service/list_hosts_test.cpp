// Several URIs through a stand-in helper (a shell script where orvo looks
// for orvo-libvirt): finding it, sorting and grouping the rows by URI, and
// failures that cost no other URI its rows.
#include "internal/service/list_hosts.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "internal/service/connect_uris.h"
#include "internal/service/helper_location.h"

namespace orvo::service {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using Failures = std::vector<entity::SourceFailure>;
using entity::HelperReason;
using process::ChildLimits;

// Answers by the URI's last path segment, and insists on "--" before it.
constexpr const char* kHelperScript = R"(#!/bin/sh
[ "$1" = "--" ] && [ $# -eq 2 ] || { echo "Error: bad arguments: $*" >&2; exit 2; }
case "$2" in
  */one) printf '%s\n' '{"vm_uuid":"2","name":"b","status":2}' '{"vm_uuid":"1","name":"b","status":3}' \
                       '{"name":"a","status":2,"cpu":1}' ;;
  */two) printf '%s\n' '{"name":"z"}' '{"name":"Z"}' '{"name":"\u00e9"}' '{"name":"Zz"}' ;;
  */empty) ;;
  */fail) echo "Error: $2: Connection refused" >&2; exit 1 ;;
  */hang) sleep 100 ;;
  -*) echo '{"name":"dash"}' ;;
  *) echo "Error: $2: unknown" >&2; exit 1 ;;
esac
)";

// Every test gets a temporary tree of its own with the script in the helper's place, so a test can
// delete or replace the helper without disturbing another.
class ListHostsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so it needs a writable buffer; afterwards the same
    // string holds the name of the directory it made.
    std::string pattern = (fs::temp_directory_path() / "orvo-list-hosts-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "libexec/orvo");
    const fs::path helper = dir_ / "libexec/orvo/orvo-libvirt";
    // The unnamed stream closes at the end of this statement, so the script is complete and no
    // longer open for writing when it is first run.
    std::ofstream(helper) << kHelperScript;
    // A newly written file has no execute permission, and FindHelper passes over a file that
    // cannot be executed.
    fs::permissions(helper, fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // orvo's own path in the build-tree layout; the file itself is never run.
  std::string executable() const { return (dir_ / "orvo").string(); }

  // Takes the URIs as one string, separated by white space as in ORVO_CONNECT, and so runs
  // ConnectURIs and ListHosts together.
  entity::MachineList list(const std::string& connect, ChildLimits limits = {}) const {
    return ListHosts(ConnectURIs(connect), executable(), limits);
  }

  fs::path dir_;
};

// "b" with UUID "1" reads "b/1" and a machine without a UUID is its name alone, which makes the
// order among equal names visible.
Strings names(const std::vector<entity::VirtualMachineOutput>& vms) {
  Strings out;
  for (const auto& vm : vms) out.push_back(vm.Name + (vm.UUID.empty() ? "" : "/" + vm.UUID));
  return out;
}

// Each group as its URI and the names of its machines.
using Groups = std::vector<std::pair<std::string, Strings>>;
Groups groups(const entity::MachineList& m) {
  Groups out;
  for (const entity::HostGroup& group : m.groups) out.emplace_back(group.uri, names(group.machines));
  return out;
}

entity::SourceFailure refused(const std::string& uri, const char* reason) {
  return {uri, "orvo-libvirt", HelperReason{reason}};
}

TEST_F(ListHostsTest, OneURIIsOneGroupSortedByNameThenUUID) {
  entity::MachineList m = list("x://h/one");
  EXPECT_EQ(groups(m), (Groups{{"x://h/one", {"a", "b/1", "b/2"}}}));
  EXPECT_EQ(m.uris, Strings{"x://h/one"});
  EXPECT_TRUE(m.failures.empty());
  EXPECT_TRUE(m.notes.empty());
  EXPECT_EQ(m.heldToByOpenFiles, 0u);
  EXPECT_TRUE(m.answered);
}

TEST_F(ListHostsTest, NamesSortInByteOrder) {
  entity::MachineList m = list("x://h/two");
  // "Z" (0x5A) < "Zz" < "z" (0x7A) < "é" (0xC3 0xA9): bytes, not the locale.
  EXPECT_EQ(groups(m), (Groups{{"x://h/two", {"Z", "Zz", "z", "\u00e9"}}}));
}

TEST_F(ListHostsTest, SeveralURIsAreGroupedInTheirOrder) {
  entity::MachineList m = list("x://root@b:2222/two test:///one x://[::1]:22/empty x://a/one");
  EXPECT_EQ(groups(m), (Groups{{"x://root@b:2222/two", {"Z", "Zz", "z", "\u00e9"}},
                               {"test:///one", {"a", "b/1", "b/2"}},
                               {"x://[::1]:22/empty", {}},
                               {"x://a/one", {"a", "b/1", "b/2"}}}));
  EXPECT_TRUE(m.failures.empty());
}

// A URI named again is the same host: listed once, where it was first named,
// and its failure said once. Only the same text is the same URI.
TEST_F(ListHostsTest, AURINamedAgainIsListedOnceWhereFirstNamed) {
  entity::MachineList m = list("x://b/two x://a/one x://b/two x://c/fail x://a/one x://c/fail");
  EXPECT_EQ(
      groups(m),
      (Groups{{"x://b/two", {"Z", "Zz", "z", "\u00e9"}}, {"x://a/one", {"a", "b/1", "b/2"}}, {"x://c/fail", {}}}));
  EXPECT_EQ(m.uris, (Strings{"x://b/two", "x://a/one", "x://c/fail"}));
  EXPECT_EQ(m.failures, Failures{refused("x://c/fail", "Connection refused")});

  EXPECT_EQ(groups(list("x://a/one x://a/one")), (Groups{{"x://a/one", {"a", "b/1", "b/2"}}}));
  EXPECT_EQ(groups(list("x://a/one x://a//one")),
            (Groups{{"x://a/one", {"a", "b/1", "b/2"}}, {"x://a//one", {"a", "b/1", "b/2"}}}));
}

TEST_F(ListHostsTest, AFailedURICostsTheOthersNothing) {
  entity::MachineList m = list("x://a/fail x://b/one x://c/unknown");
  EXPECT_EQ(groups(m), (Groups{{"x://a/fail", {}}, {"x://b/one", {"a", "b/1", "b/2"}}, {"x://c/unknown", {}}}));
  EXPECT_EQ(m.failures, (Failures{refused("x://a/fail", "Connection refused"), refused("x://c/unknown", "unknown")}));
  EXPECT_TRUE(m.answered);

  entity::MachineList none = list("x://a/fail");
  EXPECT_EQ(groups(none), (Groups{{"x://a/fail", {}}}));
  EXPECT_EQ(none.failures, Failures{refused("x://a/fail", "Connection refused")});
  EXPECT_FALSE(none.answered);
}

TEST_F(ListHostsTest, AURIThatBeginsWithADashIsStillAURI) {
  entity::MachineList m = list("-dash");
  EXPECT_EQ(groups(m), (Groups{{"-dash", {"dash"}}}));
  EXPECT_TRUE(m.failures.empty());
}

// The deadline is short for the test's sake, yet ample for the host that
// answers, however loaded the machine.
TEST_F(ListHostsTest, AHostThatDoesNotAnswerIsGivenUp) {
  ChildLimits quick;
  quick.deadline = std::chrono::milliseconds(3000);
  entity::MachineList m = list("x://slow/hang x://a/one", quick);
  EXPECT_EQ(groups(m), (Groups{{"x://slow/hang", {}}, {"x://a/one", {"a", "b/1", "b/2"}}}));
  EXPECT_EQ(m.failures, (Failures{{"x://slow/hang", "orvo-libvirt", entity::NoAnswerInTime{quick.deadline}}}));
}

TEST_F(ListHostsTest, AMissingHelperIsFoundMissingOnceWithWhereItWasLookedFor) {
  fs::remove(dir_ / "libexec/orvo/orvo-libvirt");
  entity::MachineList m = list("x://a/one x://b/one");
  EXPECT_TRUE(m.groups.empty());
  EXPECT_EQ(m.uris, (Strings{"x://a/one", "x://b/one"}));
  EXPECT_FALSE(m.answered);
  EXPECT_TRUE(m.failures.empty());
  const std::vector<entity::MissingHelper> missing = {
      {"orvo-libvirt",
       {dir_.string() + "/libexec/orvo/orvo-libvirt", dir_.string() + "/../libexec/orvo/orvo-libvirt"}}};
  EXPECT_EQ(m.missingHelpers, missing);
}

// vsphere:// URIs go to orvo-vsphere, every other URI to orvo-libvirt, in one
// run; a missing helper is found missing once and costs the other helper's
// URIs nothing, and every URI named stays in the list's URIs, so that Host
// cells are what the whole list makes them.
TEST_F(ListHostsTest, EachSchemeToItsHelper) {
  EXPECT_EQ(HelperNameFor("vsphere://vc/DC0"), "orvo-vsphere");
  EXPECT_EQ(HelperNameFor("VSphere://vc"), "orvo-vsphere");
  EXPECT_EQ(HelperNameFor("vsphere:/vc"), "orvo-libvirt");
  EXPECT_EQ(HelperNameFor("esx://host"), "orvo-libvirt");
  EXPECT_EQ(HelperNameFor("vsphere"), "orvo-libvirt");

  entity::MachineList m = list("vsphere://vc/one x://a/two vsphere://vc2/one");
  EXPECT_EQ(groups(m), (Groups{{"x://a/two", {"Z", "Zz", "z", "\u00e9"}}}));
  EXPECT_EQ(m.uris, (Strings{"vsphere://vc/one", "x://a/two", "vsphere://vc2/one"}));
  EXPECT_TRUE(m.answered);
  EXPECT_TRUE(m.failures.empty());
  ASSERT_EQ(m.missingHelpers.size(), 1u);
  EXPECT_EQ(m.missingHelpers[0].name, "orvo-vsphere");
  EXPECT_EQ(m.missingHelpers[0].lookedFor,
            (Strings{dir_.string() + "/libexec/orvo/orvo-vsphere", dir_.string() + "/../libexec/orvo/orvo-vsphere"}));

  // The same script as orvo-vsphere: both helpers run, and each failure
  // names its own.
  fs::copy_file(dir_ / "libexec/orvo/orvo-libvirt", dir_ / "libexec/orvo/orvo-vsphere");
  m = list("vsphere://vc/one x://a/two vsphere://vc/hang x://a/hang", ChildLimits{std::chrono::milliseconds(3000)});
  EXPECT_EQ(groups(m), (Groups{{"vsphere://vc/one", {"a", "b/1", "b/2"}},
                               {"x://a/two", {"Z", "Zz", "z", "\u00e9"}},
                               {"vsphere://vc/hang", {}},
                               {"x://a/hang", {}}}));
  EXPECT_TRUE(m.missingHelpers.empty());
  const entity::NoAnswerInTime late{std::chrono::milliseconds(3000)};
  EXPECT_EQ(m.failures, (Failures{{"vsphere://vc/hang", "orvo-vsphere", late}, {"x://a/hang", "orvo-libvirt", late}}));
}

// The helper's other lines of standard error are notes of its URI, in the
// order the URIs were named.
TEST_F(ListHostsTest, NotesKeepTheirURI) {
  std::ofstream(dir_ / "libexec/orvo/orvo-libvirt")
      << "#!/bin/sh\necho \"debug : $2\" >&2\necho \"Error: $2: down\" >&2\nexit 1\n";
  entity::MachineList m = list("x://a x://b");
  EXPECT_EQ(m.notes, (std::vector<entity::SourceNote>{{"x://a", entity::HelperLine{"debug : x://a"}},
                                                      {"x://b", entity::HelperLine{"debug : x://b"}}}));
  EXPECT_EQ(m.failures, (Failures{refused("x://a", "down"), refused("x://b", "down")}));
  EXPECT_FALSE(m.answered);
}

TEST_F(ListHostsTest, HelperIsFoundInTheBuildTreeFirstThenTheInstalledTree) {
  const fs::path prefix = dir_ / "prefix";
  fs::create_directories(prefix / "bin/libexec/orvo");
  fs::create_directories(prefix / "libexec/orvo");
  // This file is never created: the candidates are worked out from the text of the path, so only
  // its directory matters.
  const std::string orvo = (prefix / "bin/orvo").string();
  // The ".." is left in, because HelperCandidates joins the paths without normalizing them and the
  // strings are compared exactly.
  const std::string installed = (prefix / "bin/../libexec/orvo/orvo-libvirt").string();
  const std::string beside = (prefix / "bin/libexec/orvo/orvo-libvirt").string();
  EXPECT_EQ(HelperCandidates(orvo), (Strings{beside, installed}));
  EXPECT_EQ(FindHelper(orvo), "");

  std::ofstream(installed) << "#!/bin/sh\n";
  EXPECT_EQ(FindHelper(orvo), "");  // not executable
  fs::permissions(installed, fs::perms::owner_all);
  EXPECT_EQ(FindHelper(orvo), installed);

  // A directory normally carries execute bits too, so a check of permissions alone would take it
  // for the helper. It is empty, so fs::remove can clear the name for the file made next.
  fs::create_directories(beside);  // a directory by that name is no program
  EXPECT_EQ(FindHelper(orvo), installed);
  fs::remove(beside);
  std::ofstream(beside) << "#!/bin/sh\n";
  fs::permissions(beside, fs::perms::owner_all);
  EXPECT_EQ(FindHelper(orvo), beside);

  EXPECT_EQ(FindHelper("orvo"), "");  // no directory to look in
}

}  // namespace
}  // namespace orvo::service
