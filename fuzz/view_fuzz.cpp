// The list screen and the machine record's JSON form over machines the
// service might one day hand out: any names, any numbers, any status. Names
// are data from outside; nothing in them may reach the terminal as a control,
// and the JSON form must read back as the record.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "internal/entity/vm.h"
#include "internal/output/sink.h"
#include "internal/style/color_mode_override.h"
#include "internal/text/shown_raw.h"
#include "internal/text/utf8.h"
#include "internal/views/vm.h"
#include "internal/width/text_width.h"

namespace {

using namespace orvo::fuzz;
using orvo::entity::VirtualMachineOutput;
using orvo::entity::VMStatus;

std::string Field(Input& in) {
  if (in.Bit()) return TokenText(in, in.Range(0, 6)).text;
  std::string raw;
  for (int n = in.Range(0, 12); n > 0; --n) raw += static_cast<char>(in.Byte());
  return raw;
}

int64_t Number(Input& in) {
  switch (in.Range(0, 3)) {
    case 0: return in.Range(-3, 30);
    case 1: return INT64_MIN + in.Range(0, 1);
    case 2: return INT64_MAX;
    default: {
      uint64_t v = 0;
      for (int i = 0; i < 8; ++i) v = (v << 8) | in.Byte();
      return static_cast<int64_t>(v);
    }
  }
}

// Reads one JSON string at `at` (just after its opening quote). Only the
// escapes a JSON writer needs are accepted; anything else fails.
std::optional<std::string> JsonString(std::string_view json, size_t& at) {
  std::string out;
  while (at < json.size()) {
    unsigned char c = static_cast<unsigned char>(json[at++]);
    if (c == '"') return out;
    if (c < 0x20) return std::nullopt;
    if (c != '\\') {
      out += static_cast<char>(c);
      continue;
    }
    if (at >= json.size()) return std::nullopt;
    char e = json[at++];
    switch (e) {
      case '"':
      case '\\':
      case '/': out += e; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        if (at + 4 > json.size()) return std::nullopt;
        uint32_t cp = 0;
        for (int i = 0; i < 4; ++i) {
          char h = json[at++];
          int d = h >= '0' && h <= '9'   ? h - '0'
                  : h >= 'a' && h <= 'f' ? h - 'a' + 10
                  : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                         : -1;
          if (d < 0) return std::nullopt;
          cp = cp * 16 + static_cast<uint32_t>(d);
        }
        if (cp >= 0xD800 && cp <= 0xDFFF) return std::nullopt;  // never written alone
        if (cp < 0x80) {
          out += static_cast<char>(cp);
        } else if (cp < 0x800) {
          out += static_cast<char>(0xC0 | (cp >> 6));
          out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
          out += static_cast<char>(0xE0 | (cp >> 12));
          out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
          out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        break;
      }
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

// What a JSON reader gets back for a text: broken UTF-8 turns into U+FFFD,
// one for each byte that starts no well-formed sequence.
std::string AsRead(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    size_t n = 1;
    while (n <= 4 && i + n <= text.size() && !ValidUtf8(text.substr(i, n))) ++n;
    if (n > 4 || i + n > text.size()) {
      out += "\xef\xbf\xbd";
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

void CheckJson(const VirtualMachineOutput& vm) {
  const std::string json = orvo::entity::ToJSON(vm);
  ORVO_FUZZ_CHECK(ValidUtf8(json), json);
  ORVO_FUZZ_CHECK(json.size() >= 2 && json.front() == '{' && json.back() == '}', json);
  // The expected members, in field order, each present only when not zero.
  std::string expected = "{";
  auto member = [&](const char* key, const std::string& value) {
    if (expected.size() > 1) expected += ',';
    expected += std::string("\"") + key + "\":" + value;
  };
  std::vector<std::pair<const char*, std::string>> strings;
  if (!vm.UUID.empty()) member("vm_uuid", "S"), strings.emplace_back("vm_uuid", vm.UUID);
  if (vm.Status != VMStatus{0}) member("status", std::to_string(static_cast<int64_t>(vm.Status)));
  if (!vm.Name.empty()) member("name", "S"), strings.emplace_back("name", vm.Name);
  if (vm.Autostart) member("autostart", "true");
  if (vm.CPU != 0) member("cpu", std::to_string(vm.CPU));
  if (!vm.DatastoreName.empty())
    member("datastore_name", "S"), strings.emplace_back("datastore_name", vm.DatastoreName);
  if (vm.Memory != 0) member("memory", std::to_string(vm.Memory));
  expected += "}";

  // Walk the document against that shape, reading each string back.
  size_t at = 0, s = 0;
  for (size_t e = 0; e < expected.size(); ++e) {
    if (expected[e] == 'S' && expected[e - 1] == ':') {
      ORVO_FUZZ_CHECK(at < json.size() && json[at] == '"', json);
      ++at;
      std::optional<std::string> value = JsonString(json, at);
      ORVO_FUZZ_CHECK(value.has_value(), json);
      ORVO_FUZZ_CHECK(*value == AsRead(strings[s].second), json);
      ++s;
      continue;
    }
    ORVO_FUZZ_CHECK(at < json.size() && json[at] == expected[e], json + "\nexpected " + expected);
    ++at;
  }
  ORVO_FUZZ_CHECK(at == json.size(), json);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  static const orvo::style::ColorMode kModes[] = {orvo::style::ColorMode::Plain, orvo::style::ColorMode::Basic16,
                                                  orvo::style::ColorMode::Palette256};
  const orvo::style::ColorMode mode = kModes[in.Byte() % std::size(kModes)];
  orvo::style::ScopedColorMode pinned(mode);

  std::vector<VirtualMachineOutput> vms(in.Range(0, 5));
  int64_t running = 0;
  for (VirtualMachineOutput& vm : vms) {
    vm.UUID = Field(in);
    vm.Status = static_cast<VMStatus>(in.Bit() ? in.Range(0, 6) : Number(in));
    vm.Name = Field(in);
    vm.Autostart = in.Bit();
    vm.CPU = Number(in);
    vm.DatastoreName = Field(in);
    vm.Memory = Number(in);
    if (vm.Status == VMStatus::Running) ++running;
    CheckJson(vm);
  }

  // One host's machines, through the sample path's table or the fitted one.
  orvo::entity::MachineList list;
  const orvo::views::Layout layout = in.Bit() ? orvo::views::Layout::Sample : orvo::views::Layout::RealMachines;
  const size_t count = vms.size();
  list.groups = {{"", std::move(vms)}};
  std::string out;
  orvo::output::Stdout().capture = &out;
  orvo::views::ListMachines(list, layout);
  orvo::output::Stdout().capture = nullptr;

  ORVO_FUZZ_CHECK(ValidUtf8(out), out);
  ORVO_FUZZ_CHECK(!out.empty() && out.back() == '\n', out);
  std::vector<std::string_view> lines = Lines(std::string_view(out).substr(0, out.size() - 1));
  ORVO_FUZZ_CHECK(lines.size() >= 4 && lines[1].empty(), out);
  if (mode == orvo::style::ColorMode::Plain) {
    // Names are shown defused: no escape sequence, nothing a screen may not
    // show raw, but the line feeds that end the rows.
    for (std::string_view rest = out; !rest.empty();) {
      const orvo::text::CodePoint cp = orvo::text::DecodeUtf8(rest, 0);
      ORVO_FUZZ_CHECK(cp.value == '\n' || orvo::text::ShownRaw(cp.value), out);
      rest.remove_prefix(cp.length);
    }
    ORVO_FUZZ_CHECK(
        lines[0] == " Virtual machines  Total: " + std::to_string(count) + "  Run: " + std::to_string(running) + " ",
        out);
  }
  // At the natural width (standard input no terminal) every machine is one
  // line: nothing in a name can break its row apart.
  if (!::isatty(0)) {
    ORVO_FUZZ_CHECK(lines.size() == 4 + count, out);
    for (size_t i = 2; i < lines.size(); ++i)
      ORVO_FUZZ_CHECK(orvo::width::TextWidth(lines[i]) == orvo::width::TextWidth(lines[2]), out);
  }
  return 0;
}
