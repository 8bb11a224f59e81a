#pragma once
// What varnio-call answers before it opens any data: its help, built from the
// operation table, its version, and a word about an option it does not know.
#include <optional>
#include <ostream>
#include <string>

#include "api/api.hpp"

namespace varnio {

// The usage, the exit statuses and every operation of `api` with the names
// of its arguments, in the order of the table.
std::string call_help(const Api& api);

// Reads varnio-call's first argument. "--help"/"-h" print the help and
// "--version" the version on `out` (0); another argument starting with '-'
// is an unknown option, said on `err` (2). An operation name gives nullopt:
// the call goes on.
std::optional<int> answer_call_option(const std::string& first, std::ostream& out, std::ostream& err);

}  // namespace varnio
