// The typed-text history.
#include "app/typed_text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tovrane {
namespace {

// Keeps the typed characters in one zero-terminated buffer whose length is measured with strlen
// each time, so the terminator must stay in place.
std::array<char, TypedTextCapacity + 1> history{};

char Lower(const char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void AppendTypedText(const char character) {
  std::size_t length = std::strlen(history.data());
  if (length == TypedTextCapacity) {
    // Moves the newest 78 characters down one place; the new one then lands at index 78 and the
    // terminator at 79.
    std::memmove(history.data(), history.data() + 1, length - 1);
    --length;
  }
  history[length] = character;
  history[length + 1] = '\0';
}

std::string_view TypedText() { return history.data(); }

bool TypedTextEndsWith(const std::string_view keyword) {
  const std::string_view text = TypedText();
  // Without this test the subtraction below would wrap; an empty keyword matches any history.
  if (keyword.size() > text.size()) return false;
  const std::string_view end = text.substr(text.size() - keyword.size());
  return std::equal(end.begin(), end.end(), keyword.begin(), [](const char a, const char b) { return Lower(a) == Lower(b); });
}

void ClearTypedText() { history[0] = '\0'; }

}  // namespace tovrane
