#pragma once
// The object behind the script bridge: one table from operation name to
// handler. The desktop window, varnio-call and the UI harness all dispatch
// through it, so each bridge operation exists in exactly one place.
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/calendar.hpp"
#include "base/clock.hpp"
#include "base/json.hpp"
#include "base/json_stream.hpp"
#include "base/result.hpp"

namespace varnio {

class Auth;
class Sync;
class FileDialogs;
class PagePrinter;

// What the operations work on. Nothing here is global: tests build as many
// contexts as they like (two devices in one process is normal).
struct ApiContext {
  std::string db_file;
  // Asks for a background sync cycle with a reason ("write", "import", ...).
  // Returns at once; empty until a sync engine is plugged in.
  std::function<void(const std::string& reason)> nudge;
  Auth* auth = nullptr;
  Sync* sync = nullptr;
  // Native file dialogs; null when there is no window (varnio-call).
  FileDialogs* dialogs = nullptr;
  // Prints the page to a PDF file; null when there is no window.
  PagePrinter* printer = nullptr;
  // The program's clock (App::clock); null reads the system clock.
  Clock* clock = nullptr;

  int64_t now_ms() const { return clock ? clock->now_ms() : system_now_ms(); }
  void nudge_sync(const std::string& reason) const {
    if (nudge) nudge(reason);
  }
};

class UnknownOperation : public std::runtime_error {
 public:
  explicit UnknownOperation(const std::string& name) : std::runtime_error("Unknown operation: " + name) {}
};

class Api {
 public:
  // How an operation's failure reaches the caller. Reads return their data
  // and a failure fails the call (FailCall); writes always answer a result
  // object ({"ok": true, ...} or {"ok": false, "error": ...}) and word a
  // failure into it (ErrorResult). An operation that answers result objects
  // may still be FailCall when some failure must fail the call itself.
  enum class OnFailure { FailCall, ErrorResult };
  using Handler = std::function<Json(const Json& args)>;
  // A read whose answer grows with the log writes it while it reads, so that
  // the whole answer is never held as one JSON value.
  using StreamHandler = std::function<void(const Json& args, JsonStream& out)>;

  explicit Api(ApiContext context);
  // Handlers refer to the context by address: an Api never moves.
  Api(const Api&) = delete;
  Api& operator=(const Api&) = delete;

  // Runs `name` with `args` (a JSON array; missing trailing arguments read as
  // null). Throws UnknownOperation, or the failure of a pure read.
  // `args` is taken by value so that a caller can move it in without a copy.
  Json call(const std::string& name, Json args) const;
  // Runs `name` as call() does and writes its answer as JSON text to `out`
  // (the text call()'s answer dumps to); a streamed read writes while it
  // reads. A read that fails after its first flush leaves a partial text.
  void write(const std::string& name, Json args, JsonStream& out) const;
  bool has(const std::string& name) const { return index_.count(name) > 0; }
  // Operation names, in the order they were registered.
  std::vector<std::string> operation_names() const;
  const ApiContext& context() const { return context_; }

  // One operation as the table describes it, for listings such as
  // `varnio-call --help`. Each argument has a name; their number is the
  // operation's argument count.
  struct Signature {
    std::string name;
    OnFailure on_failure;
    std::vector<std::string> arg_names;
  };
  // Every operation, in the order they were registered.
  std::vector<Signature> signatures() const;

  void add(const std::string& name, OnFailure on_failure, std::vector<std::string> arg_names, Handler handler);
  // A write (OnFailure::ErrorResult) that asks for a background sync once it
  // has run: the write lands on disk first, the sync follows.
  void add_write(const std::string& name, std::vector<std::string> arg_names, Handler handler);
  // A read (OnFailure::FailCall) that writes its answer while it reads.
  void add_streamed(const std::string& name, std::vector<std::string> arg_names, StreamHandler handler);

 private:
  struct Entry {
    Signature signature;
    Handler handler;           // empty for a streamed read
    StreamHandler streamed;    // empty for the others
  };
  const Entry& entry_named(const std::string& name) const;
  // The arguments padded with nulls to the operation's count; too many fail
  // as the operation's failures do (an error result, or ValidationError).
  static std::optional<Json> padded_args(const Entry& entry, Json args, Json& error_answer);
  ApiContext context_;
  std::vector<Entry> table_;                 // registration order
  std::map<std::string, size_t> index_;      // name -> position in table_
};

// Serialises a result for the bridge; invalid UTF-8 in stored text is replaced.
std::string to_bridge_text(const Json& value);

}  // namespace varnio
