#pragma once
// The one step that turns amounts into the player's currency, used by every
// money figure. A read makes one Conversion on its connection; the figures'
// statements then write each amount through amount() and keep only the rows
// that have a rate through kept(). A record without a currency is in the
// player's; one in another converts at the latest rate on or before its own
// date (figures/rate_book.hpp). A record with no such rate stays out of the
// converted figures, and notes() says how many, in which currency.
//
// The conversion is active only when the player's currency is set and the
// log names another currency somewhere (a session or a wallet). Otherwise
// amount() and kept() hand back today's plain expressions, so a log that
// never names a currency gives the very answers it always did, at the same
// cost, and notes() adds nothing.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/json.hpp"
#include "figures/rate_book.hpp"
#include "store/db.hpp"
#include "store/records.hpp"

namespace varnio {

class Conversion {
 public:
  // Reads the player's currency and the rates, and gives `conn` the SQL
  // functions the expressions below call. `conn` must outlive this object.
  explicit Conversion(Connection& conn);
  // For a given currency and rates, as the tests and the benchmark build one.
  Conversion(Connection& conn, std::optional<std::string> player_currency, RateBook rates, bool active);
  ~Conversion();
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  bool active() const { return active_; }
  // The player's currency when one is set.
  const std::optional<std::string>& player_currency() const { return player_; }

  // SQL of a session row's amount `expression` in the player's currency
  // (the expression itself while inactive).
  std::string amount(std::string_view expression) const;
  // " AND <the row has a rate>" to append to a WHERE over sessions ("" while inactive).
  std::string kept() const;

  // An amount's factor into the player's currency on `date`: 1 for the
  // player's own currency (or none named); nothing when a rate is missing.
  std::optional<Factor> factor(const std::optional<std::string>& currency, std::string_view date) const;
  // The factor from one currency into another (nothing named: the player's).
  std::optional<Factor> factor_between(const std::optional<std::string>& from, const std::optional<std::string>& to,
                                       std::string_view date) const;

  // Records left out and stale rates used, gathered by the caller for its own
  // records (the ledger's entries) and written as notes().
  struct Notes {
    struct LeftOut {
      int64_t records = 0;
      std::string first_date;  // of the earliest record left out: from when a rate is needed
    };
    std::map<std::string, LeftOut> left_out;  // by currency
    std::map<std::pair<std::string, std::string>, int64_t> stale;  // by currency and rate date
    void look(const std::string& currency, const std::string& date, const std::optional<Factor>& found);
    bool empty() const { return left_out.empty() && stale.empty(); }
  };
  // The notes of the sessions in `filter`.
  Notes session_notes(const FilterSql& filter) const;
  // Adds "left_out": [{"currency", "records", "first_date"}] and
  // "stale_rates": [{"currency", "rate_date", "records"}] to `figures` when
  // there is anything to say.
  static void write_notes(const Notes& notes, Json& figures);
  // Both for the sessions in `filter`.
  void note_sessions(const FilterSql& filter, Json& figures) const;


 private:
  void register_functions();
  // The factor of an amount in `currency` (not the player's) on `date`, looked up once a read.
  std::optional<Factor> into_player(std::string_view currency, std::string_view date) const;
  Connection& conn_;
  std::string factor_function_, note_function_;  // this object's SQL functions
  std::optional<std::string> player_;
  RateBook rates_;
  bool active_ = false;
  // The SQL function's look-ups by "currency|date".
  mutable std::string memo_key_;
  mutable std::unordered_map<std::string, std::optional<Factor>> memo_;
  friend struct ConversionSql;
};

// Results by the records' own currency (none named: the player's), gathered
// by a walk that reads each record's factor (Conversion::amount("1"), null
// when it has no rate): "by_currency" of get_insights,
// [{"currency", "sessions", "native_profit", "native_expenses", "profit",
//   "expenses", "left_out"}] in code order, the converted sums over the
// records with a rate.
class CurrencyBreakdown {
 public:
  void add(const std::string& currency, double native_profit, double native_expenses, std::optional<double> factor);
  Json list() const;

 private:
  struct Totals {
    int64_t sessions = 0, left_out = 0;
    double native_profit = 0, native_expenses = 0, profit = 0, expenses = 0;
  };
  std::map<std::string, Totals> by_code_;
};

// Makes every Conversion read from a connection active, even for a log that
// names no other currency (each amount then at the factor 1), so that a test
// can hold the converted path's answers against the plain one's.
void set_conversion_always_active(bool always);

// Reads the rates table into a book (live rows only; of two rows of one day
// and currency the one with the later stamp, then the greater uuid, counts).
RateBook read_rate_book(Connection& conn);
// True when some live session or wallet names a currency other than `player`.
bool log_names_other_currency(Connection& conn, const std::string& player);

}  // namespace varnio
