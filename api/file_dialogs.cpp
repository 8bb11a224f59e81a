#include "api/file_dialogs.hpp"

#include "base/errors.hpp"
#include "base/values.hpp"

namespace varnio {

std::optional<std::string> chosen_path(const Json& answer) {
  if (!is_given(answer)) return std::nullopt;
  const Json& path = answer.is_array() ? answer.front() : answer;
  if (!path.is_string()) throw ValidationError("The file dialog answered with something that is not a path.");
  return path.get<std::string>();
}

}  // namespace varnio
