// libFuzzer target for the date check. The oracle is a second, plainly
// written reading of the same rule: YYYY-M(M)-D(D) or YYYY-M(M)- D, a year of
// 0001 to 9999 and a day that exists in that month.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/values.hpp"

namespace {
bool digits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

bool reference_date(std::string_view s) {
  size_t first = s.find('-');
  if (first != 4) return false;
  size_t second = s.find('-', 5);
  if (second == std::string_view::npos) return false;
  std::string_view year = s.substr(0, 4), month = s.substr(5, second - 5), day = s.substr(second + 1);
  if (!digits(year) || !digits(month) || month.size() > 2) return false;
  if (day.size() == 2 && day[0] == ' ') day.remove_prefix(1);
  if (!digits(day) || day.size() > 2) return false;
  int y = std::stoi(std::string(year)), m = std::stoi(std::string(month)), d = std::stoi(std::string(day));
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (varnio::is_date_form(text) != reference_date(text)) std::abort();
  return 0;
}
