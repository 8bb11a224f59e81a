#pragma once
// The native Open and Save dialogs behind import_data and export_csv.
// Operations call these from bridge worker threads; each call is carried to
// the GTK main thread, shown there without a nested loop, and the calling
// worker waits until the user has answered.
#include <gtk/gtk.h>

#include <atomic>

#include "api/file_dialogs.hpp"

namespace varnio::shell {

class GtkFileDialogs : public FileDialogs {
 public:
  // The window the dialogs belong to; until it is set (and after it is
  // cleared) there is no active window and the dialogs fail.
  void set_window(GtkWindow* window) { window_.store(window); }

  Json open_file(const std::vector<std::string>& filters) override;
  Json save_file(const std::string& file_name, const std::vector<std::string>& filters) override;

 private:
  Json run(GtkFileChooserAction action, const std::string& file_name, const std::vector<std::string>& filters);

  std::atomic<GtkWindow*> window_{nullptr};
};

}  // namespace varnio::shell
