// The typed-text history: the last characters typed into the main window (WM_CHAR), oldest
// dropped first. Screens look for typed keywords at its end, ignoring case, and empty it on a
// match before they act. Main thread only.
#pragma once

#include <cstddef>
#include <string_view>

namespace tovrane {

// Characters the history holds at most (one more byte ends it).
inline constexpr std::size_t TypedTextCapacity = 79;

// Appends one character, dropping the oldest when the history is full.
void AppendTypedText(char character);
// The history, oldest character first.
std::string_view TypedText();
// Whether the history ends with the keyword, compared without regard to case.
bool TypedTextEndsWith(std::string_view keyword);
// Empties the history.
void ClearTypedText();

}  // namespace tovrane
