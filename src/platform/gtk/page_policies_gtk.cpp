// The engine's per-page policies for the window's own pages (the start page's origin).
//
// WebKit's default autoplay policy lets a page play sound only after a user gesture, and an
// audio context started without one stays suspended. The app's page starts most of its sounds
// from timers (the danger sounds as the danger rises, the word bomb's boom at an idle grace
// hit), so its own origin may play at once. Every other page keeps the engine's default.
#include "platform/gtk/backend_gtk.h"
#include "platform/gtk/uri_origin.h"

namespace qs::platform::gtk {
namespace {

struct OwnPages {
  Origin origin;
  gobject_ptr<WebKitWebsitePolicies> policies;
};

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* own = static_cast<OwnPages*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const auto target = origin_of(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  if (!target || *target != own->origin) return FALSE;  // not ours to decide: the default applies
  webkit_policy_decision_use_with_policies(decision, own->policies.get());
  return TRUE;
}

}  // namespace

void apply_own_page_policies(WebKitWebView* view, const std::string& start_url) {
  auto origin = origin_of(start_url.c_str());
  if (!origin) return;
  auto* own = new OwnPages{std::move(*origin), adopt_ref(webkit_website_policies_new_with_policies(
                                                   "autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr))};
  g_signal_connect_data(view, "decide-policy", G_CALLBACK(on_decide_policy), own,
                        [](gpointer data, GClosure*) { delete static_cast<OwnPages*>(data); }, GConnectFlags{});
}

}  // namespace qs::platform::gtk
