#include "base/json_stream.hpp"

namespace varnio {

JsonStream& JsonStream::text(std::string_view piece) {
  buffer_.append(piece);
  maybe_flush();
  return *this;
}

JsonStream& JsonStream::value(const Json& value) {
  buffer_ += value.dump(-1, ' ', false, Json::error_handler_t::replace);
  maybe_flush();
  return *this;
}

JsonStream& JsonStream::key(std::string_view name) {
  buffer_ += Json(name).dump(-1, ' ', false, Json::error_handler_t::replace);
  buffer_ += ':';
  maybe_flush();
  return *this;
}

void JsonStream::maybe_flush() {
  if (buffer_.size() >= FLUSH_AT) flush();
}

void JsonStream::flush() {
  if (buffer_.empty()) return;
  sink_(buffer_);
  buffer_.clear();
}

}  // namespace varnio
