// Ten thousand domains through the built helper: every one written, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/libvirt_node.h"
#include "tests/support/run_orvo.h"

namespace orvo::e2e::libvirt {
namespace {

TEST(LibvirtHelperScaleTest, TenThousandDomainsAllWrittenInOrder) {
  constexpr std::uint64_t kCount = 10000;
  Node node;
  node.pools = {{"fast", TestUUID(kCount + 1), "/srv/fast", {}}};
  // Created in reverse order, so the output order is the helper's own.
  for (std::uint64_t i = kCount; i-- > 0;) {
    NodeDomain d;
    d.name = "vm" + std::to_string(100000 + i);
    d.uuid = TestUUID(i);
    d.runstate = static_cast<int>(i % 8);
    d.disks = {{"/srv/fast/" + d.name + ".qcow2"}};
    node.domains.push_back(std::move(d));
  }
  NodeFile file(node);
  RunOptions options;
  options.program = ORVO_LIBVIRT_BINARY;
  options.args = {"--", file.URI()};
  // Two seconds on an idle machine; the bound only keeps a hung helper from
  // holding the run, so it leaves room for a machine many times slower
  // (sanitizers, a loaded CI host).
  options.timeoutSeconds = 600;
  RunResult r = RunProcess(options);
  ASSERT_EQ(r.status, 0) << (r.timedOut ? "killed after 600 s, " : "") << r.out.size() << " bytes written; " << r.err;
  EXPECT_EQ(r.err, "");

  const int status[] = {0, 2, 2, 5, 2, 3, 4, 5};
  std::string want;
  for (std::uint64_t i = 0; i < kCount; ++i) {
    want += "{\"vm_uuid\":\"" + TestUUID(i) + "\",";
    if (status[i % 8] != 0) want += "\"status\":" + std::to_string(status[i % 8]) + ",";
    want += "\"name\":\"vm" + std::to_string(100000 + i) + "\",\"cpu\":1,\"datastore_name\":\"fast\",\"memory\":1}\n";
  }
  EXPECT_TRUE(r.out == want) << "first difference at byte "
                             << std::mismatch(r.out.begin(), r.out.end(), want.begin(), want.end()).first -
                                    r.out.begin();
}

}  // namespace
}  // namespace orvo::e2e::libvirt
