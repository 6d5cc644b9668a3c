// A machine's row from the properties the server sent, and the request that
// asks for them.
#include "orvo-vsphere/rows.h"

#include <gtest/gtest.h>

#include "orvo-vsphere/requests.h"

namespace orvo::vsphere {
namespace {

ObjectContent object(std::vector<ObjectContent::Property> properties) { return {"vm-1", std::move(properties)}; }

TEST(RowFromObjectTest, StatusFromPowerAndConnection) {
  struct Case {
    const char* power;
    const char* connection;
    entity::VMStatus want;
  } cases[] = {
      {"poweredOn", "connected", entity::VMStatus::Running}, {"poweredOff", "connected", entity::VMStatus::Stopped},
      {"suspended", "connected", entity::VMStatus::Paused},  {"poweredOn", "inaccessible", entity::VMStatus::Failed},
      {"poweredOff", "invalid", entity::VMStatus::Failed},   {"poweredOn", "disconnected", entity::VMStatus{0}},
      {"poweredOn", "orphaned", entity::VMStatus{0}},        {"somethingNew", "connected", entity::VMStatus{0}},
  };
  for (const Case& c : cases) {
    const auto row =
        RowFromObject(object({{"runtime.powerState", c.power}, {"runtime.connectionState", c.connection}}));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->Status, c.want) << c.power << " " << c.connection;
  }
}

TEST(RowFromObjectTest, EachColumnFromItsProperty) {
  const auto row = RowFromObject(object({{"name", "web 1"},
                                         {"summary.config.numCpu", "4"},
                                         {"summary.config.memorySizeMB", "2052"},  // just past 2 GiB: 3
                                         {"summary.config.vmPathName", "[fast ssd] web 1/web 1.vmx"},
                                         {"config.uuid", "bios-uuid"},
                                         {"config.instanceUuid", "instance-uuid"},
                                         {"config.template", "false"}}));
  ASSERT_TRUE(row.has_value());
  entity::VirtualMachineOutput want;
  want.Name = "web 1";
  want.CPU = 4;
  want.Memory = 3;
  want.DatastoreName = "fast ssd";
  want.UUID = "instance-uuid";
  EXPECT_EQ(*row, want);

  // No instance UUID: the BIOS UUID. No bracket form, bad numbers: nothing.
  const auto bare = RowFromObject(object({{"config.instanceUuid", ""},
                                          {"config.uuid", "bios-uuid"},
                                          {"summary.config.vmPathName", "/vmfs/volumes/x/a.vmx"},
                                          {"summary.config.numCpu", "-2"},
                                          {"summary.config.memorySizeMB", "12abc"}}));
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(bare->UUID, "bios-uuid");
  EXPECT_EQ(bare->DatastoreName, "");
  EXPECT_EQ(bare->CPU, 0);
  EXPECT_EQ(bare->Memory, 0);
  EXPECT_EQ(RowFromObject(object({{"summary.config.memorySizeMB", "1"}}))->Memory, 1);
}

TEST(RowFromObjectTest, LeavesTemplatesOut) {
  EXPECT_FALSE(RowFromObject(object({{"name", "golden"}, {"config.template", "true"}})).has_value());
}

TEST(RequestsTest, AskForExactlyTheRowPropertiesWithTextEscaped) {
  const std::string request = RetrievePropertiesExRequest({"PropertyCollector", "pc"}, {"ContainerView", "v<1>"}, 1000);
  for (const std::string& p : RowProperties())
    EXPECT_NE(request.find("<pathSet>" + p + "</pathSet>"), std::string::npos) << p;
  EXPECT_NE(request.find("<obj type=\"ContainerView\">v&lt;1&gt;</obj>"), std::string::npos);
  EXPECT_NE(request.find("<maxObjects>1000</maxObjects>"), std::string::npos);
  // \x01 has no place in XML 1.0 and is left out; tab and line feed stay.
  EXPECT_EQ(XMLEscaped("a&b<c>\"d'\x01\t\n"), "a&amp;b&lt;c&gt;&quot;d&apos;\t\n");
  // What is not UTF-8 (a stray \xff, a cut sequence, a surrogate) and the
  // noncharacters U+FFFE and U+FFFF, which XML cannot carry, become U+FFFD;
  // other text passes whole.
  EXPECT_EQ(XMLEscaped("a\xff-"), "a\uFFFD-");
  EXPECT_EQ(XMLEscaped("\xe2\x80"), "\uFFFD\uFFFD");
  EXPECT_EQ(XMLEscaped("\xed\xa0\x80"), "\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(XMLEscaped("\uFFFE\uFFFF"), "\uFFFD\uFFFD");
  EXPECT_EQ(XMLEscaped("caf\u00e9 \u65e5\U0001F600"), "caf\u00e9 \u65e5\U0001F600");
  EXPECT_NE(LoginRequest({"SessionManager", "sm"}, "u&1", "p<2")
                .find("<userName>u&amp;1</userName><password>p&lt;2</password>"),
            std::string::npos);
}

}  // namespace
}  // namespace orvo::vsphere
