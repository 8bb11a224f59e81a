#include "shell/file_filters.hpp"

#include <cctype>

namespace varnio::shell {

namespace {

std::string trim(const std::string& s) {
  size_t begin = s.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  size_t end = s.find_last_not_of(" \t");
  return s.substr(begin, end - begin + 1);
}

// "*.csv" -> "*.[cC][sS][vV]": ASCII letters match in either case.
std::string case_insensitive(const std::string& pattern) {
  std::string out;
  for (char c : pattern) {
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u) && u < 0x80) {
      out += '[';
      out += static_cast<char>(std::tolower(u));
      out += static_cast<char>(std::toupper(u));
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

FileFilter parse_file_filter(const std::string& text) {
  FileFilter filter{text, {}};
  std::string list = text;
  size_t open = text.rfind('(');
  size_t close = text.rfind(')');
  if (open != std::string::npos && close != std::string::npos && close > open)
    list = text.substr(open + 1, close - open - 1);

  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string entry = trim(list.substr(start, end - start));
    if (entry == "*.*" || entry == "*")
      filter.patterns.push_back("*");
    else if (!entry.empty())
      filter.patterns.push_back(case_insensitive(entry));
    start = end + 1;
  }
  if (filter.patterns.empty()) filter.patterns.push_back("*");
  return filter;
}

}  // namespace varnio::shell
