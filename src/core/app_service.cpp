/*
 * Answers the "app" service's commands from the identity it was built with and from the
 * framework's constants; it returns false for any command it does not know and answers nothing in
 * that case.
 */
#include "core/app_service.h"

#include "core/application.h"

namespace qs::core {

bool AppService::handle(platform::MainThread, const std::string& command, Request& request) {
  if (command == "version") {
    request.responder->resolve(identity_.version);
  } else if (command == "name") {
    request.responder->resolve(identity_.product_name);
  } else if (command == "identifier") {
    request.responder->resolve(identity_.identifier);
  } else if (command == std::string(kFrameworkName) + "_version") {
    request.responder->resolve(std::string(kFrameworkVersion));
  } else if (command == "bundle_type") {
    request.responder->resolve(nullptr);  // not installed from a bundle
  } else {
    return false;
  }
  return true;
}

}  // namespace qs::core
