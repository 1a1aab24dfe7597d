// Loaded (with the page driver) into the product by the memory figures only: hands the product's
// web context the folder of the figures' web process extension, which lets the figures' page
// scripts collect the script heap on demand. The product itself has no such switch.
#include <dlfcn.h>
#include <webkit2/webkit2.h>

#include <cstdlib>

extern "C" __attribute__((visibility("default"))) WebKitWebContext* webkit_web_context_new_with_website_data_manager(
    WebKitWebsiteDataManager* manager) {
  using Make = WebKitWebContext* (*)(WebKitWebsiteDataManager*);
  static const auto make = reinterpret_cast<Make>(dlsym(RTLD_NEXT, "webkit_web_context_new_with_website_data_manager"));
  WebKitWebContext* context = make(manager);
  if (const char* folder = std::getenv("QS_BENCH_WEB_EXTENSIONS"); folder && *folder)
    webkit_web_context_set_web_extensions_directory(context, folder);
  return context;
}
