/*
 * Builds the SOAP request texts by joining strings, without an XML library. Each public function
 * lists its arguments with `element` and `ref`, which escape what they are given, and `call` puts
 * the target object in front, wraps all in the method's element and hands it to `envelope`. There
 * is no shared state. Elements stand in the order the vim25 schema defines for their types, so
 * they should not be rearranged.
 */
#include "orvo-vsphere/requests.h"

#include "internal/text/utf8.h"
#include "orvo-vsphere/rows.h"

namespace orvo::vsphere {
namespace {

std::string envelope(std::string_view body) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soapenv:Body>";
  out += body;
  out += "</soapenv:Body></soapenv:Envelope>";
  return out;
}

// <NAME ATTRIBUTES>CONTENT</NAME>, CONTENT as given.
std::string tagged(std::string_view name, std::string_view attributes, std::string_view content) {
  std::string out;
  // The name stands twice, and the 5 are the characters of "<", ">", "</" and ">".
  out.reserve(name.size() * 2 + attributes.size() + content.size() + 5);
  out += '<';
  out += name;
  out += attributes;
  out += '>';
  out += content;
  out += "</";
  out += name;
  out += '>';
  return out;
}

// {"Folder", "group-d1"} as "container" becomes <container type="Folder">group-d1</container>. The
// attribute text starts with a space because `tagged` puts it right after the name.
std::string ref(std::string_view element, const ObjectRef& r) {
  std::string attributes = " type=\"";
  attributes += XMLEscaped(r.type);
  attributes += '"';
  return tagged(element, attributes, XMLEscaped(r.id));
}

// The namespace is declared as the default on the method's element, so `_this` and the arguments
// inherit it and need no prefix. `arguments` must already be XML, as it is added unescaped.
std::string call(std::string_view method, const ObjectRef& self, std::string_view arguments) {
  std::string content = ref("_this", self);
  content += arguments;
  return envelope(tagged(method, " xmlns=\"urn:vim25\"", content));
}

std::string element(std::string_view name, std::string_view text) { return tagged(name, "", XMLEscaped(text)); }

}  // namespace

std::string XMLEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (static_cast<unsigned char>(c) >= 0x80) {
      // Whole sequences are decoded, not single bytes, so that valid text is copied unchanged and
      // the position moves on by the length decoded.
      const text::CodePoint cp = text::DecodeUtf8(text, at);
      if (cp.invalid || cp.value == 0xFFFE || cp.value == 0xFFFF) {
        text::AppendUtf8(out, text::kReplacementCharacter);
      } else {
        out.append(text.substr(at, cp.length));
      }
      at += cp.length;
      continue;
    }
    ++at;
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // This break leaves the switch without appending, which drops the character.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
        out += c;
    }
  }
  return out;
}

// The service instance has a fixed, well-known reference, so this request needs nothing from an
// earlier reply. The references that the others take come from the server.
std::string RetrieveServiceContentRequest() {
  return call("RetrieveServiceContent", {"ServiceInstance", "ServiceInstance"}, "");
}

std::string LoginRequest(const ObjectRef& sessionManager, std::string_view user, std::string_view password) {
  return call("Login", sessionManager, element("userName", user) + element("password", password));
}

std::string FindByInventoryPathRequest(const ObjectRef& searchIndex, std::string_view path) {
  return call("FindByInventoryPath", searchIndex, element("inventoryPath", path));
}

// The recursive view reaches machines in folders at any depth below the container.
std::string CreateContainerViewRequest(const ObjectRef& viewManager, const ObjectRef& container) {
  return call("CreateContainerView", viewManager,
              ref("container", container) + "<type>VirtualMachine</type><recursive>true</recursive>");
}

std::string RetrievePropertiesExRequest(const ObjectRef& propertyCollector, const ObjectRef& view, int pageSize) {
  std::string filterSpec = "<specSet><propSet><type>VirtualMachine</type>";
  // Shares its list with RowFromObject's side, so a property added there is asked for here without
  // a change.
  for (const std::string& p : RowProperties()) filterSpec += element("pathSet", p);
  filterSpec += "</propSet><objectSet>";
  filterSpec += ref("obj", view);
  // The view itself is skipped; its "view" property leads to the machines.
  filterSpec +=
      "<skip>true</skip><selectSet xsi:type=\"TraversalSpec\"><name>view</name><type>ContainerView</type>"
      "<path>view</path><skip>false</skip></selectSet></objectSet></specSet>";
  // The limit is for one reply; where more objects remain, the reply carries a token for
  // ContinueRetrievePropertiesExRequest.
  filterSpec += "<options><maxObjects>" + std::to_string(pageSize) + "</maxObjects></options>";
  return call("RetrievePropertiesEx", propertyCollector, filterSpec);
}

std::string ContinueRetrievePropertiesExRequest(const ObjectRef& propertyCollector, std::string_view token) {
  return call("ContinueRetrievePropertiesEx", propertyCollector, element("token", token));
}

// A view lives on the server until it is destroyed or its session ends.
std::string DestroyViewRequest(const ObjectRef& view) { return call("DestroyView", view, ""); }

std::string LogoutRequest(const ObjectRef& sessionManager) { return call("Logout", sessionManager, ""); }

}  // namespace orvo::vsphere
