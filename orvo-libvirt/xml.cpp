#include "orvo-libvirt/xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <climits>
#include <memory>
#include <system_error>

namespace orvo::libvirt {
namespace {

struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// No network, no entity expansion, no DTD loading: the text comes from a
// daemon that may be on another machine. libxml2's own limits stay on (no
// XML_PARSE_HUGE): without them, entities that nest ten deep expand to
// gigabytes while the parser checks an attribute, and the listing never ends.
Doc parse(std::string_view text) {
  if (text.size() > INT_MAX) return nullptr;
  return Doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

bool named(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

const xmlNode* child(const xmlNode* parent, const char* name) {
  for (const xmlNode* n = parent ? parent->children : nullptr; n != nullptr; n = n->next) {
    if (named(n, name)) return n;
  }
  return nullptr;
}

std::string attribute(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
  if (value == nullptr) return "";
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

std::string content(const xmlNode* node) {
  xmlChar* value = xmlNodeGetContent(node);
  if (value == nullptr) return "";
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

}  // namespace

namespace {

DiskSource firstDisk(const xmlNode* root) {
  for (const xmlNode* disk = child(child(root, "devices"), "disk"); disk != nullptr; disk = disk->next) {
    if (!named(disk, "disk")) continue;
    const xmlNode* source = child(disk, "source");
    if (source == nullptr) continue;
    DiskSource found;
    found.pool = attribute(source, "pool");
    found.volume = attribute(source, "volume");
    for (const char* key : {"file", "dev", "dir"}) {
      if (found.path.empty()) found.path = attribute(source, key);
    }
    if (!found.path.empty() || !found.pool.empty()) return found;
  }
  return {};
}

// Decimal digits and nothing else, as the daemon writes numbers.
std::optional<unsigned long long> number(std::string_view text) {
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Bytes in a unit of memory as libvirt reads them: "b" or "bytes"; or a
// letter of "kmgtpe" in either case alone or with "iB" (powers of 1024), or
// with "B" (powers of 1000). 0 for anything else.
unsigned long long unitBytes(std::string_view unit) {
  if (unit.empty()) return 1024;  // KiB, which is also what the daemon writes
  if (unit == "b" || unit == "bytes") return 1;
  const std::string_view letters = "kmgtpe";
  const size_t power = letters.find(static_cast<char>(unit[0] | 0x20));
  if (power == std::string_view::npos) return 0;
  const std::string_view rest = unit.substr(1);
  const unsigned long long base = rest.empty() || rest == "iB" ? 1024 : rest == "B" ? 1000 : 0;
  unsigned long long bytes = base;
  for (size_t i = 0; i < power; ++i) bytes *= base;
  return bytes;
}

}  // namespace

DiskSource FirstDiskSource(std::string_view domainXML) {
  Doc doc = parse(domainXML);
  if (!doc) return {};
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (root == nullptr || !named(root, "domain")) return {};
  return firstDisk(root);
}

DomainFacts ReadDomainXML(std::string_view domainXML) {
  Doc doc = parse(domainXML);
  if (!doc) return {};
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (root == nullptr || !named(root, "domain")) return {};
  DomainFacts facts;
  facts.disk = firstDisk(root);
  if (const xmlNode* vcpu = child(root, "vcpu")) {
    std::string current = attribute(vcpu, "current");
    auto count = number(current.empty() ? content(vcpu) : current);
    if (count && *count <= UINT_MAX) facts.vcpus = static_cast<unsigned>(*count);
  }
  if (const xmlNode* memory = child(root, "memory")) {
    const unsigned long long bytes = unitBytes(attribute(memory, "unit"));
    const auto amount = number(content(memory));
    // Whole KiB, rounded up, and nothing that would overflow.
    if (amount && bytes != 0 && *amount <= (ULLONG_MAX - 1023) / bytes)
      facts.memoryKiB = (*amount * bytes + 1023) / 1024;
  }
  return facts;
}

std::string PoolTargetPath(std::string_view poolXML) {
  Doc doc = parse(poolXML);
  if (!doc) return "";
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (root == nullptr || !named(root, "pool")) return "";
  const xmlNode* path = child(child(root, "target"), "path");
  return path ? content(path) : "";
}

}  // namespace orvo::libvirt
