// The helper's pure parts: matching disks to pools, reading descriptions.
#include <gtest/gtest.h>

#include <optional>

#include "orvo-libvirt/datastore.h"
#include "orvo-libvirt/xml.h"
#include "tests/support/files.h"

namespace orvo::libvirt {
namespace {

TEST(PoolByTargetPathTest, ClaimsOnlyPathsInsideTheDirectory) {
  const std::vector<Pool> pools = {
      {"vm", "/srv/vm"}, {"slash", "/srv/slash/"}, {"outer", "/data"}, {"inner", "/data/fast"}, {"none", ""}};
  // clang-format off
  struct Case {
    const char* path;
    const char* want;  // nullptr: no pool
  } cases[] = {
      {"/srv/vm/a.qcow2", "vm"},
      {"/srv/vm/sub/a.qcow2", "vm"},       // deeper below the target still counts
      {"/srv/vm2/a.qcow2", nullptr},       // a longer name is another directory
      {"/srv/vm", nullptr},                // the directory itself holds no disk
      {"/srv/vm/", nullptr},
      {"/srv/slash/a.img", "slash"},       // target given with a trailing slash
      {"/data/fast/a.img", "inner"},       // the deepest of nested pools
      {"/data/slow/a.img", "outer"},
      {"relative/a.img", nullptr},
      {"", nullptr},
  };
  // clang-format on
  for (const Case& c : cases) {
    const std::optional<std::string> got = PoolByTargetPath(pools, c.path);
    if (c.want == nullptr) {
      EXPECT_FALSE(got.has_value()) << c.path << " -> " << got.value_or("");
    } else {
      EXPECT_EQ(got, std::optional<std::string>(c.want)) << c.path;
    }
  }
  EXPECT_EQ(PoolByTargetPath({{"root", "/"}}, "/a.img"), std::optional<std::string>("root"));
}

TEST(FirstDiskSourceTest, ReadsTheFirstDiskThatHasASource) {
  struct Case {
    const char* xml;
    DiskSource want;
  } cases[] = {
      {"<domain><devices><disk type='file'><source file='/a &amp; b.img'/></disk>"
       "<disk><source file='/second'/></disk></devices></domain>",
       {"/a & b.img", "", ""}},
      {"<domain><devices><disk device='cdrom'><target dev='sda'/></disk>"
       "<disk type='block'><source dev='/dev/vg/x'/></disk></devices></domain>",
       {"/dev/vg/x", "", ""}},  // an empty drive first
      {"<domain><devices><disk type='volume'><source pool='fast' volume='x.qcow2'/></disk></devices></domain>",
       {"", "fast", "x.qcow2"}},
      {"<domain><devices><disk type='network'><source protocol='rbd' name='p/x'/></disk></devices></domain>",
       {"", "", ""}},
      {"<domain><devices/></domain>", {"", "", ""}},
      {"<pool><devices><disk><source file='/x'/></disk></devices></pool>", {"", "", ""}},
      {"<domain><devices><disk><source file='/x'/>", {"", "", ""}},  // cut off
      {"", {"", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstDiskSource(c.xml), c.want) << c.xml;
}

// A running domain's vCPUs and memory come from its description; the daemon
// writes memory in KiB, but a unit it reads is read here too.
TEST(ReadDomainXMLTest, CurrentVCPUsAndConfiguredMemory) {
  struct Case {
    const char* xml;
    std::optional<unsigned> vcpus;
    std::optional<unsigned long long> memoryKiB;
  } cases[] = {
      {"<domain><vcpu placement='static' current='3'>8</vcpu><memory unit='KiB'>2097152</memory>"
       "<currentMemory unit='KiB'>524288</currentMemory></domain>",
       3, 2097152},
      {"<domain><vcpu>4</vcpu><memory>1024</memory></domain>", 4, 1024},     // no unit: KiB
      {"<domain><memory unit='b'>1025</memory></domain>", std::nullopt, 2},  // rounded up to whole KiB
      {"<domain><memory unit='MiB'>3</memory></domain>", std::nullopt, 3072},
      {"<domain><memory unit='G'>1</memory></domain>", std::nullopt, 1048576},
      {"<domain><memory unit='MB'>1</memory></domain>", std::nullopt, 977},  // 1,000,000 bytes
      {"<domain><memory unit='parsec'>1</memory></domain>", std::nullopt, std::nullopt},
      {"<domain><memory unit='EiB'>16</memory></domain>", std::nullopt, std::nullopt},  // past 64 bits
      {"<domain><vcpu current=''>x</vcpu><memory> 5</memory></domain>", std::nullopt, std::nullopt},
      {"<domain><vcpu>4294967296</vcpu></domain>", std::nullopt, std::nullopt},
      {"<pool><vcpu>1</vcpu></pool>", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const DomainFacts facts = ReadDomainXML(c.xml);
    EXPECT_EQ(facts.vcpus, c.vcpus) << c.xml;
    EXPECT_EQ(facts.memoryKiB, c.memoryKiB) << c.xml;
  }
  EXPECT_EQ(ReadDomainXML("<domain><devices><disk><source file='/x'/></disk></devices></domain>").disk.path, "/x");
}

TEST(XMLTest, LoadsNoExternalEntity) {
  const e2e::ScratchDir dir("orvo-xml");
  const std::string secret = (dir.path / "secret").string();
  e2e::WriteFile(secret, "SECRET");
  const std::string doctype = "<!DOCTYPE x [<!ENTITY x SYSTEM 'file://" + secret + "'>]>";
  const DiskSource disk =
      FirstDiskSource(doctype + "<domain><devices><disk><source file='/a&x;'/></disk></devices></domain>");
  EXPECT_EQ(disk.path.find("SECRET"), std::string::npos) << disk.path;
  const std::string path = PoolTargetPath(doctype + "<pool><target><path>/a&x;</path></target></pool>");
  EXPECT_EQ(path.find("SECRET"), std::string::npos) << path;
}

// Entities nested six deep, ten references each: a 1 KB description that
// expands to 10 MB, and each level more to ten times that. libxml2's limits
// refuse such a document, so nothing is read from it.
TEST(XMLTest, RefusesEntitiesThatExpandManyTimesOver) {
  std::string entities = "<!ENTITY e0 'aaaaaaaaaa'>";
  for (int level = 1; level <= 6; ++level) {
    entities += "<!ENTITY e" + std::to_string(level) + " '";
    for (int k = 0; k < 10; ++k) entities += "&e" + std::to_string(level - 1) + ";";
    entities += "'>";
  }
  const DiskSource disk = FirstDiskSource("<!DOCTYPE domain [" + entities +
                                          "]><domain><devices><disk><source file='/&e6;'/></disk></devices></domain>");
  EXPECT_EQ(disk, DiskSource{}) << disk.path.size() << " bytes of path";
  const std::string path =
      PoolTargetPath("<!DOCTYPE pool [" + entities + "]><pool><target><path>/&e6;</path></target></pool>");
  EXPECT_EQ(path, "") << path.size() << " bytes of path";
}

TEST(PoolTargetPathTest, ReadsTheTargetPath) {
  EXPECT_EQ(PoolTargetPath("<pool type='dir'><name>x</name><target><path>/srv/a&lt;b</path></target></pool>"),
            "/srv/a<b");
  EXPECT_EQ(PoolTargetPath("<pool><source><dir path='/x'/></source></pool>"), "");
  EXPECT_EQ(PoolTargetPath("not xml"), "");
}

}  // namespace
}  // namespace orvo::libvirt
