#include "sync/tombstone_form.hpp"

#include <string>
#include <string_view>

namespace varnio {

namespace {

// Kept of a text cut for a tombstone: within every text limit of every table.
constexpr size_t KEPT_CHARACTERS = 10;

// The first `limit` characters (code points) of `text`.
std::string first_characters(std::string_view text, size_t limit) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // continues a character
    if (count++ == limit) return std::string(text.substr(0, i));
  }
  return std::string(text);
}

Json cut(const Json& value) {
  if (!value.is_string()) return value;
  return first_characters(value.get_ref<const std::string&>(), KEPT_CHARACTERS);
}

bool passes(const Json& record, const SyncedTable& table) { return !table.row_problem(record); }

Json field(const Json& record, const std::string& column) {
  auto it = record.find(column);
  return it == record.end() ? Json(nullptr) : *it;
}

}  // namespace

std::optional<Json> tombstone_form(const Json& record, const SyncedTable& table) {
  if (!record.is_object() || record.value("deleted", false) != true || passes(record, table)) return std::nullopt;
  Json form = record;
  for (const std::string& column : table.columns)
    form[column] = table.is_required(column) ? cut(field(record, column)) : Json(nullptr);
  // The fields set once as they are: the server keeps its own of them
  // anyway, and the device's copy of the tombstone should say what it says.
  Json keeping = form;
  for (const std::string& column : table.set_once) keeping[column] = field(record, column);
  if (passes(keeping, table)) return keeping;
  if (passes(form, table)) return form;
  // A rule that asks for one of the emptied fields: that field back, as it
  // was, or else cut.
  for (const std::string& column : table.columns) {
    const Json value_as_it_was = field(record, column);
    if (table.is_required(column) || value_as_it_was.is_null()) continue;
    for (const Json& value : {value_as_it_was, cut(value_as_it_was)}) {
      Json with = form;
      with[column] = value;
      if (passes(with, table)) return with;
    }
  }
  return std::nullopt;
}

}  // namespace varnio
