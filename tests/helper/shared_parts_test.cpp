// What both helpers share: the record's fields from a source's figures, the
// error line, the order of the answer.
#include <gtest/gtest.h>

#include <optional>

#include "internal/entity/vm.h"
#include "internal/helper/fields.h"
#include "internal/text/message_line.h"

namespace orvo::helper {
namespace {

TEST(DatastoreFromBracketFormTest, TakesTheBracketedName) {
  EXPECT_EQ(DatastoreFromBracketForm("[datastore1] dir/disk.vmdk"), std::optional<std::string>("datastore1"));
  EXPECT_EQ(DatastoreFromBracketForm("[my store] a.vmdk"), std::optional<std::string>("my store"));
  EXPECT_EQ(DatastoreFromBracketForm("[] a.vmdk"), std::nullopt);
  EXPECT_EQ(DatastoreFromBracketForm("[unclosed a.vmdk"), std::nullopt);
  EXPECT_EQ(DatastoreFromBracketForm("/srv/[x] a"), std::nullopt);
}

TEST(SafeErrorLineTest, IsOneEscapedLine) {
  EXPECT_EQ(text::SafeErrorLine("test:///\x1b", "bad\nthing"), "Error: test:///\\x1b: bad\\nthing\n");
  // A URI of 64 KiB is shortened with "…" (U+2026), and so is the path of
  // it that the reason quotes; the reason's other words stay.
  EXPECT_EQ(text::SafeErrorLine("test:///" + std::string(65536, 'a'),
                                "failed to parse xml document '/" + std::string(65536, 'a') + "'"),
            "Error: test:///" + std::string(125, 'a') + "…" + std::string(66, 'a') +
                ": failed to parse xml document '/" + std::string(131, 'a') + "…" + std::string(65, 'a') + "'\n");
}

TEST(GiBFromKiBTest, RoundsUp) {
  EXPECT_EQ(GiBFromKiB(0), 0);
  EXPECT_EQ(GiBFromKiB(1), 1);
  EXPECT_EQ(GiBFromKiB(1024 * 1024), 1);
  EXPECT_EQ(GiBFromKiB(1024 * 1024 + 1), 2);
  EXPECT_EQ(GiBFromKiB(2052 * 1024), 3);  // 2052 MiB, a multiple of 4 MiB just past 2 GiB
}

TEST(SortByNameThenUUIDTest, ByNameBytesThenUUID) {
  const std::pair<const char*, const char*> given[] = {
      {"b", ""}, {"\xc3\xa9", ""}, {"a", "2"}, {"a", "1"}, {"B", ""}};  // é sorts after every ASCII name
  std::vector<entity::VirtualMachineOutput> vms;
  for (const auto& [name, uuid] : given) {
    vms.emplace_back();
    vms.back().Name = std::string(name);
    vms.back().UUID = std::string(uuid);
  }
  entity::SortByNameThenUUID(vms);
  std::vector<std::string> got;
  for (const auto& vm : vms) got.push_back(vm.Name + vm.UUID);
  EXPECT_EQ(got, (std::vector<std::string>{"B", "a1", "a2", "b", "\xc3\xa9"}));
}

}  // namespace
}  // namespace orvo::helper
