#pragma once
// Amounts as spreadsheets and other programs write them: "1,234.56" or
// "1.234,56", with currency signs and spaces anywhere, and a leading minus or
// parentheses for a negative amount ("-$1,200.50", "(45,00 €)").
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnio {

enum class NumberStyle {
  DecimalPoint,  // 1,234.56
  DecimalComma,  // 1.234,56
};

// "1,234.56" or "1.234,56".
std::optional<NumberStyle> number_style_named(std::string_view name);
const char* number_style_name(NumberStyle style);

// The amount, or nothing when the text is not one in this style. Group
// separators must group by three ("12,50" is not an amount in the decimal
// point style), so that a file read in the wrong style fails instead of
// reading a hundred times too large.
std::optional<double> read_amount(std::string_view text, NumberStyle style);

// The style the values show: a separator followed by other than three digits
// at the end, or the later of two different separators, marks the decimal
// one. The decimal point wins when the values show nothing.
NumberStyle guess_number_style(const std::vector<std::string_view>& values);

// An amount a player typed, read in the player's own style. Unlike a file's
// column, one text shows too little to guess from, so the style decides
// where the text reads both ways, and a text that only the other style reads
// is taken in it when it looks like money there ("12,50", at most two digits
// after the separator). A separator the player groups with, followed by
// other than three digits ("1,2000"), is a slip, not a fraction: the text is
// refused with the amount its digits were likely meant as.
struct EnteredAmount {
  enum Outcome {
    Empty,        // nothing but white space
    Plain,        // one reading, in the player's style (or no separator at all)
    OtherStyle,   // read in the other style: "12,50" for a player who writes 1,234.56
    Ambiguous,    // reads both ways ("1,240", "1.000"): read in the player's style
    BadGrouping,  // "1,2000": refused, `suggestion` is what it likely meant
    Unreadable,   // no amount in either style
  };
  Outcome outcome = Unreadable;
  std::optional<double> amount;  // the reading, for Plain, OtherStyle and Ambiguous
  std::optional<double> other;   // Ambiguous: what the other style reads
  std::string suggestion;        // BadGrouping: the digits grouped by thousands in the player's style
};
EnteredAmount read_entered_amount(std::string_view text, NumberStyle player_style);

}  // namespace varnio
