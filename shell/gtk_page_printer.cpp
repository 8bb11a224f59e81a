/*
 * Prints a web view to a PDF on the GTK main thread while the calling worker waits. The worker
 * posts the job and blocks on a future; the print operation's signals later run a callback that
 * settles it, either with success or with an error to rethrow.
 */
#include "shell/gtk_page_printer.hpp"

#include <future>
#include <memory>
#include <stdexcept>

#include "shell/main_thread.hpp"

namespace varnio::shell {

namespace {

constexpr double MARGIN_MM = 12;
// GTK's file print backend: it writes the document to the output URI.
constexpr const char* FILE_PRINTER = "Print to File";

// Lives on the heap from start until "finished", since printing outlasts the call that begins it.
// An empty error means success.
struct PrintJob {
  std::function<void(const std::string&)> done;
  std::string error;
};

// The caller owns the returned setup and must unref it. The setup keeps its own copy of the paper
// size, so the local one is freed here.
GtkPageSetup* page_setup_for(Paper paper) {
  GtkPaperSize* size = gtk_paper_size_new(paper == Paper::Letter ? GTK_PAPER_NAME_LETTER : GTK_PAPER_NAME_A4);
  GtkPageSetup* setup = gtk_page_setup_new();
  gtk_page_setup_set_paper_size(setup, size);
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_top_margin(setup, MARGIN_MM, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup, MARGIN_MM, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(setup, MARGIN_MM, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup, MARGIN_MM, GTK_UNIT_MM);
  gtk_paper_size_free(size);
  return setup;
}

}  // namespace

void GtkPagePrinter::start(WebKitWebView* view, const std::string& path, Paper paper,
                           std::function<void(const std::string& error)> done) {
  // Conversion fails for a path that is not absolute, for example; done is then called at once and
  // no print begins.
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) {
    done("The PDF file's name cannot be used: " + path);
    return;
  }
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, FILE_PRINTER);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  GtkPageSetup* setup = page_setup_for(paper);
  gtk_print_settings_set_paper_size(settings, gtk_page_setup_get_paper_size(setup));

  WebKitPrintOperation* operation = webkit_print_operation_new(view);
  webkit_print_operation_set_print_settings(operation, settings);
  webkit_print_operation_set_page_setup(operation, setup);
  // The operation holds its own references to both objects, so these can be dropped.
  g_object_unref(settings);
  g_object_unref(setup);

  auto* job = new PrintJob{std::move(done), {}};
  g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer data) {
                     static_cast<PrintJob*>(data)->error =
                         std::string("The PDF could not be written: ") + (error ? error->message : "unknown error");
                   }),
                   job);
  // "finished" follows "failed" too: the one place the job ends.
  g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation* op, gpointer data) {
                     // Takes the job back so that it is freed on return; the unref below gives up
                     // the reference held since the operation was created.
                     std::unique_ptr<PrintJob> job(static_cast<PrintJob*>(data));
                     job->done(job->error);
                     g_object_unref(op);
                   }),
                   job);
  webkit_print_operation_print(operation);
}

// Must not be called on the main thread: waiting there would block the loop that has to run the
// posted work.
void GtkPagePrinter::print_to_pdf(const std::string& path, Paper paper) {
  // Shared because std::function needs copyable captures and a promise can only be moved.
  auto written = std::make_shared<std::promise<void>>();
  std::future<void> outcome = written->get_future();
  post_to_main([this, written, path, paper] {
    // Read when the work runs, not when it was posted, so a view cleared in between is reported as
    // an error.
    WebKitWebView* view = view_.load();
    if (!view) {
      written->set_exception(std::make_exception_ptr(std::runtime_error("There is no window to print.")));
      return;
    }
    start(view, path, paper, [written](const std::string& error) {
      if (error.empty()) written->set_value();
      else written->set_exception(std::make_exception_ptr(std::runtime_error(error)));
    });
  });
  outcome.get();  // the worker waits; the main thread runs the print
}

}  // namespace varnio::shell
