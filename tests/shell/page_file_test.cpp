/*
 * Checks how the shell finds its UI page, copies it into a temporary file, names that file by URL
 * and picks the policy that goes with it. Several tests write a small page into a TempDir, build a
 * PageCopy from it and look at the copy's path, mode, text or policy while the object is alive,
 * because its destructor removes the file. The last test reads the page the build made, hashes its
 * script and compares the page's policy with one assembled from the policy file.
 */
#include "shell/page_file.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "tests/support/local_device.hpp"

namespace fs = std::filesystem;
using varnio::shell::file_url;
using varnio::shell::PageCopy;

namespace {
// Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
// statement, so the file is complete when this returns.
void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
// A file that can't be opened reads as an empty string, so a caller that needs content must check
// for it, as the built page's test does.
std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

TEST(PageFile, PageLivesNextToTheProgram) {
  EXPECT_EQ(varnio::shell::page_path("/opt/varnio"), fs::path("/opt/varnio/varnio_ui.html"));
}

TEST(PageFile, CopyIsAnHtmlFileInTheTempFolderAndGoesAway) {
  varnio::testing::TempDir dir;
  write(dir / "varnio_ui.html", "<p>caf\xC3\xA9</p>");
  // Lives outside the block, because the path is needed after the copy is destroyed.
  fs::path copy_path;
  {
    PageCopy copy(dir / "varnio_ui.html");
    copy_path = copy.path();
    EXPECT_EQ(copy_path.extension(), ".html");
    EXPECT_EQ(copy_path.parent_path(), fs::temp_directory_path());
    EXPECT_EQ(read(copy_path), "<p>caf\xC3\xA9</p>");
  }
  EXPECT_FALSE(fs::exists(copy_path));
}

TEST(PageFile, CopyIsPrivateWhateverTheUmask) {
  varnio::testing::TempDir dir;
  write(dir / "varnio_ui.html", "<p>page</p>");
  mode_t previous = ::umask(0);  // another local user could rewrite a world-writable copy
  struct stat st {};
  {
    PageCopy copy(dir / "varnio_ui.html");
    ::umask(previous);
    // The umask is already restored here: a failed ASSERT returns from the test at once and would
    // otherwise leave a umask of 0 to the tests that follow.
    ASSERT_EQ(::stat(copy.path().c_str(), &st), 0);
    EXPECT_EQ(read(copy.path()), "<p>page</p>");
  }
  ::umask(previous);
  // The mask drops the file type bits and keeps the permission, setuid, setgid and sticky bits.
  // The mode was read while the copy existed; the file is gone by now.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(PageFile, PageThatIsNotUtf8IsRefused) {
  varnio::testing::TempDir dir;
  // 0xE9 opens a three-byte UTF-8 sequence, but the next byte is a plain '<', so the text is not
  // valid UTF-8.
  write(dir / "varnio_ui.html", "<p>caf\xE9</p>");
  EXPECT_THROW(PageCopy(dir / "varnio_ui.html"), std::runtime_error);
}

TEST(PageFile, UnreadablePageIsRefused) {
  varnio::testing::TempDir dir;
  EXPECT_THROW(PageCopy(dir / "missing.html"), std::runtime_error);
}

TEST(PageFile, UrlKeepsPlainPathsAndEncodesTheRest) {
  EXPECT_EQ(file_url("/tmp/varnio_ui-ab12.html"), "file:///tmp/varnio_ui-ab12.html");
  // A bare '#' or '?' would end the path part of the URL, and a bare '%' would be taken for the
  // start of an escape.
  EXPECT_EQ(file_url("/tmp/a b#c%d?.html"), "file:///tmp/a%20b%23c%25d%3F.html");
}

TEST(PageFile, PolicyIsTheOneThePageNames) {
  const std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  struct Case {
    const char* what;
    std::string page;
    std::string policy;
  };
  const Case cases[] = {
      {"the meta tag's content", "<head>" + meta + "default-src 'none'; script-src 'sha256-AB+/='\"></head>",
       "default-src 'none'; script-src 'sha256-AB+/='"},
      {"the first tag only", meta + "img-src data:\">" + meta + "script-src *\">", "img-src data:"},
      {"no policy at all", "<p>page</p>", varnio::shell::NO_PAGE_POLICY},
      {"another http-equiv", "<meta http-equiv=\"refresh\" content=\"0\">", varnio::shell::NO_PAGE_POLICY},
      {"a content never closed", meta + "script-src *", varnio::shell::NO_PAGE_POLICY},
  };
  for (const Case& c : cases) EXPECT_EQ(varnio::shell::page_policy(c.page), c.policy) << c.what;
}

TEST(PageFile, CopyCarriesThePagePolicy) {
  varnio::testing::TempDir dir;
  write(dir / "varnio_ui.html",
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">");
  PageCopy copy(dir / "varnio_ui.html");
  EXPECT_EQ(copy.policy(), "default-src 'none'; style-src 'unsafe-inline'");
}

// The built page (cmake/page_build.cmake): its policy is ui/policy.txt with
// the hash of the page's one script filled in. The hash is checked against
// GLib's SHA-256, independent of the build's own.
TEST(BuiltPage, PolicyIsPolicyFileWithTheHashOfItsOneScript) {
  const std::string page = read(VARNIO_BUILT_PAGE);
  ASSERT_FALSE(page.empty()) << VARNIO_BUILT_PAGE;

  // Leaving the '>' off the searched text also counts tags with attributes; closing tags don't
  // match, since a '/' follows their '<'.
  auto count = [&](const std::string& what) {
    size_t n = 0;
    for (size_t at = page.find(what); at != std::string::npos; at = page.find(what, at + 1)) n++;
    return n;
  };
  EXPECT_EQ(count("<script"), 1u);
  EXPECT_EQ(count("<style"), 1u);
  // 8 is the length of "<script>", so start and end enclose just the text between the tags, the
  // part a policy hash covers.
  size_t start = page.find("<script>") + 8, end = page.find("</script>");
  ASSERT_LT(start, end);

  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(page.data() + start), static_cast<gssize>(end - start));
  guint8 digest[32];
  // Goes in as the size of the buffer and comes back as the number of bytes written.
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  gchar* base64 = g_base64_encode(digest, length);
  const std::string hash = std::string("sha256-") + base64;
  g_free(base64);

  std::ifstream policy_file(VARNIO_PAGE_POLICY_FILE);
  std::string expected, line;
  // Joins the directives, one to a line, with "; ": the lines "a", "# note" and "b" give "a; b".
  while (std::getline(policy_file, line)) {
    if (line.empty() || line[0] == '#') continue;
    expected += (expected.empty() ? "" : "; ") + line;
  }
  const std::string slot = "sha256-@PAGE_SCRIPT_SHA256@";
  ASSERT_NE(expected.find(slot), std::string::npos);
  expected.replace(expected.find(slot), slot.size(), hash);
  EXPECT_EQ(varnio::shell::page_policy(page), expected);
}
