#pragma once
// A test of the page as the real window lays it out, without a person
// looking: with VARNIO_TEST_PAGE_PROBE=<script file> and
// VARNIO_TEST_PAGE_PROBE_OUT=<file> in the environment, the window, once its
// page has loaded, runs the script (the body of an async function, in the
// page) and writes what it returns, as text, to the out file, then closes;
// with VARNIO_TEST_PAGE_PROBE_PICTURE=<file.png> too, it first saves a
// picture of what the view then shows.
// The layout tests under tests/shell use it to read what WebKitGTK, not
// Chromium, cuts or crowds; nothing else reads these variables.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace varnio::shell {

inline constexpr const char* PAGE_PROBE_TEST_VARIABLE = "VARNIO_TEST_PAGE_PROBE";
inline constexpr const char* PAGE_PROBE_OUT_TEST_VARIABLE = "VARNIO_TEST_PAGE_PROBE_OUT";
inline constexpr const char* PAGE_PROBE_PICTURE_TEST_VARIABLE = "VARNIO_TEST_PAGE_PROBE_PICTURE";

// Arranges the run when both variables are set; `exit_status` becomes 1 when
// the script could not be read or failed (the reason goes to stderr).
// Returns whether they are set.
bool arrange_page_probe_test_run(GtkWindow* window, WebKitWebView* view, int* exit_status);

}  // namespace varnio::shell
