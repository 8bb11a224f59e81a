#pragma once
// Amounts as spreadsheets and other programs write them: "1,234.56" or
// "1.234,56", with currency signs and spaces anywhere, and a leading minus or
// parentheses for a negative amount ("-$1,200.50", "(45,00 €)").
#include <optional>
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

}  // namespace varnio
