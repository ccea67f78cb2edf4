/*
 * Turns a mask of floor bits into one phrase for display. The bits are checked in the fixed order
 * of a small table, each set bit is looked up as a text, and the texts found are joined through
 * patterns with two "%s" slots. A single name is returned as it is and two names take one pattern.
 * Longer lists grow from the left, the phrase so far filling the first slot each time.
 */
#include "battle/logic/report/floor_bit_names.h"

#include <array>
#include <vector>

#include "data/text/bt_text.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::uint32_t trap_bit = 0x08;
constexpr std::uint32_t trap_like_bit = 0x10;  // dropped when the trap bit is set

struct named_bit_t {
  std::uint32_t bit;
  std::int32_t text;
};
// The order the names are listed in.
constexpr std::array<named_bit_t, 6> named_bits = {
    {{0x02, 300}, {0x04, 301}, {trap_like_bit, 303}, {trap_bit, 302}, {0x20, 304}, {0x40, 305}}};

// The list patterns: the first pair, a further name, the last name.
constexpr std::int32_t pair_pattern_text = 297;
constexpr std::int32_t middle_pattern_text = 298;
constexpr std::int32_t last_pattern_text = 299;

std::u16string_view floor_text(const std::int32_t id) {
  const wstring_t& text = bt_text_wide(find_bt_text(0, id));
  return text.empty() ? std::u16string_view() : std::u16string_view(text.c_str(), text.length());
}

}  // namespace

std::u16string fill_two_names(const std::u16string_view pattern, const std::u16string_view first,
                              const std::u16string_view second) {
  std::u16string out;
  out.reserve(pattern.size() + first.size() + second.size());
  int filled = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // The bound on `i + 1` lets a lone "%" at the very end be copied like any other character.
    // Inserted names are not scanned again, so a "%s" inside a name stays as written.
    if (filled < 2 && pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u's') {
      out += filled == 0 ? first : second;
      ++filled;
      ++i;
      continue;
    }
    out += pattern[i];
  }
  return out;
}

std::optional<std::u16string> floor_bit_names(std::uint32_t mask) {
  // A mask of 0x18 becomes 0x08 here, so only text 302 is listed.
  if ((mask & trap_bit) != 0) mask &= ~trap_like_bit;
  std::vector<std::u16string_view> names;
  for (const named_bit_t& named : named_bits) {
    if ((mask & named.bit) == 0) continue;
    const std::u16string_view name = floor_text(named.text);
    // A bit whose text is empty is dropped here, so the counts below choose the pattern by the
    // names that can be shown.
    if (!name.empty()) names.push_back(name);
  }
  if (names.empty()) return std::nullopt;
  if (names.size() == 1) return std::u16string(names[0]);
  const std::u16string_view last_pattern = floor_text(last_pattern_text);
  if (names.size() == 2) {
    // Compared unit by unit: UTF-16 order.
    const bool pair_form = floor_text(middle_pattern_text) < last_pattern;
    return fill_two_names(pair_form ? floor_text(pair_pattern_text) : last_pattern, names[0], names[1]);
  }
  std::u16string text = fill_two_names(floor_text(pair_pattern_text), names[0], names[1]);
  // With names A, B, C and D the pair pattern has joined A and B, this loop adds only C, and D is
  // left for the last pattern. With three names the loop does not run.
  for (std::size_t i = 2; i + 1 < names.size(); ++i) {
    text = fill_two_names(floor_text(middle_pattern_text), text, names[i]);
  }
  return fill_two_names(last_pattern, text, names.back());
}

}  // namespace tovrane::battle::logic
