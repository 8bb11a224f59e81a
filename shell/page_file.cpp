#include "shell/page_file.hpp"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

std::string page_policy(const std::string& page) {
  // The build writes the tag in exactly this spelling, its content free of '"'.
  const std::string open = "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  size_t start = page.find(open);
  if (start == std::string::npos) return NO_PAGE_POLICY;
  start += open.size();
  size_t end = page.find('"', start);
  if (end == std::string::npos) return NO_PAGE_POLICY;
  return page.substr(start, end - start);
}

PageCopy::PageCopy(const fs::path& page) {
  std::string text = read_whole(page);
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
    throw std::runtime_error(page.string() + " is not valid UTF-8 text.");
  policy_ = page_policy(text);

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

  // Written through the descriptor of the file just created (mode 0600,
  // whatever the umask): writing by name would make a new file whose mode
  // follows the umask, and another local user who could rewrite the copy
  // before the window loads it would get the whole bridge. The copy must be
  // complete before the window points at it.
  std::string failure;
  if (::fchmod(fd, 0600) != 0) failure = g_strerror(errno);
  for (size_t written = 0; failure.empty() && written < text.size();) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failure = g_strerror(errno);
    else written += static_cast<size_t>(n);
  }
  if (!g_close(fd, &error) && failure.empty()) {
    failure = error ? error->message : "cannot close the file";
    g_clear_error(&error);
  }
  if (!failure.empty()) {
    std::error_code ignored;
    fs::remove(path_, ignored);
    throw std::runtime_error("Cannot write the page copy: " + failure);
  }
}

PageCopy::~PageCopy() {
  std::error_code ignored;
  fs::remove(path_, ignored);
}

}  // namespace varnio::shell
