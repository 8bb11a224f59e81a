#pragma once
// Where the program keeps its files: the per-user data folder, the program
// folder and the database file chosen once at load.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/private_files.hpp"

namespace varnio {

inline constexpr const char* APP_NAME = "Varnio";
inline constexpr const char* DB_NAME = "varnio.db";
inline constexpr const char* AUTH_FILE_NAME = "auth.json";

enum class Platform { Windows, MacOS, Other };

// Reads one environment variable; nullopt when unset.
using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

Platform current_platform();
EnvLookup process_env();
std::filesystem::path home_folder();
// The folder of the running executable, absolute.
std::filesystem::path program_folder();

// The per-user data folder for `platform`; it is not created.
std::filesystem::path user_data_dir(Platform platform, const EnvLookup& env, const std::filesystem::path& home);

// Picks the database path: VARNIO_DB, else a portable "varnio.db" in the
// program folder, else the data folder (created). Creates the folder that
// will hold the database where the rule says so; throws when it cannot.
std::string resolve_db_path(const EnvLookup& env, const std::filesystem::path& program_folder,
                            const std::filesystem::path& data_dir);

// Makes sure the database file exists with mode 0600: a missing file is
// created empty (the engine takes an empty file as an empty database) with
// that mode whatever the umask; an existing file in `data_dir` is narrowed to
// 0600; one placed elsewhere (VARNIO_DB, a portable copy) keeps its mode.
// Throws when a missing file cannot be created.
void prepare_db_file(const std::string& db_file, const std::filesystem::path& data_dir);

// The locations of one run, settled when the program loads.
struct Paths {
  std::filesystem::path program_folder;  // the folder of the running executable
  std::filesystem::path data_dir;  // per-user data folder
  std::string db_file;             // database path, as resolved

  std::filesystem::path auth_file() const { return data_dir / AUTH_FILE_NAME; }

  // Settles the paths of this process from its environment.
  static Paths for_this_process();
};

}  // namespace varnio
