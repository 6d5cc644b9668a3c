// Reading a record back from its JSON form, as orvo reads the lines of its
// libvirt helper: what ToJSON writes comes back whole, and every line that
// is not a record is refused rather than half-read.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "internal/entity/vm.h"

namespace orvo::entity {
namespace {

TEST(FromJSONTest, ReadsBackWhatToJSONWrites) {
  const VirtualMachineOutput cases[] = {
      {},  // every field zero: "{}"
      {"0b6d4c9e-8f0a-4c1e-9a55-2f1e3d4c5b6a", VMStatus::Running, "Velmora VM2", true, 18, "datastore2", 8},
      {"", VMStatus{9}, "", false, INT64_MIN, "", INT64_MAX},  // unnamed state, extreme numbers
      {"", VMStatus{-1}, "", false, -4, "", 0},
      {"u", VMStatus::Paused, "Вывод 表 😀 \"q\" \\ \t\n\r", false, 1, "\u2028", 1},
      {"", VMStatus::Running, std::string("nul\0esc\x1b[2J", 11), false, 1, "d", 1},  // NUL, ESC
  };
  for (const VirtualMachineOutput& vm : cases) {
    const std::string json = ToJSON(vm);
    std::optional<VirtualMachineOutput> back = FromJSON(json);
    ASSERT_TRUE(back.has_value()) << json;
    EXPECT_EQ(*back, vm) << json;
  }
}

TEST(FromJSONTest, MissingKeysAreZeroAndUnknownKeysAreSkipped) {
  struct Case {
    const char* json;
    VirtualMachineOutput want;
  } cases[] = {
      {R"({"name":"a"})", {"", VMStatus{0}, "a", false, 0, "", 0}},
      {R"( { "cpu" : 2 , "memory":-3 } )", {"", VMStatus{0}, "", false, 2, "", -3}},  // spaces
      {R"({"autostart":false,"status":0})", {}},
      {R"({"extra":{"deep":[1,{"x":null}],"name":"not this"},"name":"b"})",
       {"", VMStatus{0}, "b", false, 0, "", 0}},  // a nested "name" is not the record's
      {R"({"note":1.5,"flag":true,"none":null,"big":18446744073709551615,"cpu":1})",
       {"", VMStatus{0}, "", false, 1, "", 0}},
      {R"({"name":"first","name":"last"})", {"", VMStatus{0}, "last", false, 0, "", 0}},
      {R"({"name":"\u00e9\ud83d\ude00\u0000"})",
       {"", VMStatus{0}, std::string("é😀\0", 7), false, 0, "", 0}},  // escapes, a surrogate pair
      {R"({"cpu":-0})", {}},
      {R"({"memory":9223372036854775807})", {"", VMStatus{0}, "", false, 0, "", INT64_MAX}},
  };
  for (const Case& c : cases) {
    std::optional<VirtualMachineOutput> vm = FromJSON(c.json);
    ASSERT_TRUE(vm.has_value()) << c.json;
    EXPECT_EQ(*vm, c.want) << c.json;
  }
}

TEST(FromJSONTest, RefusesEverythingThatIsNotARecord) {
  const std::string cases[] = {
      "",
      " ",
      "null",
      "[]",
      R"(["name","a"])",
      R"("name")",
      "42",
      "{",
      R"({"name":"a")",
      R"({"name":"a"} )"
      "x",                            // trailing bytes
      R"({"name":"a"}{"name":"b"})",  // two objects on one line
      R"({"name":"a",})",             // trailing comma
      R"({name:"a"})",                // bare key
      R"({'name':'a'})",
      R"({"name":1})",  // wrong types under known keys
      R"({"name":null})",
      R"({"vm_uuid":["x"]})",
      R"({"status":"2"})",
      R"({"status":2.0})",
      R"({"cpu":1e3})",
      R"({"cpu":true})",
      R"({"memory":9223372036854775808})",  // one beyond int64
      R"({"memory":-9223372036854775809})",
      R"({"autostart":1})",
      R"({"autostart":"true"})",
      R"({"datastore_name":{}})",
      "{\"name\":\"a\xff\"}",                 // invalid UTF-8 inside a text
      "{\"name\":\"\xc0\xaf\"}",              // overlong "/"
      "{\"name\":\"\xed\xa0\x80\"}",          // an encoded surrogate
      R"({"name":"\ud800"})",                 // a lone surrogate escape
      R"({"name":"\udc00\ud800"})",           // the pair reversed
      R"({"name":"\x41"})",                   // not a JSON escape
      "{\"name\":\"tab\there\"}",             // a raw control character
      std::string("{\"name\":\"a\"}\0", 13),  // NUL after the object
      std::string(100000, '['),               // deep nesting
  };
  for (const std::string& c : cases) EXPECT_FALSE(FromJSON(c).has_value()) << c.substr(0, 80);
}

TEST(FromJSONTest, DeepNestingUnderAnUnknownKeyCostsNoStack) {
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  std::optional<VirtualMachineOutput> vm = FromJSON("{\"x\":" + deep + ",\"cpu\":3}");
  ASSERT_TRUE(vm.has_value());
  EXPECT_EQ(vm->CPU, 3);
}

TEST(FromJSONTest, HugeNamesComeBackWhole) {
  VirtualMachineOutput vm;
  vm.Name.assign(1 << 20, 'n');
  vm.Name += "\x1b]0;title\x07";  // a hostile tail is data like the rest
  vm.DatastoreName.assign(1 << 20, 'd');
  std::optional<VirtualMachineOutput> back = FromJSON(ToJSON(vm));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, vm);
}

}  // namespace
}  // namespace orvo::entity
