/*
 * Checks how a virtual machine record turns into text, as a status label for people and as a JSON
 * object for programs. Labels depend on a colour mode set around the calls, so the same table of
 * numbers runs once for each mode. The JSON cases compare the whole output with an exact string,
 * which pins key order, spacing, left-out fields and escapes together.
 */
#include "internal/entity/vm.h"

#include <gtest/gtest.h>

#include "internal/entity/label/status.h"
#include "internal/style/color_mode_override.h"

namespace orvo::entity {
namespace {

using style::ColorMode;

TEST(VMStatusTest, LabelsUnderEveryColourMode) {
  struct Case {
    // A plain integer rather than the enum, so that rows can hold numbers that have no name, such
    // as 6, -1 and INT64_MAX.
    std::int64_t status;
    const char* coloured;  // TrueColor, Palette256 and Basic16 alike
    const char* plain;
  } cases[] = {
      {1, "\x1b[93mCreating\x1b[0m", "Creating"},  // yellow
      {2, "\x1b[92mRunning\x1b[0m", "Running"},    // green
      {3, "\x1b[91mStopped\x1b[0m", "Stopped"},    // red
      {4, "\x1b[91mFailed\x1b[0m", "Failed"},      // red, like Stopped
      {5, "\x1b[93mPaused\x1b[0m", "Paused"},      // yellow, like Creating
      {0, "Unknown", "Unknown"},                   // unnamed: never coloured
      {6, "Unknown", "Unknown"},
      {-1, "Unknown", "Unknown"},
      {INT64_MAX, "Unknown", "Unknown"},
  };
  for (ColorMode mode : {ColorMode::TrueColor, ColorMode::Palette256, ColorMode::Basic16}) {
    // Lives for one pass of the loop, so each mode's guard is destroyed before the next one is
    // made.
    style::ScopedColorMode guard(mode);
    for (const Case& c : cases) EXPECT_EQ(String(VMStatus{c.status}), c.coloured) << c.status;
  }
  style::ScopedColorMode guard(ColorMode::Plain);
  for (const Case& c : cases) EXPECT_EQ(String(VMStatus{c.status}), c.plain) << c.status;
}

TEST(VirtualMachineOutputTest, JSONKeepsFieldOrderAndLeavesOutZeroValues) {
  struct Case {
    // Rows fill the record by position, in the order the keys take in the JSON. Two fields of the
    // same type swapped in the struct would still compile; the row with cpu 18 and memory 8 would
    // then fail, while the one with 8 and 8 could not tell.
    VirtualMachineOutput vm;
    const char* want;
  } cases[] = {
      {{"", VMStatus{0}, "", false, 0, "", 0}, "{}"},
      {{"0b6d4c9e-8f0a-4c1e-9a55-2f1e3d4c5b6a", VMStatus::Running, "Velmora VM2", true, 18, "datastore2", 8},
       R"({"vm_uuid":"0b6d4c9e-8f0a-4c1e-9a55-2f1e3d4c5b6a","status":2,"name":"Velmora VM2",)"
       R"("autostart":true,"cpu":18,"datastore_name":"datastore2","memory":8})"},
      {{"", VMStatus::Creating, "Velmora VM", false, 8, "datastore", 8},
       R"({"status":1,"name":"Velmora VM","cpu":8,"datastore_name":"datastore","memory":8})"},
      {{"", VMStatus{0}, "", false, 0, "", -4}, R"({"memory":-4})"},
      {{"", VMStatus{0}, "", false, INT64_MIN, "", 0}, R"({"cpu":-9223372036854775808})"},
      {{"", VMStatus{9}, "", false, 0, "", 0}, R"({"status":9})"},  // unnamed states keep their number
      {{"", VMStatus{0}, "", true, 0, "", 0}, R"({"autostart":true})"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToJSON(c.vm), c.want);
}

TEST(VirtualMachineOutputTest, JSONEscapesTextSafely) {
  struct Case {
    // Holds its own length, because one name has a NUL inside: as a C string its 8 bytes would end
    // after "nul".
    std::string name;
    const char* want;
  } cases[] = {
      {"a\"b\\c", R"({"name":"a\"b\\c"})"},  // quote, backslash
      {"tab\tlf\ncr\r", R"({"name":"tab\tlf\ncr\r"})"},
      {std::string("nul\0bel\x07", 8), R"({"name":"nul\u0000bel\u0007"})"},
      {"\x1b[92mRunning\x1b[0m", R"({"name":"\u001b[92mRunning\u001b[0m"})"},  // ESC
      {"Вывод 表 😀", R"({"name":"Вывод 表 😀"})"},                              // valid UTF-8 as is
      {"\xff", R"({"name":"\ufffd"})"},                                        // stray byte
      {"a\xc3", R"({"name":"a\ufffd"})"},                                      // cut-off sequence
      {"\xc0\xaf", R"({"name":"\ufffd\ufffd"})"},                              // overlong "/"
      {"\xed\xa0\x80", R"({"name":"\ufffd\ufffd\ufffd"})"},                    // surrogate U+D800
      {"\xf4\x90\x80\x80", R"({"name":"\ufffd\ufffd\ufffd\ufffd"})"},          // beyond U+10FFFF
      {"\u2028\u2029", R"({"name":"\u2028\u2029"})"},                          // line and paragraph separators
      {"a\x7f", R"({"name":"a\u007f"})"},                                      // DEL
      {"\u009b31m\u0085", R"({"name":"\u009b31m\u0085"})"},                    // C1 CSI, NEL
      {"\u00a0\u00ff", "{\"name\":\"\u00a0\u00ff\"}"},                         // just past C1: as is
      {"x\u202ey\u2066\u2069\u200f\u061c", R"({"name":"x\u202ey\u2066\u2069\u200f\u061c"})"},  // bidi
      {"\u202f\u2065", "{\"name\":\"\u202f\u2065\"}"},  // neighbours of the bidi ranges
  };
  for (const Case& c : cases) {
    VirtualMachineOutput vm;
    // The other fields stay zero and are left out, so the expected object has the name alone.
    vm.Name = c.name;
    EXPECT_EQ(ToJSON(vm), c.want);
  }
}

}  // namespace
}  // namespace orvo::entity
