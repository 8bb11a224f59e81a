#pragma once
// The file that keeps the sign-in across restarts (auth.json). It is
// readable and writable by its owner only, from the moment it exists.
#include <filesystem>
#include <optional>

#include "base/json.hpp"

namespace varnio {

// The stored sign-in: nullopt when the file is missing, unreadable, not JSON
// or not a JSON object.
std::optional<Json> read_sign_in_file(const std::filesystem::path& file);

// Writes `sign-in` whole, creating the folder if needed. The content goes to
// a mode-600 temporary file beside it, flushed to the disk, that then
// replaces the old file (the folder flushed too), so a failed write never
// leaves a sign-in cut short and a finished one survives a crash or a power
// cut. Throws std::runtime_error.
void write_sign_in_file(const std::filesystem::path& file, const Json& sign_in);

// Deletes the file; a failure (already gone, permissions) is ignored.
void remove_sign_in_file(const std::filesystem::path& file) noexcept;

}  // namespace varnio
