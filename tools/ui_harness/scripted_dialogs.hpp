#pragma once
// File dialogs whose answers a test queues in advance (POST /test/dialog).
// Each dialog shown takes the oldest queued answer; with none queued it fails
// loudly, so a test that forgot to script a dialog sees an error, not a hang.
#include <deque>
#include <mutex>

#include "api/file_dialogs.hpp"

namespace varnio::harness {

class ScriptedDialogs : public FileDialogs {
 public:
  // `answer` is what the dialog gives: null (dismissed), a path, or a list.
  void queue(Json answer);
  // Every dialog shown so far: {"kind": "open"|"save", "filters": [...], "name"?: ...}.
  Json shown() const;

  Json open_file(const std::vector<std::string>& filters) override;
  Json save_file(const std::string& file_name, const std::vector<std::string>& filters) override;

 private:
  Json take(Json record);

  mutable std::mutex mutex_;
  std::deque<Json> answers_;
  Json shown_ = Json::array();
};

}  // namespace varnio::harness
