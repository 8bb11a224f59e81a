#pragma once
// A stand-in for the native file dialogs that answers from a script.
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/file_dialogs.hpp"

namespace varnio::testing {

// Answers each dialog with the next scripted answer; a string starting with
// "throw:" makes the dialog fail with the rest as its message.
class ScriptedDialogs : public FileDialogs {
 public:
  std::deque<Json> answers;
  std::vector<std::string> last_filters;
  std::string last_file_name;
  int shown = 0;

  Json open_file(const std::vector<std::string>& filters) override {
    last_filters = filters;
    return next();
  }
  Json save_file(const std::string& file_name, const std::vector<std::string>& filters) override {
    last_file_name = file_name;
    last_filters = filters;
    return next();
  }

 private:
  Json next() {
    ++shown;
    Json answer = answers.front();
    answers.pop_front();
    if (answer.is_string() && answer.get<std::string>().rfind("throw:", 0) == 0)
      throw std::runtime_error(answer.get<std::string>().substr(6));
    return answer;
  }
};

}  // namespace varnio::testing
