// varnio: the desktop program. Start-up runs in a fixed order: the data
// locations, the sign-in session and the sync engine, the schema and the
// Api (all through make_app), then the page check, the page copy, the
// window, the "boot" sync nudge and the event loop. The page copy is
// removed on every way out.
#ifdef _WIN32
#include <windows.h>
#endif

#include <gtk/gtk.h>
#include <glib-unix.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/app.hpp"
#include "shell/command_options.hpp"
#include "shell/gtk_file_dialogs.hpp"
#include "shell/gtk_page_printer.hpp"
#include "shell/main_window.hpp"
#include "shell/message_box.hpp"
#include "shell/page_file.hpp"
#include "shell/page_probe_test_run.hpp"
#include "shell/report_pdf_test_run.hpp"

namespace {

// On Windows a console window may come up with the program; hide it. Without
// a console the handle is null and the call changes nothing.
void hide_console_window() {
#ifdef _WIN32
  ShowWindow(GetConsoleWindow(), 0);
#endif
}

// Shown in a message box when there is a display, always on stderr too.
void report_failure(bool have_display, const std::string& text) {
  std::cerr << text << "\n";
  if (have_display) varnio::shell::show_error_box("Error", text);
}

// SIGINT/SIGTERM/SIGHUP close the window like the user would, so that the
// page copy is still removed.
void quit_on_signals() {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
    g_unix_signal_add(
        signal_number,
        [](gpointer) -> gboolean {
          gtk_main_quit();
          return G_SOURCE_CONTINUE;
        },
        nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  namespace shell = varnio::shell;
  // --help and --version answer before GTK starts: no display needed.
  if (auto status = shell::answer_command_line(argc, argv, std::cout, std::cerr)) return *status;
  varnio::init_process();  // before GTK and WebKit start their threads
  hide_console_window();
  bool have_display = gtk_init_check(&argc, &argv);

  // The dialogs exist before the Api that uses them; they get their window
  // once it exists.
  static shell::GtkFileDialogs dialogs;
  static shell::GtkPagePrinter printer;
  std::shared_ptr<varnio::App> app;
  try {
    app = varnio::make_app(&dialogs, &printer);
  } catch (const std::exception& e) {
    report_failure(have_display, e.what());
    return 1;
  }
  if (!have_display) {
    std::cerr << "varnio: cannot open the display\n";
    return 1;
  }

  std::filesystem::path page = shell::page_path(app->paths.program_folder);
  if (!std::filesystem::exists(page)) {
    report_failure(true, std::string("varnio_ui.html not found at: ") + page.string());
    return 1;
  }

  std::optional<shell::PageCopy> copy;
  int exit_status = 0;  // a test run of the report PDF may set 1
  try {
    copy.emplace(page);
    GtkWindow* window = shell::create_main_window(copy->path(), copy->policy(), app);
    dialogs.set_window(window);
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                       static_cast<shell::GtkFileDialogs*>(data)->set_window(nullptr);
                     }),
                     &dialogs);
    auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window)));
    printer.set_view(view);
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                       static_cast<shell::GtkPagePrinter*>(data)->set_view(nullptr);
                     }),
                     &printer);
    shell::arrange_report_pdf_test_run(window, view, &exit_status);
    shell::arrange_page_probe_test_run(window, view, &exit_status);
    gtk_widget_show(GTK_WIDGET(window));

    app->api->context().nudge_sync("boot");
    quit_on_signals();
    gtk_main();
  } catch (const std::exception& e) {
    copy.reset();  // the copy goes before the failure ends the program
    report_failure(true, e.what());
    return varnio::end_program(*app, 1);
  }
  copy.reset();
  return varnio::end_program(*app, exit_status);
}
