/*
 * Checks, stores, lists and deletes rates of exchange. What the page sends passes rate_values
 * before it is written, and stored rows pass it again when listed, so a row that breaks the rule
 * is counted and skipped instead of failing the whole list. put_rate leaves the commit to its
 * caller, while save_rate and delete_rate open a connection and commit themselves. A deleted rate
 * stays in the table as a marked row, so each query here asks for deleted=0.
 */
#include "store/rates.hpp"

#include <cmath>

#include "base/clock.hpp"
#include "base/currencies.hpp"
#include "base/errors.hpp"
#include "base/values.hpp"
#include "store/edit_stamp.hpp"
#include "store/field_rules.hpp"

namespace varnio {

namespace {

const RecordField& field(RateFieldIndex index) { return RATE_FIELDS[index]; }

// Zero-padded, so that the texts of dates sort as the dates do: the look-up
// of "the latest rate on or before" compares them as texts.
std::string read_rate_date(const Json& value) {
  // The length is checked besides the form: "2027-1-5" has 8 characters and would sort after
  // "2027-01-31" as text. A missing date is refused here too, as null is no string.
  if (!value.is_string() || value.get_ref<const std::string&>().size() != 10 ||
      !is_date_form(value.get_ref<const std::string&>()))
    refuse_field(field(RATE_DATE), error_code::BAD_DATE, "must be a real calendar date written as YYYY-MM-DD.");
  return value.get<std::string>();
}

std::string read_rate_currency(const Json& value) {
  if (value.is_null()) refuse_field(field(RATE_CURRENCY), error_code::REQUIRED, "required.");
  std::string code = read_field_currency(field(RATE_CURRENCY), value);
  if (code == BASE_CURRENCY)
    refuse_field(field(RATE_CURRENCY), error_code::BASE_CURRENCY,
                 "must not be EUR: every rate is a number of units per euro, and the euro's own is 1.");
  return code;
}

double read_rate(const Json& value) {
  const RecordField& rate = field(RATE_RATE);
  if (value.is_null()) refuse_field(rate, error_code::REQUIRED, "required.");
  double number = 0;
  try {
    // read_number is given only the label, so its error is thrown again with the field's name
    // added, its message and code kept.
    number = read_number(value, rate.label);
  } catch (const ValidationError& e) {
    throw ValidationError(e.what(), rate.name, e.code());
  }
  // Negated so that NaN, which fails every comparison, is refused along with zero and negative
  // numbers.
  if (!(number > 0)) refuse_field(rate, error_code::BELOW_MIN, "must be above 0.");
  return number;
}

// The condition and its values grow together: the nth ? in `where` takes the nth entry of
// `params`. Starting from deleted=0 lets each further condition begin with AND.
struct RateFilterSql {
  std::string where = "deleted=0";
  std::vector<Json> params;
};

// Values are bound, not written into the SQL. A currency "USD" with an end_date gives "deleted=0
// AND currency=? AND date<=?" and two params.
RateFilterSql rate_filter(const Json& filter) {
  RateFilterSql sql;
  if (filter.is_null()) return sql;
  if (!filter.is_object()) throw ValidationError("The filter must be an object.");
  auto add = [&](const char* name, const char* condition) {
    const Json& value = member_or_null(filter, name);
    if (value.is_null() || value == "") return;
    if (!value.is_string()) throw ValidationError(std::string("The filter's ") + name + " must be text.");
    sql.where += condition;
    sql.params.push_back(value);
  };
  add("currency", " AND currency=?");
  add("start_date", " AND date>=?");
  add("end_date", " AND date<=?");
  return sql;
}

}  // namespace

// Read in this order, so when several fields are wrong the error names the first of them.
RateValues rate_values(const Json& fields) {
  if (!fields.is_object()) throw ValidationError("Expected a rate object.");
  RateValues values;
  values.date = read_rate_date(member_or_null(fields, "date"));
  values.currency = read_rate_currency(member_or_null(fields, "currency"));
  values.rate = read_rate(member_or_null(fields, "rate"));
  return values;
}

Json rate_object(const std::string& uuid, const RateValues& values) {
  return Json{{"uuid", uuid}, {"date", values.date}, {"currency", values.currency}, {"rate", values.rate}};
}

PutRate put_rate(Connection& conn, const RateValues& values) {
  Statement find = conn.prepare(
      "SELECT id, uuid, rate FROM rates WHERE deleted=0 AND currency=? AND date=? "
      "ORDER BY updated_at DESC, uuid DESC LIMIT 1");
  find.bind(1, values.currency).bind(2, values.date);
  if (find.step()) {
    int64_t id = find.int64(0);
    std::string uuid = find.text(1);
    // Returns before the stamp is touched, so saving the same rate again does not make the row
    // look newly edited.
    if (find.real(2) == values.rate) return {uuid, RateWrite::Unchanged};
    find.reset();
    conn.prepare("UPDATE rates SET rate=?, updated_at=? WHERE id=?")
        .bind(1, values.rate)
        .bind(2, edit_stamp_of(conn, "rates", id))
        .bind(3, id)
        .run();
    return {uuid, RateWrite::Changed};
  }
  find.reset();
  std::string uuid = new_uuid();
  // The first three values are bound in the order of RATE_FIELDS, which supplies the column names;
  // a field added there needs its own placeholder and bind here.
  conn.prepare("INSERT INTO rates(" + field_list(RATES_TABLE) + ",uuid,updated_at,deleted) VALUES(?,?,?,?,?,0)")
      .bind(1, values.date)
      .bind(2, values.currency)
      .bind(3, values.rate)
      .bind(4, uuid)
      .bind(5, now_iso())
      .run();
  return {uuid, RateWrite::Added};
}

Json get_rates(const std::string& db_file, const Json& filter, const Json& offset_arg, const Json& limit_arg) {
  RateFilterSql where = rate_filter(filter);
  int64_t offset = offset_arg.is_null() ? 0 : read_integer(offset_arg, "Offset");
  int64_t limit = limit_arg.is_null() ? 100 : read_integer(limit_arg, "Limit");
  if (offset < 0) throw ValidationError("Offset must not be negative.");
  if (limit < 1 || limit > MAX_RATES_PAGE_LIMIT) throw ValidationError("Limit must be from 1 to 1000.");
  Connection conn = get_conn(db_file);
  // Answers the next free parameter index: after two filter values that is 3, so the limit is
  // bound at 3 and the offset at 4.
  auto bind_where = [&](Statement& statement) {
    int index = 1;
    for (const Json& param : where.params) statement.bind_json(index++, param);
    return index;
  };
  Statement count = conn.prepare("SELECT COUNT(*) FROM rates WHERE " + where.where);
  bind_where(count);
  count.step();
  // The id comes last to settle ties between rows of one day and currency, so that pages follow
  // one fixed order.
  Statement rows = conn.prepare("SELECT uuid," + field_list(RATES_TABLE) + " FROM rates WHERE " + where.where +
                                " ORDER BY date DESC, currency, id LIMIT ? OFFSET ?");
  int next = bind_where(rows);
  rows.bind(next, limit).bind(next + 1, offset);
  Json rates = Json::array();
  int64_t unreadable = 0;
  Json message = nullptr;
  while (rows.step()) {
    try {
      rates.push_back(rate_object(rows.text(0), rate_values(row_fields(rows, 1, RATES_TABLE))));
    } catch (const ValidationError& e) {
      // The count is compared before it is raised, so only the first skipped row sets the message.
      if (unreadable++ == 0) message = "A rate was skipped: " + std::string(e.what());
    }
  }
  // The total includes skipped rows: of 3 live rows with one unreadable, total is 3, rates holds 2
  // and unreadable is 1.
  return Json{{"total", count.int64(0)},
              {"rates", std::move(rates)},
              {"unreadable", unreadable},
              {"unreadable_message", message}};
}

Json save_rate(const std::string& db_file, const Json& fields) {
  RateValues values = rate_values(fields);
  Connection conn = get_conn(db_file);
  PutRate put = put_rate(conn, values);
  conn.commit();
  return Json{{"rate", rate_object(put.uuid, values)}, {"changed", put.write != RateWrite::Unchanged}};
}

void delete_rate(const std::string& db_file, const Json& uuid) {
  if (!uuid.is_string()) throw ValidationError("Rate must name a rate.");
  Connection conn = get_conn(db_file);
  Statement find = conn.prepare("SELECT id FROM rates WHERE uuid=? AND deleted=0 LIMIT 1");
  find.bind(1, uuid.get_ref<const std::string&>());
  if (!find.step()) throw ValidationError("No such rate.");
  int64_t id = find.int64(0);
  find.reset();
  conn.prepare("UPDATE rates SET deleted=1, updated_at=? WHERE id=?")
      .bind(1, edit_stamp_of(conn, "rates", id))
      .bind(2, id)
      .run();
  conn.commit();
}

}  // namespace varnio
