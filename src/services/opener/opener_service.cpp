/*
 * Answers the "open_url" command. The `url` argument must be a JSON string, pass
 * check_link_address and then the URL scope before the backend opens it. The first failure rejects
 * the request, and success resolves it with null.
 */
#include "services/opener/opener_service.h"

#include "services/opener/link_address.h"

namespace qs::services::opener {

extern const std::string_view opener_js;

std::optional<std::string_view> OpenerService::page_script() const { return opener_js; }

bool OpenerService::handle(platform::MainThread main, const std::string& command, core::Request& request) {
  // false leaves the command to another service; every later branch answers the request and
  // returns true.
  if (command != "open_url") return false;
  const auto* args = std::get_if<nlohmann::json>(&request.payload);
  const nlohmann::json* url = nullptr;
  if (args && args->is_object())
    if (const auto it = args->find("url"); it != args->end()) url = &*it;
  if (!url || !url->is_string()) {
    request.responder->reject({"invalid args `url` for command `open_url`: expected a string"});
    return true;
  }
  const std::string& address = url->get_ref<const std::string&>();
  if (auto refusal = check_link_address(address)) {
    request.responder->reject(*refusal);
    return true;
  }
  // The scope sees only addresses that already passed the shape check.
  if (!context_->url_scope.admits(address, request.admission.get())) {
    request.responder->reject({"Not allowed to open url " + address});
    return true;
  }
  if (auto error = context_->backend.open_uri(main, address)) {
    request.responder->reject({"failed to open url " + address + ": " + error->text});
    return true;
  }
  request.responder->resolve(nullptr);
  return true;
}

}  // namespace qs::services::opener
