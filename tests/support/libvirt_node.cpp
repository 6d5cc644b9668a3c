/*
 * Turns plain structs describing a fake host into the XML that libvirt's test driver reads, and
 * puts it on disk. NodeXML writes the root element and appends pools, then domains, to one growing
 * string. Texts from the structs go through XmlEscape on the way, while optional values that are
 * empty, zero or negative leave their element or attribute out.
 */
#include "tests/support/libvirt_node.h"

#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace orvo::e2e::libvirt {
namespace {

// Appends the parts in order. (Appending, rather than joining with "+", also
// keeps g++ 12's -Wrestrict false alarm on literal + string away.)
void put(std::string& out, std::initializer_list<std::string_view> parts) {
  // The views may point to temporaries, such as XmlEscape results, that live only until the
  // calling statement ends; the bytes are copied here and no view is kept.
  for (std::string_view part : parts) out.append(part);
}

void appendDomain(std::string& out, const NodeDomain& d) {
  put(out, {"  <domain type='test'>\n    <name>", XmlEscape(d.name), "</name>\n"});
  if (!d.uuid.empty()) put(out, {"    <uuid>", XmlEscape(d.uuid), "</uuid>\n"});
  put(out, {"    <memory unit='KiB'>", std::to_string(d.memoryKiB), "</memory>\n"});
  if (d.currentMemoryKiB != 0) {
    put(out, {"    <currentMemory unit='KiB'>", std::to_string(d.currentMemoryKiB), "</currentMemory>\n"});
  }
  out += "    <vcpu";
  if (d.currentVcpus != 0) put(out, {" current='", std::to_string(d.currentVcpus), "'"});
  put(out, {">", std::to_string(d.vcpus), "</vcpu>\n"});
  out += "    <os><type>hvm</type></os>\n    <devices>\n";
  for (const NodeDisk& disk : d.disks) {
    put(out, {"      <disk type='file' device='", XmlEscape(disk.device), "'>"});
    if (!disk.source.empty()) put(out, {"<source file='", XmlEscape(disk.source), "'/>"});
    // Only the device "disk" goes on virtio; a "cdrom" or anything else gets sata.
    put(out, {"<target dev='", XmlEscape(disk.target), "' bus='", disk.device == "disk" ? "virtio" : "sata",
              "'/></disk>\n"});
  }
  out += "    </devices>\n";
  // Zero is a real virDomainState number, so it is written; only negative values are left out.
  if (d.runstate >= 0) put(out, {"    <test:runstate>", std::to_string(d.runstate), "</test:runstate>\n"});
  if (d.transient) out += "    <test:transient/>\n";
  out += "  </domain>\n";
}

void appendPool(std::string& out, const NodePool& p) {
  put(out, {"  <pool type='dir'>\n    <name>", XmlEscape(p.name), "</name>\n"});
  if (!p.uuid.empty()) put(out, {"    <uuid>", XmlEscape(p.uuid), "</uuid>\n"});
  // Fixed sizes that add up: 1 allocated and 99 available of 100 GiB.
  out +=
      "    <capacity unit='GiB'>100</capacity><allocation unit='GiB'>1</allocation>"
      "<available unit='GiB'>99</available>\n";
  put(out, {"    <target><path>", XmlEscape(p.targetPath), "</path></target>\n"});
  for (const NodeVolume& v : p.volumes) {
    put(out, {"    <volume type='file'><name>", XmlEscape(v.name), "</name><capacity unit='GiB'>1</capacity><target>"});
    if (!v.path.empty()) put(out, {"<path>", XmlEscape(v.path), "</path>"});
    out += "<format type='qcow2'/></target></volume>\n";
  }
  out += "  </pool>\n";
}

}  // namespace

std::string XmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so entities just written are not escaped again: a<&b becomes
  // a&lt;&amp;b. Text that is already escaped gets escaped once more. Other bytes, UTF-8 included,
  // pass unchanged.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string NodeXML(const Node& node) {
  std::string out = "<node xmlns:test='http://libvirt.org/schemas/domain/test/1.0'>\n";
  for (const NodePool& p : node.pools) appendPool(out, p);
  for (const NodeDomain& d : node.domains) appendDomain(out, d);
  out += "</node>\n";
  return out;
}

NodeFile::NodeFile(const Node& node) : NodeFile(NodeXML(node)) {}

// Relies on `dir_` being declared before `path_`: members are initialised in that order, and the
// path needs the directory.
NodeFile::NodeFile(const std::string& xml) : path_((dir_.path / "node.xml").string()) { WriteFile(path_, xml); }

std::string TestUUID(std::uint64_t n) {
  char text[40];
  // The mask keeps 48 bits, which fill exactly 12 hex digits; numbers that differ only above them
  // give the same UUID.
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012llx",
                static_cast<unsigned long long>(n & 0xFFFFFFFFFFFFull));
  return text;
}

NodeDomain MakeDomain(std::string name, int uuid, int runstate, std::uint64_t memoryKiB, int vcpus, std::string disk) {
  NodeDomain d;
  d.name = std::move(name);
  d.uuid = TestUUID(static_cast<std::uint64_t>(uuid));
  d.runstate = runstate;
  d.memoryKiB = memoryKiB;
  d.vcpus = vcpus;
  // Only the source is given; device and target keep their defaults, "disk" and "vda".
  if (!disk.empty()) d.disks = {NodeDisk{std::move(disk)}};
  return d;
}

}  // namespace orvo::e2e::libvirt
