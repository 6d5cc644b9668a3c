// The packages CPack makes from the build, unpacked the way a user's system
// would unpack them: the program runs from the unpacked tree and bash
// completes with the completion file that came in the package.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/install_support.h"
#include "tests/e2e/list_screens.h"

namespace orvo::e2e::install {
namespace {

// Makes the packages of one generator in `out` and returns the one whose file
// name starts with `name` and a separator ("orvo" is not "orvo-libvirt").
fs::path MakePackage(const std::string& generator, const fs::path& out, const std::string& name = "orvo") {
  RunResult r = Tool(CacheValue("CMAKE_CPACK_COMMAND"),
                     {"-G", generator, "--config", (BuildDir() / "CPackConfig.cmake").string(), "-B", out.string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string suffix = generator == "DEB" ? ".deb" : ".tar.gz";
  const std::string prefix = name + (generator == "DEB" ? "_" : "-");
  for (const auto& entry : fs::directory_iterator(out)) {
    const std::string file = entry.path().filename().string();
    if (file.starts_with(prefix) && file.ends_with(suffix) && !file.starts_with(prefix + "libvirt") &&
        !file.starts_with(prefix + "vsphere")) {
      return entry.path();
    }
  }
  ADD_FAILURE() << "cpack -G " << generator << " made no " << prefix << "*" << suffix << "\n" << r.out << r.err;
  return {};
}

// What a user checks first after unpacking: the list, and completion of
// `orvo l` to `list` with the packaged script.
void ExpectTreeWorks(const fs::path& root) {
  RunOptions options;
  options.program = (root / "bin/orvo").string();
  options.args = {"list"};
  RunResult r = RunProcess(options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, list::kPlainScreen);

  r = BashComplete(root / "bin", root / "share", {"orvo", "l"}, false);
  EXPECT_EQ(r.out, "list\n") << r.err;
  EXPECT_TRUE(fs::is_regular_file(root / "share/man/man1/orvo.1"));
  EXPECT_TRUE(fs::is_regular_file(root / "share/zsh/site-functions/_orvo"));
  EXPECT_TRUE(fs::is_regular_file(root / "share/fish/vendor_completions.d/orvo.fish"));
}

TEST(Package, DebianPackageUnpacksIntoAWorkingTree) {
  if (!IsInstalled("dpkg-deb")) GTEST_SKIP() << "dpkg-deb is not installed";
  ScratchDir dir;
  fs::path deb = MakePackage("DEB", dir.path / "out");
  ASSERT_FALSE(deb.empty());

  RunResult fields = Tool("/usr/bin/env", {"dpkg-deb", "-f", deb.string(), "Package", "Version"});
  EXPECT_EQ(fields.out, "Package: orvo\nVersion: " + CacheValue("CMAKE_PROJECT_VERSION") + "\n");

  ASSERT_EQ(Tool("/usr/bin/env", {"dpkg-deb", "-x", deb.string(), (dir.path / "root").string()}).status, 0);
  ExpectTreeWorks(dir.path / "root/usr");
  // The program's own package carries nothing that needs libvirt.
  EXPECT_FALSE(fs::exists(dir.path / "root/usr/libexec"));
}

#ifdef ORVO_LIBVIRT_BINARY
TEST(Package, LibvirtHelperComesInAPackageOfItsOwn) {
  if (!IsInstalled("dpkg-deb")) GTEST_SKIP() << "dpkg-deb is not installed";
  ScratchDir dir;
  fs::path deb = MakePackage("DEB", dir.path / "out", "orvo-libvirt");
  ASSERT_FALSE(deb.empty());
  RunResult fields = Tool("/usr/bin/env", {"dpkg-deb", "-f", deb.string(), "Package", "Depends"});
  EXPECT_TRUE(
      fields.out.starts_with("Package: orvo-libvirt\nDepends: orvo (= " + CacheValue("CMAKE_PROJECT_VERSION") + ")"))
      << fields.out;
  EXPECT_NE(fields.out.find("libvirt0"), std::string::npos) << fields.out;

  // Unpacked beside the program's package, where orvo looks for it.
  fs::path orvoDeb = MakePackage("DEB", dir.path / "out", "orvo");
  for (const fs::path& p : {orvoDeb, deb}) {
    ASSERT_EQ(Tool("/usr/bin/env", {"dpkg-deb", "-x", p.string(), (dir.path / "root").string()}).status, 0);
  }
  const fs::path helper = dir.path / "root/usr/bin/../libexec/orvo/orvo-libvirt";
  RunResult r = Tool(helper.string(), {"--", "test:///default"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"name\":\"test\""), std::string::npos) << r.out;
  EXPECT_TRUE(fs::is_regular_file(dir.path / "root/usr/share/man/man1/orvo-libvirt.1"));
}
#endif

#ifdef ORVO_VSPHERE_BINARY
TEST(Package, VSphereHelperComesInAPackageOfItsOwn) {
  if (!IsInstalled("dpkg-deb")) GTEST_SKIP() << "dpkg-deb is not installed";
  ScratchDir dir;
  fs::path deb = MakePackage("DEB", dir.path / "out", "orvo-vsphere");
  ASSERT_FALSE(deb.empty());
  RunResult fields = Tool("/usr/bin/env", {"dpkg-deb", "-f", deb.string(), "Package", "Depends"});
  EXPECT_TRUE(
      fields.out.starts_with("Package: orvo-vsphere\nDepends: orvo (= " + CacheValue("CMAKE_PROJECT_VERSION") + ")"))
      << fields.out;
  EXPECT_NE(fields.out.find("libcurl"), std::string::npos) << fields.out;
  EXPECT_NE(fields.out.find("libxml2"), std::string::npos) << fields.out;
  EXPECT_EQ(fields.out.find("libvirt"), std::string::npos) << fields.out;
  RunResult suggests =
      Tool("/usr/bin/env", {"dpkg-deb", "-f", MakePackage("DEB", dir.path / "out").string(), "Suggests"});
  EXPECT_NE(suggests.out.find("orvo-vsphere"), std::string::npos) << suggests.out;

  ASSERT_EQ(Tool("/usr/bin/env", {"dpkg-deb", "-x", deb.string(), (dir.path / "root").string()}).status, 0);
  RunResult r = Tool((dir.path / "root/usr/libexec/orvo/orvo-vsphere").string(), {"--help"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("Usage: orvo-vsphere [--] URI\n")) << r.out;
  EXPECT_TRUE(fs::is_regular_file(dir.path / "root/usr/share/man/man1/orvo-vsphere.1"));
}
#endif

TEST(Package, ArchiveUnpacksIntoAWorkingTree) {
  ScratchDir dir;
  fs::path archive = MakePackage("TGZ", dir.path / "out");
  ASSERT_FALSE(archive.empty());
  fs::create_directory(dir.path / "root");
  ASSERT_EQ(Tool("/usr/bin/env", {"tar", "-xzf", archive.string(), "-C", (dir.path / "root").string()}).status, 0);

  // One top-level directory, named after the archive, holds the tree.
  std::string name = archive.filename().string();
  name.resize(name.size() - std::string(".tar.gz").size());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "root"), fs::directory_iterator()), 1);
  ExpectTreeWorks(dir.path / "root" / name);
#ifdef ORVO_LIBVIRT_BINARY
  EXPECT_TRUE(fs::is_regular_file(dir.path / "root" / name / "libexec/orvo/orvo-libvirt"));
#endif
}

}  // namespace
}  // namespace orvo::e2e::install
