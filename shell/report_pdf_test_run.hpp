#pragma once
// A test of the PDF the window makes, without a person at the Save dialog:
// with VARNIO_TEST_REPORT_PDF=<file> in the environment (and optionally
// VARNIO_TEST_REPORT_PAPER=Letter), the window, once its page has loaded,
// opens the Reports view, waits until it shows the summary, prints it to
// <file> and closes. With VARNIO_TEST_REPORT_DIARY=1 it first ticks "Tax
// year and diary in the PDF" and waits until the diary is laid out. Nothing else reads these variables; the program's
// normal way to a PDF is the Reports view's "Save as PDF".
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace varnio::shell {

inline constexpr const char* REPORT_PDF_TEST_VARIABLE = "VARNIO_TEST_REPORT_PDF";
inline constexpr const char* REPORT_PAPER_TEST_VARIABLE = "VARNIO_TEST_REPORT_PAPER";
inline constexpr const char* REPORT_DIARY_TEST_VARIABLE = "VARNIO_TEST_REPORT_DIARY";

// Arranges the run when the variable is set; `exit_status` becomes 1 when the
// PDF could not be made (the reason goes to stderr). Returns whether it is set.
bool arrange_report_pdf_test_run(GtkWindow* window, WebKitWebView* view, int* exit_status);

}  // namespace varnio::shell
