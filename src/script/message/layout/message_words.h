// Small text services of the message texts: the global words ("#" and a number, read from the
// script variables "Result" and "Code"), the mark-up selector, the split of a brace token into
// its base and reading, the plain text of a message and its length for the scripts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tlib/text/grapheme.h"

class D3DFont;

namespace tovrane::script {

// Word 0 to 5: "Result"/"Code" as signed, unsigned and floating numbers (6 significant digits).
// Any other number logs and gives an empty text.
std::u16string GetGlobalWord(long number);
// Every "#" replaced by the word of the decimal number after it ("#" alone: word 0).
std::u16string expand_global_words(const char16_t* text);
// The number after a "#" as the C library reads a long (blanks, a sign, digits; clamped to the
// 32-bit range), 0 without digits. `end` (may be null) is where the scan goes on: after the
// digits, or at `text` without any.
long global_word_number(const char16_t* text, const char16_t** end);

// The mark-up a font's draw flags open: "{" always, "[" unless bit 26, "<" also with bit 25.
int Script_QualifySelector(std::uint32_t draw_flags, int opening);
// The selector over a font's draw flags; null: the current message window's font.
GRAPHEME::Selector message_selector(const D3DFont* font);

// Base and optional reading of a brace span; nothing for other closers, empty content or content
// that starts with "/".
struct BraceToken {
  GRAPHEME::SSEGMENT base{};
  std::optional<GRAPHEME::SSEGMENT> reading;
};
std::optional<BraceToken> split_brace_token(int closing, const GRAPHEME::SSEGMENT& span, const char16_t* text);

// Both with the mark-up of the current message window's font. The plain text: brace spans give
// their base, other spans nothing, line breaks "\n". The length, type 1: bytes in the language's
// code page; 2: graphemes; else code units; a line break counts 1. length -1: up to the NUL.
std::u16string message_plain_text(const char16_t* text, std::int32_t length = -1);
std::int32_t message_length(std::int32_t length, const char16_t* text, std::int32_t type);

}  // namespace tovrane::script
