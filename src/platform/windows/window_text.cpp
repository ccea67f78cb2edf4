// UTF-16 and UTF-8 conversions at the SDL boundary of the window layer, and the test-run switch.
#include <cstdlib>

#include "platform/kernel/strings.h"
#include "platform/windows/window_internal.h"

namespace platform::win {

std::string to_utf8(const std::u16string& text) { return Utf16ToUtf8(text); }

std::u16string from_utf8(const char* text) { return text ? Utf8ToUtf16(text) : std::u16string(); }

std::u16string copy_text(LPCWSTR text) {
  if (!text || (reinterpret_cast<ULONG_PTR>(text) >> 16) == 0) return {};
  return std::u16string(text);
}

bool testing() {
  static const bool value = std::getenv("ZERIN_TESTING") != nullptr;
  return value;
}

}  // namespace platform::win
