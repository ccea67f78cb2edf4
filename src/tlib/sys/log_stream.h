// The log stream: diagnostic lines written with stream operators. Text collects until the
// stream is flushed (`endl` ends the line and flushes); a flush writes it to the log when the
// log switch is on and drops it otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/types.h"

namespace tovrane::LOG {

class logstream {
 public:
  // The one process-wide stream, created on first use.
  static logstream& instance();

  logstream& operator<<(std::u16string_view text);
  logstream& operator<<(const WCHAR* text);
  // Narrow text is taken as ASCII (source names, labels).
  logstream& operator<<(std::string_view text);
  logstream& operator<<(const char* text);
  logstream& operator<<(std::int32_t value);
  logstream& operator<<(std::uint32_t value);
  logstream& operator<<(std::int64_t value);
  logstream& operator<<(std::uint64_t value);
  logstream& operator<<(double value);
  logstream& operator<<(logstream& (*manipulator)(logstream&)) { return manipulator(*this); }

  // Writes what was collected (when the switch is on) and empties it.
  logstream& flush();

 private:
  logstream() = default;
  std::u16string text_;
};

// Ends the line and flushes.
logstream& endl(logstream& stream);

}  // namespace tovrane::LOG
