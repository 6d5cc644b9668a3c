#pragma once

// Files for tests: whole-file reads and writes, and a scratch directory that
// goes away with everything in it.

#include <filesystem>
#include <string>

namespace orvo::e2e {

// The whole file, byte for byte; "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Replaces the file with `text` (mode 0644 when new); a failure fails the test.
void WriteFile(const std::filesystem::path& path, const std::string& text);

// Something is there, even a dangling link.
bool Exists(const std::filesystem::path& path);

// A new directory under the test's temporary directory, named
// "<prefix>-XXXXXX", removed with its contents at the end of the scope.
struct ScratchDir {
  std::filesystem::path path;

  explicit ScratchDir(const std::string& prefix = "orvo-test");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
};

}  // namespace orvo::e2e
