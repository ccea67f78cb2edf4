// What a part of the program asks of the shipped data, kept beside the code that asks: every id
// from `first` to `last` of a category of the battle texts, the lines it reads and what the text
// means there, the pictures it loads by name and the image records it draws. The shipped data
// must hold each one, and two
// uses that read the same text must mean the same thing by it (the content test,
// tests/shell/content/shipped_content_test.cpp, walks every list).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tovrane {

struct asked_text_t {
  std::int32_t category = 0;
  std::int32_t first = 0;
  std::int32_t last = 0;
  // The lines read: 1 the main text; n + 1 when variant n is read (a command's help is variant 1,
  // its refusal variant 3).
  std::int32_t lines = 1;
  // The arguments the text is formatted with, in order (the letters of
  // platform::FormatArgumentKinds: "i" an integer, "W" wide text); null when it is shown as it
  // stands. A shipped text may read a leading part of them, never more or others.
  const char* kinds = nullptr;
  std::string_view meaning;
};

// A picture a part of the program loads by its name ("battle\\radar" is "bmp\\battle\\radar.png").
struct asked_picture_t {
  std::u16string_view name;
  std::string_view use;
};

// Records `first` to `last` of the image table ("btImage") a part of the program draws.
struct asked_image_t {
  std::int32_t first = 0;
  std::int32_t last = 0;
  std::string_view use;
};

// Meanings of entries that the game data and the camp both read, each through its own variants.

namespace asked_meaning {
// 0x10A to 0x111: an append kind's words (variants 3 to 6 on a weapon, 8 to 11 on a protector;
// 0x10A the extra append) and, from 266, a condition's passive lines (variant 7 given, 12 warded off).
inline constexpr std::string_view append_family =
    "an append kind's words (variants 3-6, 8-11) and a condition's passive lines (variants 7, 12)";
// 0x69: the name of what is not known yet; variant 4 formats an unidentified item's category.
inline constexpr std::string_view unknown_name = "the name of what is not known yet (variant 4: with a category)";
inline constexpr std::string_view strengthens = "a passive strengthening a named thing (variant 1: its initial)";
inline constexpr std::string_view passive_kind20 = "passive kind 20's line (variant 1: its mark)";
inline constexpr std::string_view passive_kind21 = "passive kind 21's line (variant 1: its mark)";
}  // namespace asked_meaning

namespace data {
// What the game data itself asks: item names and their parts, drop names, equipment names.
std::span<const asked_text_t> asked_texts();
}  // namespace data

}  // namespace tovrane
