#pragma once
// Spreadsheets run a cell that begins with "=", "+", "-" or "@" (and, in some,
// one that begins with a tab or a carriage return) as a formula. The export
// therefore writes such a text cell with a single quote in front, as OWASP's
// guidance on CSV injection advises, and the import of the program's own
// layout takes exactly that quote away again.
//
// To keep the round trip exact, a text that already begins with quotes
// followed by one of those characters ("'=x") gets one quote more: a text
// needs the guard when, after any leading quotes, it begins with one of them;
// the import removes one quote from a text that needs the guard and begins
// with a quote. Every other text is written and read as it is.
#include <string>
#include <string_view>

namespace varnio {

// Whether `text` is written with a quote in front (see above).
bool needs_formula_guard(std::string_view text);

// The cell text the export writes for `text`.
std::string with_formula_guard(std::string_view text);

// The text a cell of the program's own export stood for.
std::string without_formula_guard(std::string&& cell);

}  // namespace varnio
