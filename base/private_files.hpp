#pragma once
// Folders that hold a person's own files, readable by their owner only.
#include <filesystem>

namespace varnio {

// Creates `folder` with any missing parents and leaves `folder` itself
// readable by its owner only (0700), also when it existed with a wider mode:
// it holds a person's financial records. Throws when it cannot be created.
void create_private_folder(const std::filesystem::path& folder);

}  // namespace varnio
