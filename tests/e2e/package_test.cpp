// The packages CPack makes from the build, unpacked the way a user's system
// would unpack them: the program runs from the unpacked tree and bash
// completes with the completion file that came in the package.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/install_support.h"
#include "tests/e2e/list_screens.h"

namespace orvo::e2e::install {
namespace {

// Makes one package of the build in `out` and returns its path.
fs::path MakePackage(const std::string& generator, const fs::path& out) {
  RunResult r = Tool(CacheValue("CMAKE_CPACK_COMMAND"),
                     {"-G", generator, "--config", (BuildDir() / "CPackConfig.cmake").string(), "-B", out.string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string suffix = generator == "DEB" ? ".deb" : ".tar.gz";
  for (const auto& entry : fs::directory_iterator(out)) {
    if (entry.path().string().ends_with(suffix)) return entry.path();
  }
  ADD_FAILURE() << "cpack -G " << generator << " made no " << suffix << "\n" << r.out << r.err;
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
}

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
}

}  // namespace
}  // namespace orvo::e2e::install
