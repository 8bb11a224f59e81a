/*
 * Adds and removes the guard quote through one shared test that looks past leading quotes, so
 * removal undoes what adding did.
 */
#include "transfer/csv_formula_guard.hpp"

namespace varnio {

namespace {
bool starts_formula(char c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r'; }
}  // namespace

bool needs_formula_guard(std::string_view text) {
  size_t first = text.find_first_not_of('\'');
  return first != std::string_view::npos && starts_formula(text[first]);
}

std::string with_formula_guard(std::string_view text) {
  return needs_formula_guard(text) ? "'" + std::string(text) : std::string(text);
}

std::string without_formula_guard(std::string&& cell) {
  // "'=x" becomes "=x", while "'abc" keeps its quote and "-5" has none to lose.
  if (!cell.empty() && cell.front() == '\'' && needs_formula_guard(cell)) cell.erase(0, 1);
  return std::move(cell);
}

}  // namespace varnio
