// The shipped program's start-up: most of what a run costs. It needs no
// dynamic loader on Linux, runs none of its own code before main, and links
// no iostreams.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/install_support.h"

namespace orvo::e2e::install {
namespace {

// Whether an ELF file asks for a program interpreter (the dynamic loader).
bool AsksForInterpreter(const std::string& image) {
  constexpr uint32_t kInterpreter = 3;  // PT_INTERP
  // "\177ELF": DEL and "ELF", the start of every ELF file.
  if (image.size() < 64 || image.compare(0, 4, "\177ELF") != 0 || image[4] != 2) {
    ADD_FAILURE() << "not a 64-bit ELF file";
    return true;
  }
  uint64_t phoff;
  uint16_t phentsize, phnum;
  std::memcpy(&phoff, image.data() + 32, 8);
  std::memcpy(&phentsize, image.data() + 54, 2);
  std::memcpy(&phnum, image.data() + 56, 2);
  for (uint16_t i = 0; i < phnum; ++i) {
    uint64_t at = phoff + static_cast<uint64_t>(i) * phentsize;
    if (at + 4 > image.size()) break;
    uint32_t type;
    std::memcpy(&type, image.data() + at, 4);
    if (type == kInterpreter) return true;
  }
  return false;
}

TEST(ShippedBinary, NeedsNoDynamicLoaderOnLinux) {
#ifndef __linux__
  GTEST_SKIP() << "linked statically only on Linux";
#endif
  if (CacheValue("ORVO_SANITIZE") == "ON" || CacheValue("ORVO_STATIC") == "OFF" ||
      CacheValue("ORVO_HAVE_STATIC_LINK") != "1")
    GTEST_SKIP() << "this build links the program dynamically";
  EXPECT_FALSE(AsksForInterpreter(ReadFile(ORVO_BINARY)));
}

TEST(ShippedBinary, RunsNoCodeOfItsOwnBeforeMain) {
  if (!IsInstalled("nm")) GTEST_SKIP() << "nm is not installed";
  // The objects the program is made of: every package library and main. The
  // tests' own support library is no part of it.
  std::vector<std::string> objects;
  for (const auto& entry : fs::recursive_directory_iterator(BuildDir())) {
    const std::string name = entry.path().filename().string();
    if ((name.starts_with("liborvo_") && name.ends_with(".a") && name != "liborvo_test_support.a") ||
        entry.path() == BuildDir() / "CMakeFiles/orvo.dir/main.cpp.o")
      objects.push_back(entry.path().string());
  }
  ASSERT_GE(objects.size(), 2u) << "no package libraries under " << BuildDir();
  for (const std::string& object : objects) {
    RunResult r = Tool("/usr/bin/env", {"nm", "-A", object});
    ASSERT_EQ(r.status, 0) << r.err;
    // A dynamic initialiser of a namespace-scope object, whatever the
    // compiler names it after.
    EXPECT_EQ(r.out.find(" _GLOBAL__sub_I_"), std::string::npos) << r.out;
    // The iostreams start-up object comes with <iostream>.
    EXPECT_EQ(r.out.find("_ZNSt8ios_base4InitC1Ev"), std::string::npos) << object;
  }
}

}  // namespace
}  // namespace orvo::e2e::install
