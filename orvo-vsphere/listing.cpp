#include "orvo-vsphere/listing.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "internal/text/escape_controls.h"
#include "orvo-vsphere/connection.h"
#include "orvo-vsphere/ending.h"
#include "orvo-vsphere/requests.h"
#include "orvo-vsphere/rows.h"

namespace orvo::vsphere {
namespace {

// What a container view can hold machines of.
bool isContainer(const std::string& type) {
  static const char* const kinds[] = {
      "Folder", "Datacenter", "ClusterComputeResource", "ComputeResource", "ResourcePool", "HostSystem", "VirtualApp"};
  return std::any_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return type == k; });
}

// How long the Logout of a helper asked to end may take, all told: orvo
// kills it half a second after asking.
constexpr std::chrono::milliseconds kLogoutWhenEnding{350};

ObjectRef field(const Reply& reply, std::string_view name) {
  for (const Field& f : reply.fields)
    if (f.name == name) return {f.type, f.value};
  return {};
}

std::string faultReason(std::string_view method, const Reply& reply) {
  std::string reason = std::string(method) + " failed: ";
  reason += reply.faultText.empty() ? (reply.faultType.empty() ? "a fault without a message" : reply.faultType)
                                    : reply.faultText;
  return reason;
}

struct Run {
  Connection connection;
  Listing listing;

  explicit Run(const Target& target) : connection(target) {}

  // The reply of a request that worked, or nothing with the reason kept.
  std::optional<Reply> call(const std::string& method, const std::string& body,
                            const std::function<void(ObjectContent&&)>& onObject = {}) {
    Exchange e = connection.Call(method, body, onObject);
    if (!e.failure.empty()) {
      listing.errors.push_back(e.failure);
      lost = lost || e.connectionLost;
      return std::nullopt;
    }
    if (e.reply.IsFault()) {
      listing.errors.push_back(faultReason(method, e.reply));
      return std::nullopt;
    }
    return std::move(e.reply);
  }

  bool lost = false;
};

}  // namespace

Listing ListInventory(const Target& target, const Credentials& credentials, const std::string& netrcPath) {
  Run run(target);
  auto finish = [&]() {
    run.listing.requests = run.connection.requests();
    return std::move(run.listing);
  };

  const auto content = run.call("RetrieveServiceContent", RetrieveServiceContentRequest());
  if (!content) return finish();
  const ObjectRef sessionManager = field(*content, "sessionManager");
  const ObjectRef propertyCollector = field(*content, "propertyCollector");
  const ObjectRef viewManager = field(*content, "viewManager");
  const ObjectRef searchIndex = field(*content, "searchIndex");
  ObjectRef container = field(*content, "rootFolder");
  if (sessionManager.empty() || propertyCollector.empty() || viewManager.empty() || container.empty() ||
      (!target.inventoryPath.empty() && searchIndex.empty())) {
    run.listing.errors.push_back("the server's service content lacks what a listing needs (is it a vSphere server?)");
    return finish();
  }

  {
    std::string body = LoginRequest(sessionManager, credentials.user, credentials.password);
    Exchange e = run.connection.Call("Login", body);
    std::fill(body.begin(), body.end(), '\0');
    if (!e.failure.empty()) {
      run.listing.errors.push_back(e.failure);
      return finish();
    }
    if (e.reply.IsFault()) {
      std::string reason = "the server refused the login of " + text::EscapeControls(credentials.user) + ": " +
                           (e.reply.faultText.empty() ? e.reply.faultType : e.reply.faultText);
      if (e.reply.faultType == "InvalidLoginFault" || e.reply.faultType.empty())
        reason += "; check the login and password for " + text::EscapeControls(target.host) + " in " +
                  text::EscapeControls(netrcPath);
      run.listing.errors.push_back(reason);
      return finish();
    }
  }

  // From here on the session is logged out whatever fails: a server allows
  // only so many sessions.
  ObjectRef view;
  [&]() {
    if (!target.inventoryPath.empty()) {
      const auto found = run.call("FindByInventoryPath", FindByInventoryPathRequest(searchIndex, target.inventoryPath));
      if (!found) return;
      if (found->value.empty()) {
        run.listing.errors.push_back("the inventory path /" + text::EscapeControls(target.inventoryPath) +
                                     " names nothing on " + text::EscapeControls(target.host) +
                                     " (name a datacenter, folder, cluster, host or resource pool, such as /DC0 or "
                                     "/DC0/host/CLUSTER)");
        return;
      }
      if (!isContainer(found->valueType)) {
        run.listing.errors.push_back("the inventory path /" + text::EscapeControls(target.inventoryPath) + " names a " +
                                     text::EscapeControls(found->valueType) +
                                     ", which holds no machines (name a datacenter, folder, cluster, host or "
                                     "resource pool)");
        return;
      }
      container = {found->valueType, found->value};
    }
    const auto created = run.call("CreateContainerView", CreateContainerViewRequest(viewManager, container));
    if (!created) return;
    view = {created->valueType.empty() ? "ContainerView" : created->valueType, created->value};
    if (view.empty()) {
      run.listing.errors.push_back("CreateContainerView gave no view");
      return;
    }

    auto onObject = [&](ObjectContent&& object) {
      if (auto row = RowFromObject(object)) run.listing.machines.push_back(std::move(*row));
    };
    auto page =
        run.call("RetrievePropertiesEx", RetrievePropertiesExRequest(propertyCollector, view, kPageSize), onObject);
    while (page) {
      const std::string token = page->FieldValue("token");
      if (token.empty()) break;
      page = run.call("ContinueRetrievePropertiesEx", ContinueRetrievePropertiesExRequest(propertyCollector, token),
                      onObject);
    }
    // A listing cut short shows none of its rows: a part of an inventory
    // would pass for the whole.
    if (!page) run.listing.machines.clear();
  }();

  // A connection that was lost takes no more requests; the server ends
  // the session when it times out.
  bool loggedOut = false;
  if (!run.lost) {
    if (!view.empty()) run.call("DestroyView", DestroyViewRequest(view));
    loggedOut = run.call("Logout", LogoutRequest(sessionManager)).has_value();
  }
  // Asked to end: the view goes with the session, and the session is
  // logged out in the time orvo gives, or left to the server's timeout.
  if (EndingSignal() != 0 && !loggedOut) {
    run.connection.CallWithin("Logout", LogoutRequest(sessionManager), kLogoutWhenEnding);
  }
  return finish();
}

}  // namespace orvo::vsphere
