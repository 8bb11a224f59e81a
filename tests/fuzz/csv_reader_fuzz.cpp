// libFuzzer target for the CSV reader. Besides crashes and sanitizer findings
// it checks a round trip: writing the records back with every cell quoted and
// reading that text must give the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "transfer/csv_reader.hpp"

namespace {
std::string quoted(const std::vector<varnio::CsvRecord>& records) {
  std::string out;
  for (const auto& record : records) {
    for (size_t i = 0; i < record.size(); ++i) {
      if (i) out += ',';
      out += '"';
      for (char c : record[i]) out += c == '"' ? std::string("\"\"") : std::string(1, c);
      out += '"';
    }
    out += '\n';
  }
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto records = varnio::read_csv(text);
  size_t cells = 0;
  for (const auto& record : records)
    for (const auto& cell : record) cells += cell.size();
  if (cells > size) std::abort();  // cells never hold more than the input
  if (varnio::read_csv(quoted(records)) != records) std::abort();
  return 0;
}
