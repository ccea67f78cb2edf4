// The text rules of the message log: the whitespace set and the blank tests, a message text
// cleaned of its mark-up and split into lines, and the fold into at most three lines with its
// join and trim. The regular expressions are compiled once, on first use. Main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovrane::script {

// The language's whitespace text (localised system text 13, the built-in list's when missing).
std::u16string_view log_whitespace_set();
// Every character of the line is in the whitespace set (true for an empty line).
bool log_only_whitespace(std::u16string_view line);
// The line's plain text (colour and icon codes stripped) and its length.
std::u16string log_plain_text(std::u16string_view line);
// The plain text is empty or made of whitespace (\s and the whitespace set) only.
bool log_line_blank(std::u16string_view line);

// A message's lines: icon codes removed, split at line breaks (empty lines vanish) and the line
// mark-up ("&" with an optional "-" and a word character in front; "*", "@", "+", "!") removed.
// An empty text gives one empty line. Throws std::runtime_error when a match runs past the
// regular-expression engine's limits.
std::vector<std::u16string> log_message_lines(std::u16string_view text);

// Leading and trailing whitespace and complete colour commands skipped; a colour code seen in
// front is carried ("[%s]%s"), else the rest is trimmed of \s and the whitespace set.
std::u16string log_trim(std::u16string_view line);
// The trimmed lines, joined by " []" (a space and a colour reset).
std::u16string log_join(const std::u16string* first, const std::u16string* last);
// More than three lines: blank lines dropped, then at most three kept around the first longest.
std::vector<std::u16string> log_fold(std::vector<std::u16string> lines);

}  // namespace tovrane::script
