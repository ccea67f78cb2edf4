// Raising and logging the data-file loaders' errors.
#include "tlib/tagged/data_file_errors.h"

#include <algorithm>
#include <cstdarg>
#include <stdexcept>

#include "platform/kernel/format.h"
#include "tlib/sys/log_stream.h"
#include "tlib/text/string_cast.h"

namespace tovrane {

// Turns failures into text: a raised error ends as the byte message of a std::runtime_error, a
// logged one as a line in the log stream. Wide text goes through wide_to_narrow, which measures
// with a null buffer first, converts into a buffer with one spare byte for the terminator, then
// trims the result.
std::string wide_to_narrow(const std::u16string& text) {
  const string_cast_t<char, WCHAR> cast(text.data(), text.size());
  std::string narrow(static_cast<std::size_t>(std::max(cast.work(nullptr, 0), 0)) + 1, '\0');
  const int produced = cast.work(narrow.data(), narrow.size());
  // On a negative result the text up to the first NUL is kept; the buffer was zero-filled, so
  // there is something to stop at.
  narrow.resize(produced < 0 ? std::char_traits<char>::length(narrow.c_str())
                             : std::min(static_cast<std::size_t>(produced), narrow.size() - 1));
  return narrow;
}

void raise_coded_error(unsigned code, const std::exception& cause) {
  std::string message = platform::Format("%u:%s", code, cause.what());
  if (message.size() > 4095) message.resize(4095);  // the message buffer holds 4096 with its NUL
  throw std::runtime_error(message);
}

void raise_format_error(const WCHAR* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  const std::u16string message = platform::FormatV(pattern, args);
  // Must come before the throw, which leaves the function.
  va_end(args);
  throw std::runtime_error(wide_to_narrow(message));
}

void log_deserialize_error(const WCHAR* file_name, const std::exception& error) {
  // In a wide pattern %S takes a narrow string, which is what what() returns.
  const std::u16string message = platform::Format(u"%S", error.what());
  LOG::logstream::instance() << "src/tlib/tdlDeserialize(" << std::int32_t{88} << "): error: "
                             << "deserialize. " << std::u16string_view(message) << " \"" << file_name << "\""
                             << LOG::endl;
}

}  // namespace tovrane
