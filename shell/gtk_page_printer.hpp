#pragma once
// Prints what the window's web view shows to a PDF file with WebKitGTK's
// print operation, straight to the file (GTK's "Print to File" printer with
// an output URI), without a print dialog. The page's print stylesheet decides
// the layout; the paper and 12 mm margins are set here.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <functional>
#include <string>

#include "api/page_printer.hpp"

namespace varnio::shell {

class GtkPagePrinter : public PagePrinter {
 public:
  // The view to print; until it is set (and after it is cleared) printing fails.
  void set_view(WebKitWebView* view) { view_.store(view); }

  // From a bridge worker: carried to the main thread; waits until written.
  void print_to_pdf(const std::string& path, Paper paper) override;

  // On the main thread: starts printing `view` and calls `done` there with
  // "" once the file is written, or with the reason it is not.
  static void start(WebKitWebView* view, const std::string& path, Paper paper,
                    std::function<void(const std::string& error)> done);

 private:
  std::atomic<WebKitWebView*> view_{nullptr};
};

}  // namespace varnio::shell
