// The value checks of the server's table and the order of its guard for
// equal stamps, as the migrations define them, written out here for the
// fake on its own (not made from the program's reading rules: the fake
// stands in for the server, and a rule the program has but the server
// lacks must show as a difference).
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>

#include "base/calendar.hpp"
#include "fake_state.hpp"

namespace varnio::fake {

namespace {

// char_length: code points, as PostgreSQL counts them.
size_t char_length(const std::string& text) {
  size_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

bool digits_at(const std::string& text, std::initializer_list<size_t> at) {
  for (size_t i : at)
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  return true;
}

// The program's date form, as the server's check has it: a four-digit year
// from 0001, a month of one or two digits, a day of one or two digits or a
// space and one digit; the day must exist.
bool calendar_date(const std::string& text) {
  if (text.size() < 8 || text[4] != '-' || !digits_at(text, {0, 1, 2, 3})) return false;
  size_t second = text.find('-', 5);
  if (second == std::string::npos || second == 5 || second > 7) return false;
  std::string month = text.substr(5, second - 5), day = text.substr(second + 1);
  for (char c : month)
    if (c < '0' || c > '9') return false;
  bool spaced = day.size() == 2 && day[0] == ' ';
  if (spaced) day = day.substr(1);
  if (day.empty() || day.size() > 2) return false;
  for (char c : day)
    if (c < '0' || c > '9') return false;
  int y = std::stoi(text.substr(0, 4)), m = std::stoi(month), d = std::stoi(day);
  return y >= 1 && m >= 1 && m <= 12 && d >= 1 && valid_date(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
}

bool clock_time(const std::string& text) {
  return text.size() == 5 && text[2] == ':' && digits_at(text, {0, 1, 3, 4}) && std::stoi(text.substr(0, 2)) < 24 &&
         std::stoi(text.substr(3, 2)) < 60;
}

// The tags column: 1 to 10 tags joined by ", ", each 1 to 30 characters
// with no comma or control character (C0, DEL, C1) and no space at either end.
bool tag_list(const std::string& text) {
  size_t begin = 0, tags = 0;
  while (true) {
    size_t end = text.find(", ", begin);
    std::string tag = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    if (tag.empty() || tag.front() == ' ' || tag.back() == ' ' || char_length(tag) > 30 || ++tags > 10) return false;
    for (size_t i = 0; i < tag.size(); ++i) {
      auto c = static_cast<unsigned char>(tag[i]);
      bool c1 = c == 0xC2 && i + 1 < tag.size() && static_cast<unsigned char>(tag[i + 1]) <= 0x9F;
      if (c == ',' || c < 0x20 || c == 0x7F || c1) return false;
    }
    if (end == std::string::npos) return true;
    begin = end + 2;
  }
}

}  // namespace

bool finite_number(const Json& value) { return value.is_number() && std::isfinite(value.get<double>()); }
bool server_calendar_date(const std::string& text) { return calendar_date(text); }
size_t server_char_length(const std::string& text) { return char_length(text); }

std::optional<std::string> violated_check(const StoredRow& row) {
  const Json& v = row.values;
  auto text = [&](const char* name) { return v[name].is_string() ? v[name].get<std::string>() : std::string(); };
  auto longer = [&](const char* name, size_t limit) { return v[name].is_string() && char_length(text(name)) > limit; };
  if (v["type"].is_null() || text("type").empty() || longer("type", 40)) return "sessions_type_check";
  if (longer("location", 100)) return "sessions_location_check";
  if (longer("game", 40)) return "sessions_game_check";
  if (longer("notes", 10000)) return "sessions_notes_check";
  if (!v["date"].is_string() || !calendar_date(text("date"))) return "sessions_date_check";
  if (!v["start_time"].is_null() && !clock_time(text("start_time"))) return "sessions_start_time_check";
  if (!finite_number(v["buy_in"]) || !finite_number(v["cash_out"])) return "sessions_amounts_check";
  if (!v["hours"].is_null() && !(finite_number(v["hours"]) && v["hours"].get<double>() >= 0)) return "sessions_hours_check";
  if (!v["big_blind"].is_null() && !finite_number(v["big_blind"])) return "sessions_big_blind_check";
  if (!v["expenses"].is_null() && !(finite_number(v["expenses"]) && v["expenses"].get<double>() >= 0))
    return "sessions_expenses_check";
  // The fifth step's columns; a rule that compares two columns holds when either is null.
  auto number = [&](const char* name) { return v[name].is_number() ? v[name].get<double>() : 0.0; };
  auto present = [&](const char* name) { return !v[name].is_null(); };
  if (present("small_blind") && !(finite_number(v["small_blind"]) && number("small_blind") >= 0 &&
                                  (!present("big_blind") || number("small_blind") <= number("big_blind"))))
    return "sessions_small_blind_check";
  if (present("straddle") && !(finite_number(v["straddle"]) && number("straddle") >= 0 &&
                               (!present("big_blind") || number("straddle") >= number("big_blind"))))
    return "sessions_straddle_check";
  if (present("finish_position") &&
      !(number("finish_position") >= 1 && (!present("field_size") || number("finish_position") <= number("field_size"))))
    return "sessions_finish_position_check";
  if (present("entries") && !(number("entries") >= 1)) return "sessions_entries_check";
  if (present("addons") && !(number("addons") >= 0)) return "sessions_addons_check";
  if (present("bounties") &&
      !(finite_number(v["bounties"]) && number("bounties") >= 0 && number("bounties") <= number("cash_out")))
    return "sessions_bounties_check";
  if (present("tags") && !(v["tags"].is_string() && tag_list(text("tags")))) return "sessions_tags_check";
  // The seventh step's wallet: a wallet's uuid as text, no reference checked.
  if (present("wallet") && (text("wallet").empty() || char_length(text("wallet")) > 64))
    return "sessions_wallet_1_to_64_characters";
  return std::nullopt;
}

std::vector<const char*> field_columns(const std::vector<Column>& columns) {
  std::vector<const char*> fields;
  for (const Column& column : columns) {
    std::string_view name = column.name;
    if (name != "uuid" && name != "user_id" && name != "updated_at" && name != "deleted" && name != "received_at")
      fields.push_back(column.name);
  }
  return fields;
}

const std::vector<const char*>& session_tie_fields() {
  static const std::vector<const char*> fields =
      field_columns(std::vector<Column>(std::begin(SESSION_COLUMNS), std::end(SESSION_COLUMNS)));
  return fields;
}

int tie_order(const StoredRow& a, const StoredRow& b) { return tie_order_by(a, b, session_tie_fields()); }

int tie_order_by(const StoredRow& a, const StoredRow& b, const std::vector<const char*>& fields) {
  bool a_deleted = a.values["deleted"] == true, b_deleted = b.values["deleted"] == true;
  if (a_deleted != b_deleted) return a_deleted ? 1 : -1;
  for (const char* name : fields) {
    const Json &x = a.values[name], &y = b.values[name];
    if (x.is_null() || y.is_null()) {
      if (x.is_null() != y.is_null()) return x.is_null() ? -1 : 1;
      continue;
    }
    if (x.is_number() && y.is_number()) {
      double p = x.get<double>(), q = y.get<double>();
      if (p != q) return p < q ? -1 : 1;
      continue;
    }
    // COLLATE "C": the UTF-8 bytes, as unsigned values.
    std::string p = x.is_string() ? x.get<std::string>() : x.dump(), q = y.is_string() ? y.get<std::string>() : y.dump();
    if (int c = p.compare(q); c != 0) return c < 0 ? -1 : 1;
  }
  return 0;
}

}  // namespace varnio::fake
