#include "shell/page_file.hpp"

#include <glib.h>
#include <glib/gstdio.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace varnio::shell {

fs::path page_path(const fs::path& program_folder) { return program_folder / PAGE_FILE_NAME; }

std::string file_url(const fs::path& path) {
  std::string text = fs::absolute(path).string();
  for (char& c : text)
    if (c == '\\') c = '/';
  // Unreserved characters and the path separator stay; everything else is
  // encoded, including '%', '#' and '?' which would end or change the path.
  static const char* const HEX = "0123456789ABCDEF";
  std::string url = "file://";
  if (text.empty() || text.front() != '/') url += '/';  // "C:/..." gets "file:///C:/..."
  for (unsigned char c : text) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                c == '-' || c == '_' || c == '.' || c == '~' || c == ':';
    if (keep) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += HEX[c >> 4];
      url += HEX[c & 0xF];
    }
  }
  return url;
}

namespace {

std::string read_whole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw std::runtime_error("Cannot read " + file.string());
  return text.str();
}

}  // namespace

PageCopy::PageCopy(const fs::path& page) {
  std::string text = read_whole(page);
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
    throw std::runtime_error(page.string() + " is not valid UTF-8 text.");

  GError* error = nullptr;
  gchar* name = nullptr;
  int fd = g_file_open_tmp("varnio_ui-XXXXXX.html", &name, &error);
  if (fd < 0) {
    std::string message = error ? error->message : "cannot create a temporary file";
    g_clear_error(&error);
    throw std::runtime_error("Cannot write the page copy: " + message);
  }
  path_ = name;
  g_free(name);
  g_close(fd, nullptr);

  // The copy must be complete before the window points at it.
  if (!g_file_set_contents(path_.c_str(), text.data(), static_cast<gssize>(text.size()), &error)) {
    std::string message = error->message;
    g_clear_error(&error);
    std::error_code ignored;
    fs::remove(path_, ignored);
    throw std::runtime_error("Cannot write the page copy: " + message);
  }
}

PageCopy::~PageCopy() {
  std::error_code ignored;
  fs::remove(path_, ignored);
}

}  // namespace varnio::shell
