/*
 * Answers file dialogs from a queue: both dialog kinds build a JSON record and go through take(),
 * with one mutex guarding the queue and the record list.
 */
#include "tools/ui_harness/scripted_dialogs.hpp"

#include <stdexcept>

namespace varnio::harness {

void ScriptedDialogs::queue(Json answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(answer));
}

Json ScriptedDialogs::shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

Json ScriptedDialogs::take(Json record) {
  std::lock_guard lock(mutex_);
  // Recorded before the check for an answer, so a dialog that fails with nothing queued still
  // appears in shown().
  shown_.push_back(std::move(record));
  if (answers_.empty()) throw std::runtime_error("No dialog answer was scripted for this dialog.");
  Json answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

Json ScriptedDialogs::open_file(const std::vector<std::string>& filters) {
  return take(Json{{"kind", "open"}, {"filters", filters}});
}

Json ScriptedDialogs::save_file(const std::string& file_name, const std::vector<std::string>& filters) {
  return take(Json{{"kind", "save"}, {"name", file_name}, {"filters", filters}});
}

}  // namespace varnio::harness
