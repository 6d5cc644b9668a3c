#include "internal/service/vm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <set>

#include "internal/service/uuid.h"

namespace orvo::service {
namespace {

using entity::VirtualMachineOutput;
using entity::VMStatus;

const std::regex& version4Pattern() {
  static const std::regex pattern("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  return pattern;
}

TEST(VMServiceTest, ListReturnsTheSampleMachinesInOrder) {
  std::vector<VirtualMachineOutput> vms = VMService().List().vms;
  ASSERT_EQ(vms.size(), 2u);
  VirtualMachineOutput first = vms[0];
  VirtualMachineOutput second = vms[1];
  first.UUID.clear();
  second.UUID.clear();
  EXPECT_EQ(first, (VirtualMachineOutput{"", VMStatus::Creating, "Velmora VM", false, 8, "datastore", 8}));
  EXPECT_EQ(second, (VirtualMachineOutput{"", VMStatus::Running, "Velmora VM2", true, 18, "datastore2", 8}));
}

TEST(VMServiceTest, EveryRecordOfEveryCallHasItsOwnVersion4Identifier) {
  std::set<std::string> seen;
  for (int call = 0; call < 50; ++call) {
    for (const VirtualMachineOutput& vm : VMService().List().vms) {
      EXPECT_TRUE(std::regex_match(vm.UUID, version4Pattern())) << vm.UUID;
      EXPECT_TRUE(seen.insert(vm.UUID).second) << "repeated identifier " << vm.UUID;
    }
  }
}

TEST(VMServiceTest, TwoCallsDifferOnlyInTheirIdentifiers) {
  std::vector<VirtualMachineOutput> a = VMService().List().vms;
  std::vector<VirtualMachineOutput> b = VMService().List().vms;
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_NE(a[i].UUID, b[i].UUID);
    b[i].UUID = a[i].UUID;
    EXPECT_EQ(a[i], b[i]);
  }
}

TEST(VMServiceTest, HandlesAreTheSameService) { EXPECT_EQ(&VMService(), &VMService()); }

bool failingSource(void*, size_t) { return false; }

// Writes some bytes and then reports failure, like a source cut off midway.
bool halfFailingSource(void* buffer, size_t size) {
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

bool counting(void* buffer, size_t size) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 0x11);
  return true;
}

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
  EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
}  // namespace orvo::service
