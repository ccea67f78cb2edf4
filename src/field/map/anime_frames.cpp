// Animation frame names.
#include "field/map/anime_frames.h"

#include <algorithm>

namespace tovrane {
namespace {

// Names frame k of a texture by splitting the file name into stem, trailing digits and extension,
// adding k to the digits' value and joining the parts again.
constexpr std::uint64_t NumberLimit = 2147483647;

std::u16string Digits(std::uint64_t value, const std::size_t width) {
  std::u16string text;
  // The loop body runs at least once, so 0 gives "0" even with width 0.
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  if (text.size() < width) text.insert(0, width - text.size(), u'0');
  return text;
}

}  // namespace

std::u16string AnimeFrameName(const std::u16string_view texture_file, const std::uint32_t k) {
  const std::size_t dot = texture_file.find_last_of(u'.');
  const std::u16string_view name = dot == std::u16string_view::npos ? texture_file : texture_file.substr(0, dot);
  const std::u16string_view extension = dot == std::u16string_view::npos ? std::u16string_view() : texture_file.substr(dot);
  std::size_t first_digit = name.size();
  while (first_digit > 0 && name[first_digit - 1] >= u'0' && name[first_digit - 1] <= u'9') --first_digit;
  const std::size_t width = name.size() - first_digit;
  if (width >= AnimeFrameNameUnits) return {};  // the digits alone cannot fit
  std::uint64_t start = 0;
  // For wave09.png and k = 1, width is 2 and start 9, which gives wave10.png; wave99.png grows to
  // wave100.png. Clamping at each step keeps a long run of digits from overflowing.
  for (std::size_t i = first_digit; i < name.size(); ++i)
    start = std::min(NumberLimit, start * 10 + static_cast<std::uint64_t>(name[i] - u'0'));
  std::u16string frame(name.substr(0, first_digit));
  frame += Digits(std::min(NumberLimit, start + k), width);
  frame += extension;
  if (frame.size() >= AnimeFrameNameUnits) return {};
  return frame;
}

}  // namespace tovrane
