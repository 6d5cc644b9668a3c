#include "orvo-libvirt/xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>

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

DiskSource FirstDiskSource(std::string_view domainXML) {
  Doc doc = parse(domainXML);
  if (!doc) return {};
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (root == nullptr || !named(root, "domain")) return {};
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

std::string PoolTargetPath(std::string_view poolXML) {
  Doc doc = parse(poolXML);
  if (!doc) return "";
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (root == nullptr || !named(root, "pool")) return "";
  const xmlNode* path = child(child(root, "target"), "path");
  return path ? content(path) : "";
}

}  // namespace orvo::libvirt
