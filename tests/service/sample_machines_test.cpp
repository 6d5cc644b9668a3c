/*
 * Checks the machine list that is returned when no source is named, the reading of sources from
 * environment variables, and the making of version 4 UUIDs. The listing tests go through sampleOf,
 * which checks everything around the single group and hands back its machines. Identifiers are
 * random, so they are blanked or copied across before whole records are compared. The UUID tests
 * pass in byte sources of their own, which makes the exact text predictable. Variables are changed
 * only through ScopedVariable, so one test's settings do not reach the next.
 */
#include "internal/service/vm.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <optional>
#include <regex>
#include <set>
#include <type_traits>
#include <variant>

#include "internal/service/uuid.h"

namespace orvo::service {
namespace {

using entity::VirtualMachineOutput;
using entity::VMStatus;

// The pattern is compiled once, on the first call, because the loops below match against it many
// times. The third group must begin with 4, the version, and the fourth with 8, 9, a or b, the
// variant; upper-case digits do not match.
const std::regex& version4Pattern() {
  static const std::regex pattern("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  return pattern;
}

// The sample's one group: no URIs, nothing wrong.
std::vector<VirtualMachineOutput> sampleOf(const entity::MachineList& list) {
  EXPECT_TRUE(list.answered);
  EXPECT_TRUE(list.uris.empty());
  EXPECT_FALSE(entity::AnyFailure(list));
  EXPECT_TRUE(list.notes.empty());
  // ASSERT macros need a function that returns void, so the count is checked by hand. Returning
  // early keeps groups[0] below from being read in an empty list.
  if (list.groups.size() != 1) {
    ADD_FAILURE() << list.groups.size() << " groups";
    return {};
  }
  EXPECT_EQ(list.groups[0].uri, "");
  return list.groups[0].machines;
}

TEST(VMServiceTest, ListReturnsTheSampleMachinesInOrder) {
  std::vector<VirtualMachineOutput> vms = sampleOf(VMService().List());
  ASSERT_EQ(vms.size(), 2u);
  VirtualMachineOutput first = vms[0];
  VirtualMachineOutput second = vms[1];
  // Identifiers change from call to call, so they are blanked in the copies before the whole
  // records are compared.
  first.UUID.clear();
  second.UUID.clear();
  EXPECT_EQ(first, (VirtualMachineOutput{"", VMStatus::Creating, "Velmora VM", false, 8, "datastore", 8}));
  EXPECT_EQ(second, (VirtualMachineOutput{"", VMStatus::Running, "Velmora VM2", true, 18, "datastore2", 8}));
}

TEST(VMServiceTest, EveryRecordOfEveryCallHasItsOwnVersion4Identifier) {
  // The set outlives the loop, so an identifier must be unique across all 50 calls and not just
  // within one list.
  std::set<std::string> seen;
  for (int call = 0; call < 50; ++call) {
    for (const VirtualMachineOutput& vm : sampleOf(VMService().List())) {
      EXPECT_TRUE(std::regex_match(vm.UUID, version4Pattern())) << vm.UUID;
      EXPECT_TRUE(seen.insert(vm.UUID).second) << "repeated identifier " << vm.UUID;
    }
  }
}

TEST(VMServiceTest, TwoCallsDifferOnlyInTheirIdentifiers) {
  std::vector<VirtualMachineOutput> a = sampleOf(VMService().List());
  std::vector<VirtualMachineOutput> b = sampleOf(VMService().List());
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_NE(a[i].UUID, b[i].UUID);
    // Once the identifiers are known to differ, giving both records the same one lets a single
    // comparison cover every other field.
    b[i].UUID = a[i].UUID;
    EXPECT_EQ(a[i], b[i]);
  }
}

TEST(VMServiceTest, TheServiceHoldsNoState) {
  // Nothing to share or release: any handle lists what any other does.
  static_assert(std::is_empty_v<VM>);
  // The handle is const, so this also requires List to be callable on a constant service.
  const VM copy = VMService();
  for (const entity::MachineList& list : {VMService().List(), copy.List()}) {
    const std::vector<VirtualMachineOutput> vms = sampleOf(list);
    ASSERT_EQ(vms.size(), 2u);
    EXPECT_EQ(vms[0].Name, "Velmora VM");
    EXPECT_EQ(vms[1].Name, "Velmora VM2");
  }
}

// Sets a variable for one scope, and puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv runs, since the pointer from getenv may not survive
    // the change. An unset variable leaves old_ empty, which keeps it apart from one set to "".
    if (const char* old = ::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

Sources sources(std::vector<std::string> uris, std::string executable) {
  Sources given;
  given.uris = std::move(uris);
  given.executable = std::move(executable);
  return given;
}

TEST(VMServiceTest, ListingTakesItsSourcesAndNotTheEnvironment) {
  // Whatever the shell running the test has set, the service reads none of
  // it: no sources is the sample.
  for (const char* connect : {"test:///default", "test:///default test:///default", ""}) {
    ScopedVariable set("ORVO_CONNECT", connect);
    EXPECT_EQ(sampleOf(VMService().List()).size(), 2u) << connect;
    EXPECT_EQ(sampleOf(VMService().List(sources({}, "/opt/x/bin/orvo"))).size(), 2u) << connect;
  }
  // The URIs and the executable are the ones given: the helper is looked
  // for beside that executable.
  const entity::MachineList list = VMService().List(sources({"x://a", "x://b"}, "/nonexistent/bin/orvo"));
  // Naming URIs is enough to leave the sample, even with no executable given.
  EXPECT_FALSE(IsSample(sources({"x://a", "x://b"}, "")));
  EXPECT_FALSE(list.answered);
  EXPECT_TRUE(list.groups.empty());
  EXPECT_EQ(list.uris, (std::vector<std::string>{"x://a", "x://b"}));
  // Both URIs need the same helper, so it is reported once, with both paths tried.
  EXPECT_EQ(list.missingHelpers,
            (std::vector<entity::MissingHelper>{
                {"orvo-libvirt",
                 {"/nonexistent/bin/libexec/orvo/orvo-libvirt", "/nonexistent/bin/../libexec/orvo/orvo-libvirt"}}}));
}

TEST(SourcesTest, ReadFromTheEnvironment) {
  // The sample reads no deadline: a value it cannot take refuses nothing.
  ScopedVariable badTimeout("ORVO_TIMEOUT", "soon");
  {
    // Spaces and tabs only separate URIs, so this value names none.
    ScopedVariable set("ORVO_CONNECT", " \t");
    const auto read = SourcesFromEnvironment();
    ASSERT_TRUE(std::holds_alternative<Sources>(read));
    const Sources& none = std::get<Sources>(read);
    EXPECT_TRUE(IsSample(none));
    EXPECT_EQ(none.executable, "");  // the sample looks for no helper
  }
  ScopedVariable set("ORVO_CONNECT", "test:///default\tqemu+ssh://root@a/system");
  // A deadline it cannot take: nothing to ask, only why.
  EXPECT_EQ(std::get<entity::DeadlineRefusal>(SourcesFromEnvironment()),
            (entity::DeadlineRefusal{entity::DeadlineRefusal::Why::NotANumber, "soon"}));

  // This hides the "soon" set above. Destructors run in reverse, so "soon" comes back first and
  // then whatever the shell had.
  ScopedVariable timeout("ORVO_TIMEOUT", "2.5");
  const auto read = SourcesFromEnvironment();
  ASSERT_TRUE(std::holds_alternative<Sources>(read));
  const Sources& two = std::get<Sources>(read);
  EXPECT_EQ(two.uris, (std::vector<std::string>{"test:///default", "qemu+ssh://root@a/system"}));
  // The path is that of the running test program, so renaming its build target breaks this line.
  EXPECT_TRUE(two.executable.ends_with("/service_sample_machines_test")) << two.executable;
  EXPECT_EQ(two.deadline, std::chrono::milliseconds(2500));
}

bool failingSource(void*, size_t) { return false; }

// Writes some bytes and then reports failure, like a source cut off midway.
bool halfFailingSource(void* buffer, size_t size) {
  // The half already written must not show up in the identifier.
  std::memset(buffer, 0xAB, size / 2);
  return false;
}

bool allOnes(void* buffer, size_t size) {
  std::memset(buffer, 0xFF, size);
  return true;
}

bool allZeros(void* buffer, size_t size) {
  std::memset(buffer, 0x00, size);
  return true;
}

// For 16 bytes this gives 00, 11, 22 up to ff, so each byte tells its own position and a misplaced
// one shows.
bool counting(void* buffer, size_t size) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 0x11);
  return true;
}

// Byte 6 keeps its low four bits under a 4, and byte 8 its low six bits under binary 10. With the
// counting source 66 becomes 46 while 88 already fits; with all ones they become 4f and bf.
TEST(UUIDTest, VersionAndVariantBitsOverwhelmTheRandomBytes) {
  struct Case {
    RandomSource source;
    const char* want;
  } cases[] = {
      {allOnes, "ffffffff-ffff-4fff-bfff-ffffffffffff"},
      {allZeros, "00000000-0000-4000-8000-000000000000"},
      {counting, "00112233-4455-4677-8899-aabbccddeeff"},
  };
  for (const Case& c : cases) EXPECT_EQ(NewUUIDv4(c.source), c.want);
}

// The nil text carries no version or variant bits, so it cannot be mistaken for a version 4
// identifier.
TEST(UUIDTest, AFailingSourceGivesTheNilUUID) {
  EXPECT_EQ(NewUUIDv4(failingSource), "00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(NewUUIDv4(halfFailingSource), "00000000-0000-0000-0000-000000000000");
}

TEST(UUIDTest, SystemSourceGivesDistinctVersion4Texts) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    std::string text = NewUUIDv4();
    ASSERT_TRUE(std::regex_match(text, version4Pattern())) << text;
    seen.insert(text);
  }
  // A set drops duplicates, so a full count means that no text came twice.
  EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
}  // namespace orvo::service
