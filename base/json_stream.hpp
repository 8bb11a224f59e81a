#pragma once
// JSON text written piece by piece while an answer is being read, so that a
// long list never exists as one JSON value: the pieces gather in a small
// buffer that is handed to a sink whenever it fills, and once at the end.
// The text is exactly what dumping the whole value would give (compact, and
// invalid UTF-8 in stored text replaced).
#include <functional>
#include <string>
#include <string_view>

#include "base/json.hpp"

namespace varnio {

class JsonStream {
 public:
  using Sink = std::function<void(std::string_view)>;
  explicit JsonStream(Sink sink) : sink_(std::move(sink)) {}
  // What is still in the buffer goes to the sink only with flush(): an answer
  // whose read fails before its end is dropped, short as it is.
  JsonStream(const JsonStream&) = delete;
  JsonStream& operator=(const JsonStream&) = delete;

  // Text taken as it is: punctuation such as "[" or ",".
  JsonStream& text(std::string_view piece);
  // One complete value.
  JsonStream& value(const Json& value);
  // `"name":` of an object member.
  JsonStream& key(std::string_view name);
  // Hands the buffer to the sink; the writer calls it once the answer is whole.
  void flush();

 private:
  static constexpr size_t FLUSH_AT = 64 * 1024;
  void maybe_flush();
  Sink sink_;
  std::string buffer_;
};

// Writes an array element by element: each element() writes one value after
// the comma it needs, and the array closes when the writer goes.
class JsonArrayWriter {
 public:
  explicit JsonArrayWriter(JsonStream& out) : out_(out) { out_.text("["); }
  ~JsonArrayWriter() { out_.text("]"); }
  JsonArrayWriter(const JsonArrayWriter&) = delete;
  JsonArrayWriter& operator=(const JsonArrayWriter&) = delete;
  void element(const Json& value) {
    if (!first_) out_.text(",");
    first_ = false;
    out_.value(value);
  }

 private:
  JsonStream& out_;
  bool first_ = true;
};

}  // namespace varnio
