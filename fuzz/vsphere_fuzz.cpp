// The vSphere helper's reading of what a server sends: any reply read
// without a crash, bounded, the same however it is cut into chunks, and every
// row it yields written as a record that reads back as itself.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "internal/entity/vm.h"
#include "orvo-vsphere/reply.h"
#include "orvo-vsphere/rows.h"

namespace {

using orvo::fuzz::Input;
using orvo::vsphere::ObjectContent;
using orvo::vsphere::Reply;

struct Read {
  Reply reply;
  std::vector<ObjectContent> objects;
};

Read readIn(std::string_view xml, size_t chunk) {
  Read r;
  r.reply = orvo::vsphere::ReadReply(
      xml, [&](ObjectContent&& o) { r.objects.push_back(std::move(o)); }, chunk);
  return r;
}

bool sameObjects(const std::vector<ObjectContent>& a, const std::vector<ObjectContent>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].obj != b[i].obj || a[i].properties.size() != b[i].properties.size()) return false;
    for (size_t k = 0; k < a[i].properties.size(); ++k)
      if (a[i].properties[k].name != b[i].properties[k].name || a[i].properties[k].value != b[i].properties[k].value)
        return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const size_t chunk = 1 + in.Byte() % 64;
  const std::string_view xml = in.Rest();
  const Read whole = readIn(xml, xml.size() + 1);
  const Read cut = readIn(xml, chunk);
  ORVO_FUZZ_CHECK(whole.reply.broken.empty() == cut.reply.broken.empty(),
                  whole.reply.broken + " | " + cut.reply.broken);
  if (whole.reply.broken.empty()) {
    ORVO_FUZZ_CHECK(sameObjects(whole.objects, cut.objects), std::string(xml));
    ORVO_FUZZ_CHECK(whole.reply.response == cut.reply.response, whole.reply.response);
    ORVO_FUZZ_CHECK(whole.reply.fields.size() == cut.reply.fields.size(), std::string(xml));
  }
  for (const ObjectContent& o : whole.objects) {
    if (const auto row = orvo::vsphere::RowFromObject(o)) {
      const auto back = orvo::entity::FromJSON(orvo::entity::ToJSON(*row));
      ORVO_FUZZ_CHECK(back.has_value(), row->Name);
      // A text that was not UTF-8 reads back with U+FFFD; the rest whole.
      ORVO_FUZZ_CHECK(back->CPU == row->CPU && back->Memory == row->Memory && back->Status == row->Status, row->Name);
    }
  }
  return 0;
}
