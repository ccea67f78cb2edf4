// Cut formatting through the program's one formatter.
#include "frontend/menus/menu_text.h"

#include <cstdarg>
#include <vector>

#include "platform/kernel/format.h"

namespace tovrane::frontend {

// Formats through a variable argument list into a zero-filled buffer of the full size, where
// running out of room is an accepted outcome and not an error.
std::u16string format_cut(const std::size_t units, const char16_t* const pattern, ...) {
  if (units == 0 || !pattern) return {};
  std::vector<char16_t> buffer(units, u'\0');
  va_list args;
  va_start(args, pattern);
  // With `units` 4, a result of "abcdef" comes back as "abc", the fourth place holding the
  // terminator.
  _vsnwprintf_s(buffer.data(), units, _TRUNCATE, pattern, args);
  va_end(args);
  return buffer.data();
}

}  // namespace tovrane::frontend
