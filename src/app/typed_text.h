// The typed-text history: the last 79 characters typed into the main window (WM_CHAR), oldest
// dropped first. Screens look for typed keywords at its end. Main thread only.
#pragma once

#include <string_view>

namespace tovrane {

inline constexpr std::size_t kTypedTextCapacity = 79;

// Appends one character, dropping the oldest when 79 are held.
void AppendTypedChar(char c);
std::string_view TypedText();
void ClearTypedText();
// True when the history ends with the keyword (case ignored); the history is then emptied.
bool TakeTypedKeyword(std::string_view keyword);

}  // namespace tovrane
