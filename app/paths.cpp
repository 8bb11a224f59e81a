#include "app/paths.hpp"

#include "base/private_files.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace varnio {

Platform current_platform() {
#if defined(_WIN32)
  return Platform::Windows;
#elif defined(__APPLE__)
  return Platform::MacOS;
#else
  return Platform::Other;
#endif
}

EnvLookup process_env() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

fs::path home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return fs::current_path();
}

fs::path program_folder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path();
  return exe.parent_path();
}

static bool set_and_not_empty(const std::optional<std::string>& value) { return value && !value->empty(); }

fs::path user_data_dir(Platform platform, const EnvLookup& env, const fs::path& home) {
  fs::path base;
  switch (platform) {
    case Platform::Windows: {
      auto appdata = env("APPDATA");
      base = set_and_not_empty(appdata) ? fs::path(*appdata) : home;
      break;
    }
    case Platform::MacOS:
      base = home / "Library" / "Application Support";
      break;
    case Platform::Other: {
      auto xdg = env("XDG_DATA_HOME");
      base = set_and_not_empty(xdg) ? fs::path(*xdg) : home / ".local" / "share";
      break;
    }
  }
  return base / APP_NAME;
}

std::string resolve_db_path(const EnvLookup& env, const fs::path& program_folder, const fs::path& data_dir) {
  if (auto forced = env("VARNIO_DB"); set_and_not_empty(forced)) {
    fs::path parent = fs::absolute(*forced).parent_path();
    if (parent.empty()) parent = ".";
    fs::create_directories(parent);
    return *forced;
  }
  fs::path portable = program_folder / DB_NAME;
  std::error_code ec;
  if (fs::exists(portable, ec)) return portable.string();
  create_private_folder(data_dir);
  return (data_dir / DB_NAME).string();
}


void prepare_db_file(const std::string& db_file, const fs::path& data_dir) {
  int fd = ::open(db_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) {
    (void)::fchmod(fd, 0600);
    ::close(fd);
    return;
  }
  if (errno != EEXIST)
    throw fs::filesystem_error("cannot create the database file", fs::path(db_file),
                               std::error_code(errno, std::generic_category()));
  std::error_code ec;
  if (fs::equivalent(fs::absolute(db_file).parent_path(), data_dir, ec)) (void)::chmod(db_file.c_str(), 0600);
}

Paths Paths::for_this_process() {
  Paths paths;
  auto env = process_env();
  paths.program_folder = varnio::program_folder();
  paths.data_dir = user_data_dir(current_platform(), env, home_folder());
  paths.db_file = resolve_db_path(env, paths.program_folder, paths.data_dir);
  return paths;
}

}  // namespace varnio
