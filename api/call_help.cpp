#include "api/call_help.hpp"

#include "varnio_version.hpp"

namespace varnio {

namespace {

std::string signature_text(const Api::Signature& signature) {
  std::string text = signature.name;
  for (const std::string& arg : signature.arg_names) text += " <" + arg + ">";
  return text;
}

}  // namespace

std::string call_help(const Api& api) {
  std::string text =
      "Usage: varnio-call OP [ARG ...]\n"
      "       varnio-call --help | --version\n"
      "Runs one operation of Varnio's operation table against the database and\n"
      "prints its result as one line of JSON. Each ARG is one JSON value (quote\n"
      "it for the shell); missing trailing arguments are null.\n"
      "\n"
      "The database is VARNIO_DB when set, otherwise a varnio.db beside the\n"
      "program, otherwise varnio.db in the data folder ($XDG_DATA_HOME/Varnio or\n"
      "~/.local/share/Varnio).\n"
      "\n"
      "Exit status: 0 success; 1 a read failed or the program could not start;\n"
      "2 an unknown operation or option, or an ARG that is not JSON.\n"
      "\n"
      "Operations, with their arguments:\n";
  for (const Api::Signature& signature : api.signatures()) text += "  " + signature_text(signature) + "\n";
  return text;
}

std::optional<int> answer_call_option(const std::string& first, std::ostream& out, std::ostream& err) {
  if (first == "--help" || first == "-h") {
    Api api{ApiContext{}};  // only its table is read: no database is opened
    out << call_help(api);
    return 0;
  }
  if (first == "--version") {
    out << "varnio-call " << VERSION << "\n";
    return 0;
  }
  if (!first.empty() && first.front() == '-') {
    err << "varnio-call: unknown option: " << first << "\nTry 'varnio-call --help'.\n";
    return 2;
  }
  return std::nullopt;
}

}  // namespace varnio
