/* bare_webview PAGE MARKER: the baseline of bench/startup_bench.sh. A plain
 * WebKitGTK window of the same size that loads PAGE with no program behind
 * it: window.varnio is a stub whose every function posts one message and
 * returns a Promise that never settles. On the first message the window
 * creates the file MARKER (the moment the benchmark reads with strace, like
 * the real program's first database open) and then closes. */
#include <fcntl.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

static const char* marker;

static const char* STUB =
    "(function () {"
    "  var h = window.webkit.messageHandlers.bench;"
    "  window.varnio = new Proxy({}, { get: function (_, name) {"
    "    return function () { h.postMessage(String(name)); return new Promise(function () {}); };"
    "  } });"
    "})();";

static void on_message(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer data) {
  (void)manager, (void)result, (void)data;
  static int seen = 0;
  if (seen++) return;
  int fd = open(marker, O_CREAT | O_WRONLY, 0600);
  if (fd >= 0) close(fd);
  gtk_main_quit();
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 3) return 2;
  marker = argv[2];
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* script = webkit_user_script_new(STUB, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
  webkit_user_content_manager_add_script(content, script);
  g_signal_connect(content, "script-message-received::bench", G_CALLBACK(on_message), NULL);
  webkit_user_content_manager_register_script_message_handler(content, "bench");

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  gchar* uri = g_filename_to_uri(argv[1], NULL, NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
  g_free(uri);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
