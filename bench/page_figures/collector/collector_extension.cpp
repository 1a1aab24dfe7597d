// The figures' web process extension: gives every page document two functions of the engine's
// own, so that memory read by the figures is what the page still holds rather than what the
// collector has not yet reached. `__collectGarbage()` runs a synchronous full collection of the
// page's script heap; `__scriptHeap()` answers the script heap's size and its live objects by
// kind, as JSON. Loaded only by the memory figures (collector_preload.cpp).
#include <JavaScriptCore/JavaScript.h>
#include <webkit2/webkit-web-extension.h>

#include <string>

// Exported by JavaScriptCore for its own tests and tools, though not in its public headers.
void jscContextGarbageCollect(JSCContext* context, bool sanitize_stack);
JSGlobalContextRef jscContextGetJSContext(JSCContext* context);
extern "C" JSObjectRef JSGetMemoryUsageStatistics(JSContextRef context);

namespace {

// Both act on the context of the script that calls them, which is the page's.
void collect() { jscContextGarbageCollect(jsc_context_get_current(), true); }

char* script_heap() {
  JSGlobalContextRef context = jscContextGetJSContext(jsc_context_get_current());
  JSStringRef json = JSValueCreateJSONString(context, JSGetMemoryUsageStatistics(context), 0, nullptr);
  if (!json) return g_strdup("null");
  std::string text(JSStringGetMaximumUTF8CStringSize(json), '\0');
  text.resize(JSStringGetUTF8CString(json, text.data(), text.size()) - 1);
  JSStringRelease(json);
  return g_strdup(text.c_str());
}

void define(JSCContext* context, const char* name, GCallback callback, GType result) {
  JSCValue* function = jsc_value_new_function(context, name, callback, nullptr, nullptr, result, 0);
  jsc_context_set_value(context, name, function);
  g_object_unref(function);
}

void window_object_cleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame, gpointer) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  define(context, "__collectGarbage", G_CALLBACK(collect), G_TYPE_NONE);
  define(context, "__scriptHeap", G_CALLBACK(script_heap), G_TYPE_STRING);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(window_object_cleared),
                   nullptr);
}
