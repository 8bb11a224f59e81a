#include "shell/page_probe_test_run.hpp"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace varnio::shell {

namespace {

struct ProbeRun {
  GtkWindow* window;
  std::string script;
  std::string out;
  std::string picture;  // a PNG of the view once the probe has answered, if named
  int* exit_status;
  bool started = false;
};

void finish(ProbeRun* run, const std::string& error) {
  if (!error.empty()) {
    std::cerr << "varnio: " << error << "\n";
    *run->exit_status = 1;
  }
  GtkWindow* window = run->window;
  delete run;
  gtk_widget_destroy(GTK_WIDGET(window));  // quits the main loop
}

void on_snapshot(GObject* source, GAsyncResult* result, gpointer data) {
  auto* run = static_cast<ProbeRun*>(data);
  GError* error = nullptr;
  cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
  std::string failure;
  if (!surface) failure = std::string("the window's picture failed: ") + (error ? error->message : "unknown error");
  else if (cairo_surface_write_to_png(surface, run->picture.c_str()) != CAIRO_STATUS_SUCCESS)
    failure = "the window's picture could not be written to " + run->picture;
  if (surface) cairo_surface_destroy(surface);
  g_clear_error(&error);
  finish(run, failure);
}

void on_probe_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto* run = static_cast<ProbeRun*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (!value) {
    std::string message = std::string("the page probe failed: ") + (error ? error->message : "unknown error");
    g_clear_error(&error);
    finish(run, message);
    return;
  }
  gchar* text = jsc_value_to_string(value);
  std::ofstream out(run->out, std::ios::binary | std::ios::trunc);
  out << (text ? text : "");
  g_free(text);
  g_object_unref(value);
  if (!out) return finish(run, "the page probe's answer could not be written to " + run->out);
  if (run->picture.empty()) return finish(run, "");
  webkit_web_view_get_snapshot(WEBKIT_WEB_VIEW(source), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                               on_snapshot, run);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* run = static_cast<ProbeRun*>(data);
  if (event != WEBKIT_LOAD_FINISHED || run->started) return;
  run->started = true;
  webkit_web_view_call_async_javascript_function(view, run->script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                 on_probe_done, run);
}

}  // namespace

bool arrange_page_probe_test_run(GtkWindow* window, WebKitWebView* view, int* exit_status) {
  const char* script_path = std::getenv(PAGE_PROBE_TEST_VARIABLE);
  const char* out_path = std::getenv(PAGE_PROBE_OUT_TEST_VARIABLE);
  if (!script_path || !*script_path || !out_path || !*out_path) return false;
  std::ifstream in(script_path, std::ios::binary);
  std::ostringstream script;
  script << in.rdbuf();
  if (!in || script.str().empty()) {
    std::cerr << "varnio: the page probe " << script_path << " cannot be read\n";
    *exit_status = 1;
    return false;
  }
  const char* picture = std::getenv(PAGE_PROBE_PICTURE_TEST_VARIABLE);
  auto* run = new ProbeRun{window, script.str(), out_path, picture ? picture : "", exit_status};
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), run);
  return true;
}

}  // namespace varnio::shell
