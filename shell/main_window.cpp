#include "shell/main_window.hpp"

#include <webkit2/webkit2.h>

#include <string>

#include "shell/message_box.hpp"
#include "shell/page_file.hpp"
#include "shell/web_bridge.hpp"

#ifndef VARNIO_VERSION
#error "VARNIO_VERSION must be defined by the build"
#endif

namespace varnio::shell {

namespace {

struct WindowState {
  std::string page_url;
  std::filesystem::path page;
  bool reloaded_after_crash = false;
};

// True for the page copy itself (a "#fragment" inside it is fine).
bool is_page(const WindowState& state, const char* uri) {
  if (!uri) return false;
  std::string text = uri;
  text = text.substr(0, text.find('#'));
  if (text == state.page_url) return true;
  // WebKit may hand back the URL in a normalised spelling; compare the file.
  gchar* file = g_filename_from_uri(text.c_str(), nullptr, nullptr);
  bool same = file && std::filesystem::path(file).lexically_normal() == state.page.lexically_normal();
  g_free(file);
  return same;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  const auto* state = static_cast<const WindowState*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (is_page(*state, uri))
        webkit_policy_decision_use(decision);
      else
        webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;  // responses to the page's own load: WebKit's usual handling
  }
}

// WebKit runs the page in a separate process; when that process dies the
// view stays empty. Say what happened and load the page again, once: a page
// that keeps dying would only loop.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* state = static_cast<WindowState*>(data);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;  // the program asked for it
  std::string what = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                         ? "The part of Varnio that shows your sessions ran out of memory and was stopped."
                         : "The part of Varnio that shows your sessions stopped unexpectedly.";
  if (state->reloaded_after_crash) {
    show_error_box("Varnio", what + " It has already been restarted once, so it is left closed. Your sessions are "
                                    "safe in the database; please quit and start Varnio again.");
    return;
  }
  state->reloaded_after_crash = true;
  webkit_web_view_load_uri(view, state->page_url.c_str());
  show_error_box("Varnio", what + " It is being started again; your sessions are safe in the database.");
}

void paint_window_background(GtkWidget* window) {
  GtkCssProvider* css = gtk_css_provider_new();
  std::string rule = std::string("window { background-color: ") + WINDOW_BACKGROUND + "; }";
  gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

}  // namespace

GtkWindow* create_main_window(const std::filesystem::path& page, const std::string& policy, std::shared_ptr<App> app) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Varnio " VARNIO_VERSION);
  gtk_window_set_default_size(GTK_WINDOW(window), WINDOW_WIDTH, WINDOW_HEIGHT);
  GdkGeometry hints{};
  hints.min_width = WINDOW_MIN_WIDTH;
  hints.min_height = WINDOW_MIN_HEIGHT;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  paint_window_background(window);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  // Debugging off: no inspector, no console output.
  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-developer-extras", FALSE, "enable-write-console-messages-to-stdout", FALSE,
      "javascript-can-open-windows-automatically", FALSE, "allow-file-access-from-file-urls", FALSE,
      "allow-universal-access-from-file-urls", FALSE, nullptr);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  install_bridge(content, std::move(app));

  // The page's own policy (ui/policy.txt, with the hash of the page's one
  // script), applied as if the page had sent it: the window loads nothing
  // else, remote or local, whatever a record's text might contain, and runs
  // only that script; markup injected through a rendering bug could never run
  // code. The bridge is a user script, which page policies do not govern.
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, "user-content-manager",
                                            content, "default-content-security-policy", policy.c_str(), nullptr));
  g_object_unref(settings);
  g_object_unref(content);

  GdkRGBA background;
  gdk_rgba_parse(&background, WINDOW_BACKGROUND);
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &background);

  auto* state = new WindowState{file_url(page), page};
  g_signal_connect_data(view, "decide-policy", G_CALLBACK(on_decide_policy), state,
                        [](gpointer data, GClosure*) { delete static_cast<WindowState*>(data); }, GConnectFlags(0));

  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), state);

  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), state->page_url.c_str());
  gtk_widget_show_all(view);
  return GTK_WINDOW(window);
}

}  // namespace varnio::shell
