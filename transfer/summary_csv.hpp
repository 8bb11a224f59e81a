#pragma once
// The year summary as a CSV file for a spreadsheet: one table of the year,
// its months, locations and games, each with sessions, hours, gross winnings,
// gross losses, net, expenses and net after expenses; after an empty line,
// the cash, tournament and biggest-session figures as name and value.
#include <string>

#include "base/json.hpp"

namespace varnio {

inline constexpr const char* SUMMARY_CSV_HEADER =
    "section,name,sessions,hours,gross_winnings,gross_losses,net,expenses,net_after_expenses";

// The file's text (lines ended by CR LF, no byte-order mark: write_export_file
// adds it) for an answer of get_year_summary. Text cells are formula-guarded
// like the session export's; numbers are written as it writes them; a figure
// that is null is an empty cell.
std::string year_summary_csv(const Json& summary);

}  // namespace varnio
