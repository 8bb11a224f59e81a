#include "shell/gtk_file_dialogs.hpp"

#include <future>
#include <memory>
#include <stdexcept>

#include "shell/file_filters.hpp"
#include "shell/main_thread.hpp"

namespace varnio::shell {

namespace {

// What one shown dialog needs until the user answers.
struct PendingDialog {
  GtkFileChooserNative* chooser = nullptr;
  std::promise<Json> answer;
};

void add_filters(GtkFileChooser* chooser, const std::vector<std::string>& filters) {
  for (const std::string& text : filters) {
    FileFilter parsed = parse_file_filter(text);
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, parsed.name.c_str());
    for (const std::string& pattern : parsed.patterns) gtk_file_filter_add_pattern(filter, pattern.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
  Json answer = nullptr;  // dismissed
  if (response == GTK_RESPONSE_ACCEPT) {
    gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (file) answer = std::string(file);
    g_free(file);
  }
  pending->answer.set_value(std::move(answer));
  g_object_unref(pending->chooser);
}

}  // namespace

Json GtkFileDialogs::open_file(const std::vector<std::string>& filters) {
  return run(GTK_FILE_CHOOSER_ACTION_OPEN, "", filters);
}

Json GtkFileDialogs::save_file(const std::string& file_name, const std::vector<std::string>& filters) {
  return run(GTK_FILE_CHOOSER_ACTION_SAVE, file_name, filters);
}

Json GtkFileDialogs::run(GtkFileChooserAction action, const std::string& file_name,
                         const std::vector<std::string>& filters) {
  auto* pending = new PendingDialog;
  std::future<Json> answer = pending->answer.get_future();

  post_to_main([this, pending, action, file_name, filters] {
    GtkWindow* window = window_.load();
    if (!window) {
      pending->answer.set_exception(std::make_exception_ptr(std::runtime_error("There is no active window.")));
      delete pending;
      return;
    }
    bool save = action == GTK_FILE_CHOOSER_ACTION_SAVE;
    pending->chooser = gtk_file_chooser_native_new(save ? "Save File" : "Open File", window, action,
                                                   save ? "_Save" : "_Open", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(pending->chooser);
    gtk_file_chooser_set_select_multiple(chooser, FALSE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (save) {
      // Replacing a file is confirmed here, in the dialog; export itself never asks.
      gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
      gtk_file_chooser_set_current_name(chooser, file_name.c_str());
    }
    add_filters(chooser, filters);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(pending->chooser), TRUE);
    g_signal_connect(pending->chooser, "response", G_CALLBACK(on_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(pending->chooser));
  });

  // The worker waits here; the main thread stays free to run the dialog.
  return answer.get();
}

}  // namespace varnio::shell
