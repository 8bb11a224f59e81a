#include "shell/report_pdf_test_run.hpp"

#include <cstdlib>
#include <iostream>
#include <string>

#include "shell/gtk_page_printer.hpp"

namespace varnio::shell {

namespace {

struct TestRun {
  GtkWindow* window;
  std::string path;
  Paper paper;
  int* exit_status;
  bool with_diary = false;
  bool started = false;
};

// Opens the Reports view as a click would and resolves once the view says
// it shows the summary ("ready"), or rejects with its message ("failed").
constexpr const char* OPEN_REPORTS = R"js(
const reports = document.getElementById('reports');
const button = document.getElementById('view-tab-reports');
if (!reports || !button) throw new Error('The page has no Reports view.');
await new Promise((resolve, reject) => {
  const observer = new MutationObserver(() => check());
  function check() {
    if (reports.dataset.state === 'ready') { observer.disconnect(); resolve(); }
    if (reports.dataset.state === 'failed') {
      observer.disconnect();
      reject(new Error(document.getElementById('rep-error').textContent));
    }
  }
  observer.observe(reports, {attributes: true, attributeFilter: ['data-state']});
  button.click();
  check();
});
)js";

// Ticks "Tax year and diary in the PDF" as a click would and resolves once
// the diary is laid out, or rejects with the view's message.
constexpr const char* WITH_DIARY = R"js(
const box = document.getElementById('tax-in-pdf');
const diary = document.getElementById('rep-diary');
if (!box || !diary) throw new Error('The page has no diary to print.');
await new Promise((resolve, reject) => {
  const observer = new MutationObserver(() => check());
  function check() {
    if (diary.dataset.state === 'ready') { observer.disconnect(); resolve(); }
    if (diary.dataset.state === 'failed') {
      observer.disconnect();
      reject(new Error(document.getElementById('tax-error').textContent));
    }
  }
  observer.observe(diary, {attributes: true, attributeFilter: ['data-state']});
  if (!box.checked) box.click();
  check();
});
)js";

void finish(TestRun* run, const std::string& error) {
  if (error.empty()) {
    std::cerr << "varnio: report PDF written to " << run->path << "\n";
  } else {
    std::cerr << "varnio: " << error << "\n";
    *run->exit_status = 1;
  }
  GtkWindow* window = run->window;
  delete run;
  gtk_widget_destroy(GTK_WIDGET(window));  // quits the main loop
}

// Whether a step's script ran; otherwise the run is finished with why not.
bool step_done(TestRun* run, WebKitWebView* view, GAsyncResult* result, const char* step) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(view, result, &error);
  if (!value) {
    std::string message = std::string(step) + ": " + (error ? error->message : "unknown error");
    g_clear_error(&error);
    finish(run, message);
    return false;
  }
  g_object_unref(value);
  return true;
}

void print(TestRun* run, WebKitWebView* view) {
  GtkPagePrinter::start(view, run->path, run->paper, [run](const std::string& failure) { finish(run, failure); });
}

void on_diary_ready(GObject* source, GAsyncResult* result, gpointer data) {
  auto* run = static_cast<TestRun*>(data);
  WebKitWebView* view = WEBKIT_WEB_VIEW(source);
  if (step_done(run, view, result, "the diary was not laid out")) print(run, view);
}

void on_reports_open(GObject* source, GAsyncResult* result, gpointer data) {
  auto* run = static_cast<TestRun*>(data);
  WebKitWebView* view = WEBKIT_WEB_VIEW(source);
  if (!step_done(run, view, result, "the Reports view did not open")) return;
  if (!run->with_diary) {
    print(run, view);
    return;
  }
  webkit_web_view_call_async_javascript_function(view, WITH_DIARY, -1, nullptr, nullptr, nullptr, nullptr,
                                                 on_diary_ready, run);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* run = static_cast<TestRun*>(data);
  if (event != WEBKIT_LOAD_FINISHED || run->started) return;
  run->started = true;
  webkit_web_view_call_async_javascript_function(view, OPEN_REPORTS, -1, nullptr, nullptr, nullptr, nullptr,
                                                 on_reports_open, run);
}

}  // namespace

bool arrange_report_pdf_test_run(GtkWindow* window, WebKitWebView* view, int* exit_status) {
  const char* path = std::getenv(REPORT_PDF_TEST_VARIABLE);
  if (!path || !*path) return false;
  const char* paper = std::getenv(REPORT_PAPER_TEST_VARIABLE);
  Paper chosen = paper && std::string(paper) == "Letter" ? Paper::Letter : Paper::A4;
  const char* diary = std::getenv(REPORT_DIARY_TEST_VARIABLE);
  auto* run = new TestRun{window, path, chosen, exit_status, diary && std::string(diary) == "1"};
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), run);
  return true;
}

}  // namespace varnio::shell
