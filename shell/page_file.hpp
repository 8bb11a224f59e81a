#pragma once
// The UI page: where the program looks for it, and the temporary copy that
// the window actually shows.
#include <filesystem>
#include <string>

namespace varnio::shell {

inline constexpr const char* PAGE_FILE_NAME = "varnio_ui.html";

// The page's place: the resource folder, which for this program is the
// folder of the executable, in the build tree and in the installed tree alike.
std::filesystem::path page_path(const std::filesystem::path& program_folder);

// "file://" + the absolute path, backslashes turned into slashes and each
// character that a URL path cannot hold percent-encoded, so that a folder
// named "a#b" still loads the right file.
std::string file_url(const std::filesystem::path& path);

// The policy the page gives itself: the content of its
// <meta http-equiv="Content-Security-Policy" content="..."> tag as the build
// writes it (ui/policy.txt with the page's script hash filled in), so that the
// window applies the very same text. A page without one gets NO_PAGE_POLICY.
std::string page_policy(const std::string& page);

// For a page that names no policy: nothing loads and nothing runs.
inline constexpr const char* NO_PAGE_POLICY = "default-src 'none'";

// A copy of the page in the system's temporary folder (TMPDIR honoured), its
// name ending in ".html". The copy is deleted when this object goes, on every
// path out of start-up, ignoring a failure to delete.
class PageCopy {
 public:
  // Reads the page whole, checks that it is UTF-8 and writes the copy.
  // Throws with a message naming the file when any of that fails.
  explicit PageCopy(const std::filesystem::path& page);
  ~PageCopy();
  PageCopy(const PageCopy&) = delete;
  PageCopy& operator=(const PageCopy&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The copy's own Content-Security-Policy (see page_policy).
  const std::string& policy() const { return policy_; }

 private:
  std::filesystem::path path_;
  std::string policy_;
};

}  // namespace varnio::shell
