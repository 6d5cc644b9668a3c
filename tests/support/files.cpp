/*
 * Gives tests small POSIX file helpers: reading and looking report trouble only through the
 * returned value, while writing and making a scratch directory record a gtest failure and let the
 * test run on.
 */
#include "tests/support/files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

namespace orvo::e2e {

std::string ReadFile(const std::filesystem::path& path) {
  std::string text;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  return text;
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    ADD_FAILURE() << "cannot create " << path;
    return;
  }
  // A single write may accept only part of the text, so each round resumes after the `done` bytes
  // already taken; an interrupted call is repeated.
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // close can report a delayed write error, so its result counts as well as the byte total.
  if (::close(fd) != 0 || done != text.size()) ADD_FAILURE() << "cannot write " << path;
}

bool Exists(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

ScratchDir::ScratchDir(const std::string& prefix) {
  // mkdtemp replaces the X's in place, so `pattern` then holds the real name.
  std::string pattern = ::testing::TempDir() + prefix + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make " << pattern;
  path = pattern;
}

ScratchDir::~ScratchDir() {
  // Tests leave read-only or odd files behind; none of that may stop the
  // removal or end the test run.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

}  // namespace orvo::e2e
