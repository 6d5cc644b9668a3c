#pragma once

#include <string>
#include <string_view>

namespace orvo::vsphere {

// A reference to a managed object: its type and its id ("Folder", "group-d1").
struct ObjectRef {
  std::string type;
  std::string id;
  bool empty() const { return id.empty(); }
};

// The SOAP envelopes of the requests one listing makes, each a complete
// document; every text from elsewhere is escaped for XML.
std::string RetrieveServiceContentRequest();
std::string LoginRequest(const ObjectRef& sessionManager, std::string_view user, std::string_view password);
std::string FindByInventoryPathRequest(const ObjectRef& searchIndex, std::string_view path);
std::string CreateContainerViewRequest(const ObjectRef& viewManager, const ObjectRef& container);
// The row properties (RowProperties) of every machine in `view`, at most
// `pageSize` objects a reply.
std::string RetrievePropertiesExRequest(const ObjectRef& propertyCollector, const ObjectRef& view, int pageSize);
std::string ContinueRetrievePropertiesExRequest(const ObjectRef& propertyCollector, std::string_view token);
std::string DestroyViewRequest(const ObjectRef& view);
std::string LogoutRequest(const ObjectRef& sessionManager);

// `text` with & < > " ' written as references, the C0 controls that XML 1.0
// cannot carry (all but tab, line feed and carriage return) left out, and
// what is not UTF-8, or is U+FFFE or U+FFFF, as U+FFFD: a request is always
// well-formed, and a name that no server can hold matches nothing.
std::string XMLEscaped(std::string_view text);

}  // namespace orvo::vsphere
