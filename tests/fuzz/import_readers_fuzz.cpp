// libFuzzer target for the readers of the mapped CSV import: dates by order,
// amounts by style, durations, times of day, stakes and the delimiter guess.
// Oracles: a date read is a real calendar date in the stored form; amounts,
// durations and big blinds are finite (durations and big blinds not
// negative); a time of day lies within the day; an amount reads the same with
// decoration around it; a currency taken out of an amount leaves a text no
// longer than it, and a code it names is in the currency table; the guesses
// never fail.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/currencies.hpp"
#include "base/values.hpp"
#include "transfer/csv_delimiter.hpp"
#include "transfer/readers/amount_currency.hpp"
#include "transfer/readers/date_orders.hpp"
#include "transfer/readers/durations.hpp"
#include "transfer/readers/number_styles.hpp"
#include "transfer/readers/stakes.hpp"

using namespace varnio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  for (DateOrder order : {DateOrder::YearMonthDay, DateOrder::MonthDayYear, DateOrder::DayMonthYear,
                          DateOrder::DayMonthYearDots}) {
    DateReading reading = read_date(text, order);
    if (reading.outcome == DateReading::Read && (reading.date.size() != 10 || !is_date_form(reading.date)))
      std::abort();
  }
  for (NumberStyle style : {NumberStyle::DecimalPoint, NumberStyle::DecimalComma}) {
    if (auto amount = read_amount(text, style)) {
      if (!std::isfinite(*amount)) std::abort();
      auto decorated = read_amount(" $ " + std::string(text) + " ", style);
      if (!decorated || *decorated != *amount) std::abort();
    }
    if (auto hours = read_duration(text, style); hours && (!std::isfinite(*hours) || *hours < 0)) std::abort();
    if (auto big_blind = big_blind_of_stakes(text, style); big_blind && (!std::isfinite(*big_blind) || *big_blind < 0))
      std::abort();
  }
  AmountCurrency written = currency_of_amount(text);
  if (written.number.size() > text.size()) std::abort();
  if (written.kind == AmountCurrency::Code && !find_currency(written.code)) std::abort();
  if ((written.kind == AmountCurrency::None || written.kind == AmountCurrency::Unread) && written.number != text)
    std::abort();
  if (auto minutes = read_time_of_day(text); minutes && (*minutes < 0 || *minutes >= 24 * 60)) std::abort();

  std::vector<std::string_view> values;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    values.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  guess_date_order(values);
  guess_number_style(values);
  char delimiter = detect_delimiter(text);
  if (delimiter != ',' && delimiter != ';' && delimiter != '\t') std::abort();
  return 0;
}
