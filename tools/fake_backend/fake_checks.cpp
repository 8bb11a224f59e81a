// The value checks of the server's table (under the constraint names the
// server gives them) and the order of its guard for equal stamps, as the
// migrations define them, written out here for the
// fake on its own (not made from the program's reading rules: the fake
// stands in for the server, and a rule the program has but the server
// lacks must show as a difference).
#include <algorithm>
#include <cmath>
#include <iterator>
#include <regex>
#include <string>
#include <string_view>

#include "base/calendar.hpp"
#include "fake_state.hpp"

namespace varnio::fake {

namespace {

// A session's pieces as varnio.pieces_are_canonical reads them: "deal:s" or
// "deal:s:m" joined by ";", deals ascending by bytes, numbers without
// leading or trailing zeros, s above 0 and at most 100 in all (1e-9 slack),
// m at least 1, 1 to 20 pieces, at most 4000 characters.
bool canonical_pieces(const std::string& text) {
  static const std::regex PIECE(
      "([0-9A-Za-z-]{1,64}):((?:0|[1-9][0-9]*)(?:[.][0-9]*[1-9])?)(?::((?:0|[1-9][0-9]*)(?:[.][0-9]*[1-9])?))?");
  if (text.size() > 4000) return false;  // the pattern takes ASCII only: bytes are characters
  size_t count = 0;
  double total = 0;
  std::string previous;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::smatch parts;
    std::string piece = text.substr(start, end - start);
    if (!std::regex_match(piece, parts, PIECE)) return false;
    if (count > 0 && !(parts[1].str() > previous)) return false;
    double s = std::stod(parts[2].str());
    if (!(s > 0) || (parts[3].matched && std::stod(parts[3].str()) < 1)) return false;
    previous = parts[1].str();
    total += s;
    ++count;
    start = end + 1;
  }
  return count >= 1 && count <= 20 && total <= 100.000000001;
}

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

// logged_at: an instant in UTC as YYYY-MM-DDTHH:MM:SS.mmmZ on a real day.
bool utc_instant(const std::string& text) {
  if (text.size() != 24 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != '.' || text[23] != 'Z' ||
      !digits_at(text, {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 22}))
    return false;
  int y = std::stoi(text.substr(0, 4)), m = std::stoi(text.substr(5, 2)), d = std::stoi(text.substr(8, 2));
  return y >= 1 && m >= 1 && m <= 12 && d >= 1 && valid_date(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) &&
         std::stoi(text.substr(11, 2)) < 24 && std::stoi(text.substr(14, 2)) < 60 && std::stoi(text.substr(17, 2)) < 60;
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

bool currency_form(const std::string& text) {
  return text.size() == 3 && std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool finite_number(const Json& value) { return value.is_number() && std::isfinite(value.get<double>()); }
bool server_calendar_date(const std::string& text) { return calendar_date(text); }
size_t server_char_length(const std::string& text) { return char_length(text); }

namespace {

// One CHECK constraint of varnio.sessions: its name and whether a row keeps it.
struct SessionRule {
  const char* name;
  bool (*holds)(const Json& v);
};

bool given(const Json& v, const char* name) { return !v[name].is_null(); }
double number(const Json& v, const char* name) { return v[name].is_number() ? v[name].get<double>() : 0.0; }
std::string text(const Json& v, const char* name) { return v[name].is_string() ? v[name].get<std::string>() : ""; }
bool at_most(const Json& v, const char* name, size_t limit) {
  return !v[name].is_string() || char_length(text(v, name)) <= limit;
}
// "<column> between -1e12 and 1e12": null passes, NaN and the infinities do not.
bool within_1e12(const Json& v, const char* name) {
  return !given(v, name) || (v[name].is_number() && std::fabs(v[name].get<double>()) <= 1e12);
}
// "<column> not in (NaN, Infinity[, -Infinity]) and <column> >= 0"
bool finite_not_negative(const Json& v, const char* name) {
  return !given(v, name) || (finite_number(v[name]) && number(v, name) >= 0);
}

// In the order PostgreSQL checks them, by name, so that a row breaking
// several rules is refused with the name the server gives.
const SessionRule SESSION_RULES[] = {
    {"sessions_addons_not_negative", [](const Json& v) { return !given(v, "addons") || number(v, "addons") >= 0; }},
    {"sessions_big_blind_is_a_finite_number", [](const Json& v) { return !given(v, "big_blind") || finite_number(v["big_blind"]); }},
    {"sessions_big_blind_within_1e12", [](const Json& v) { return within_1e12(v, "big_blind"); }},
    {"sessions_bounties_finite_0_to_cash_out",
     [](const Json& v) {
       return !given(v, "bounties") || (finite_number(v["bounties"]) && number(v, "bounties") >= 0 &&
                                        number(v, "bounties") <= number(v, "cash_out"));
     }},
    {"sessions_bounties_within_1e12", [](const Json& v) { return within_1e12(v, "bounties"); }},
    {"sessions_buy_in_is_a_finite_number", [](const Json& v) { return finite_number(v["buy_in"]); }},
    {"sessions_buy_in_within_1e12", [](const Json& v) { return within_1e12(v, "buy_in"); }},
    {"sessions_cash_out_is_a_finite_number", [](const Json& v) { return finite_number(v["cash_out"]); }},
    {"sessions_cash_out_within_1e12", [](const Json& v) { return within_1e12(v, "cash_out"); }},
    {"sessions_currency_is_three_capital_letters",
     [](const Json& v) { return !given(v, "currency") || (v["currency"].is_string() && currency_form(text(v, "currency"))); }},
    {"sessions_date_is_a_calendar_date", [](const Json& v) { return v["date"].is_string() && calendar_date(text(v, "date")); }},
    {"sessions_entries_at_least_1", [](const Json& v) { return !given(v, "entries") || number(v, "entries") >= 1; }},
    {"sessions_expenses_finite_and_not_negative", [](const Json& v) { return finite_not_negative(v, "expenses"); }},
    {"sessions_expenses_within_1e12", [](const Json& v) { return within_1e12(v, "expenses"); }},
    {"sessions_finish_position_1_to_field_size",
     [](const Json& v) {
       return !given(v, "finish_position") ||
              (number(v, "finish_position") >= 1 &&
               (!given(v, "field_size") || number(v, "finish_position") <= number(v, "field_size")));
     }},
    {"sessions_game_at_most_40_characters", [](const Json& v) { return at_most(v, "game", 40); }},
    {"sessions_hours_finite_and_not_negative", [](const Json& v) { return finite_not_negative(v, "hours"); }},
    {"sessions_hours_within_1e12", [](const Json& v) { return within_1e12(v, "hours"); }},
    {"sessions_location_at_most_100_characters", [](const Json& v) { return at_most(v, "location", 100); }},
    {"sessions_notes_at_most_10000_characters", [](const Json& v) { return at_most(v, "notes", 10000); }},
    {"sessions_small_blind_finite_0_to_big_blind",
     [](const Json& v) {
       return !given(v, "small_blind") ||
              (finite_not_negative(v, "small_blind") &&
               (!given(v, "big_blind") || number(v, "small_blind") <= number(v, "big_blind")));
     }},
    {"sessions_logged_at_utc_instant",
     [](const Json& v) { return !given(v, "logged_at") || (v["logged_at"].is_string() && utc_instant(text(v, "logged_at"))); }},
    {"sessions_logged_how_entered_timer_or_imported",
     [](const Json& v) {
       if (!given(v, "logged_how")) return true;
       if (!v["logged_how"].is_string()) return false;
       const std::string how = text(v, "logged_how");
       return how == "entered" || how == "timer" || how == "imported";
     }},
    {"sessions_pieces_canonical_within_100_percent",
     [](const Json& v) { return !given(v, "pieces") || (v["pieces"].is_string() && canonical_pieces(text(v, "pieces"))); }},
    {"sessions_small_blind_within_1e12", [](const Json& v) { return within_1e12(v, "small_blind"); }},
    {"sessions_start_time_is_hh_mm", [](const Json& v) { return !given(v, "start_time") || clock_time(text(v, "start_time")); }},
    {"sessions_straddle_finite_at_least_big_blind",
     [](const Json& v) {
       return !given(v, "straddle") || (finite_not_negative(v, "straddle") &&
                                        (!given(v, "big_blind") || number(v, "straddle") >= number(v, "big_blind")));
     }},
    {"sessions_straddle_within_1e12", [](const Json& v) { return within_1e12(v, "straddle"); }},
    {"sessions_tags_1_to_10_of_30_characters",
     [](const Json& v) { return !given(v, "tags") || (v["tags"].is_string() && tag_list(text(v, "tags"))); }},
    {"sessions_type_is_1_to_40_characters",
     [](const Json& v) { return v["type"].is_string() && !text(v, "type").empty() && at_most(v, "type", 40); }},
    // A wallet's uuid as text, no reference checked.
    {"sessions_wallet_1_to_64_characters",
     [](const Json& v) { return !given(v, "wallet") || (!text(v, "wallet").empty() && at_most(v, "wallet", 64)); }},
};

}  // namespace

std::optional<std::string> violated_check(const StoredRow& row) {
  for (const SessionRule& rule : SESSION_RULES)
    if (!rule.holds(row.values)) return rule.name;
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
