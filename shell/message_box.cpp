#include "shell/message_box.hpp"

#include <gtk/gtk.h>

namespace varnio::shell {

void show_error_box(const std::string& title, const std::string& text) {
  GtkWidget* box =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), title.c_str());
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  // Let the box actually leave the screen before the program goes on.
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace varnio::shell
