// The debug console's floor dump: the text it collects, the orders of its unit and floor-object
// lines and the pieces of a unit line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "tlib/text/basic_string.h"

namespace tovrane::data {
struct item_t;
}
namespace tovrane::battle::unit {
class unit_t;
class lower_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle {

// The console's text pieces: a number in decimal, a stored text (empty for none).
void append_decimal(std::u16string& out, std::int64_t value);
std::u16string plain_text(const wstring_t& text);

// Collects the dump's text and hands it to the log in pieces: a piece goes out when it passes
// 16,383 characters and at each flush, and only while the log switch is on.
class debug_dump_writer {
 public:
  static constexpr std::size_t flush_above = 0x3fff;
  static constexpr std::size_t wrap_at = 151;

  std::u16string& text() { return text_; }
  // "\r\n"; a flush when the text has grown past `flush_above`.
  void new_line();
  void flush();
  // " " and the word (nothing for an empty word); a new line once the line reached `wrap_at`.
  void append_wrapped(std::u16string_view word);

 private:
  std::u16string text_;
  std::size_t line_start_ = 0;
};

// The key of a unit's place in the dump: the player (-1, false), a valet (its order, its devil
// flag), everyone else (2147483647, false).
std::pair<std::int32_t, bool> dump_unit_key(const unit::unit_t& unit);
// Non-devils first, then the smaller number, then the smaller master id.
bool dump_unit_order(const unit::unit_t& a, const unit::unit_t& b);
// By master id, then items by their records, then by object id.
bool dump_lower_order(const unit::lower_t& a, const unit::lower_t& b);

// " L:+1+2" for the letter and the two bonuses, each made whole after a step of one unit in the
// last place away from zero; nothing when both are 0.
void write_bonus_pair(std::u16string& out, char16_t letter, double first, double second);

// The carried-item writer of an enemy's unit line: the separator (empty before the first item)
// and the item's long name; the separator becomes ",".
struct carried_item_writer {
  std::u16string& out;
  std::u16string separator;
  bool operator()(const data::item_t& item);
};

}  // namespace tovrane::battle
