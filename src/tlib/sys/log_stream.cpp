// The log stream's buffer: appends under one lock, writes whole flushed texts to the log.
#include "tlib/sys/log_stream.h"

#include <charconv>
#include <mutex>

#include "tlib/sys/log.h"

namespace tovrane::LOG {
namespace {
// Collects text from the stream operators in one shared UTF-16 buffer and passes it to WriteLog as
// a single text on flush. Numbers become narrow digits first and then go through the string_view
// overload. That overload and flush take the same non-recursive lock, so neither may be called
// while it is held.
std::mutex& stream_lock() {
  static std::mutex lock;
  return lock;
}

template <class Number>
std::string number_text(Number value) {
  // The longest 64-bit integer takes 20 characters with its sign. No terminator is written, so the
  // length comes from the end pointer.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}
}  // namespace

logstream& logstream::instance() {
  static logstream stream;
  return stream;
}

logstream& logstream::operator<<(std::u16string_view text) {
  std::lock_guard hold(stream_lock());
  // Zero units are dropped because the log measures text up to its terminator; one inside would
  // cut off the rest.
  for (const char16_t unit : text)
    if (unit != 0) text_.push_back(unit);
  return *this;
}

logstream& logstream::operator<<(const WCHAR* text) { return *this << std::u16string_view(text ? text : u""); }

logstream& logstream::operator<<(std::string_view text) {
  std::lock_guard hold(stream_lock());
  // Going through unsigned char keeps byte 0xE9 as 0x00E9 instead of sign-extending it to 0xFFE9.
  for (const char c : text)
    if (c != 0) text_.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return *this;
}

logstream& logstream::operator<<(const char* text) { return *this << std::string_view(text ? text : ""); }
logstream& logstream::operator<<(std::int32_t value) { return *this << std::string_view(number_text(value)); }
logstream& logstream::operator<<(std::uint32_t value) { return *this << std::string_view(number_text(value)); }
logstream& logstream::operator<<(std::int64_t value) { return *this << std::string_view(number_text(value)); }
logstream& logstream::operator<<(std::uint64_t value) { return *this << std::string_view(number_text(value)); }

logstream& logstream::operator<<(double value) {
  char buffer[64];
  // Six significant digits: 1234567.0 is written as 1.23457e+06.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return *this << std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

logstream& logstream::flush() {
  std::lock_guard hold(stream_lock());
  if (text_.empty()) return *this;
  // The log's append lock is taken inside the stream lock, so code holding the append lock must
  // not use the stream.
  if (GetLogSwitch()) WriteLog(text_.c_str(), false);
  text_.clear();
  return *this;
}

logstream& endl(logstream& stream) {
  // The log file's lines end in CR LF.
  stream << std::u16string_view(u"\r\n");
  return stream.flush();
}

}  // namespace tovrane::LOG
