// Passive effect lines: the kind walk and the line builders.
#include "camp/describe/passive_lines.h"

#include <climits>
#include <cmath>
#include <exception>
#include <string>

#include "platform/kernel/wide_regex.h"
#include "tlib/rounding.h"
#include "tlib/text/string_format.h"

namespace tovrane::camp {
namespace {

// Turns passive records into description lines. scan_passive_kind feeds the records of one kind to
// a filter, and the filters read a few fields, choose a text by sign or parameter, and count the
// result into the list they refer to. Since repeated holdings are fed repeatedly, the line counts
// follow the set's counts. The filters hold references, so the lists and sums must outlive the
// walk.
constexpr std::int32_t kCarriedItemName = 0x21000062;

// "%d%%" of a, or "%d%%%-d" of a and b when b is not 0 (at most 255 characters).
wstring_t percent_text(const std::int32_t a, const std::int32_t b) {
  // For a = 10 and b = 5 the result is "10%5"; with b = 0 it is "10%".
  WCHAR buffer[256];
  if (b != 0) {
    format_wstring256(buffer, u"%d%%%-d", a, b);
  } else {
    format_wstring256(buffer, u"%d%%", a);
  }
  return wstring_t(buffer);
}

// Text `up` with the name when the value or the rate rises, then `down` when one falls.
void count_change_lines(text_line_list& list, const info::passiveinf_t& record, const wstring_t& name,
                        const std::int32_t up, const std::int32_t down) {
  // Value and rate are judged together, so a record that raises both adds one line. If they have
  // opposite signs, both lines appear, the rising one first.
  const float value = passive_value(record);
  const float rate = passive_rate(record);
  if (!(value != 0.0f) && !(rate != 0.0f)) return;  // both 0 (NaN counts as neither)
  if (value > 0.0f || rate > 0.0f) count_text_line(list, message_with_text(up, name));
  if (value < 0.0f || rate < 0.0f) count_text_line(list, message_with_text(down, name));
}

}  // namespace

// A holding with count 3 calls the filter three times, which is what makes summing filters add up
// correctly. Holdings without a record are skipped, and a kind that is not held returns false.
bool scan_passive_kind(const std::int32_t kind, const data::passive_map& set, const passive_line_filter& filter) {
  for (const auto& [entry, count] : set.equal_range(static_cast<info::passive>(kind))) {
    if (entry.record == nullptr) continue;
    for (unsigned i = 0; i < count; ++i) {
      if (filter(*entry.record)) return true;
    }
  }
  return false;
}

bool passive_set_has_param(const std::int32_t kind, const std::int32_t value, const data::passive_map& set) {
  for (const auto& [entry, count] : set.equal_range(static_cast<info::passive>(kind))) {
    if (entry.record != nullptr && passive_first_param(*entry.record) == value) return true;
  }
  return false;
}

bool passive_set_has_kind(const std::int32_t kind, const data::passive_map& set) {
  return data::map_has_kind(static_cast<info::passive>(kind), set);
}

std::int32_t round_half_away(const double value) {
  // Adding or subtracting a half before the cut to an integer sends 2.5 to 3 and -2.5 to -3.
  const std::int32_t rounded = saturate_to_int32(value >= 0.0 ? value + 0.5 : value - 0.5);
  // Callers negate the result to print a fall as a positive number, and INT32_MIN has no positive
  // counterpart.
  return rounded == INT32_MIN ? -INT32_MAX : rounded;
}

// The pattern needs at least one character between the brackets, so "[]" stays. Each match is
// replaced by the same colour, whatever it held before.
wstring_t recolour_markup(const wstring_t& text, const std::u16string_view colour) {
  // Compiled once; it lives until the program ends.
  static const platform::WideRegex colour_markup(u"\\[[^\\]]+\\]");
  try {
    return to_text(colour_markup.ReplaceAll(text_view(text), colour));
  } catch (const std::exception&) {
    // A failed replacement costs the new colour but keeps the line.
    return text;
  }
}

// The amount only selects colour and list; its size is never printed. A missing variant is empty
// and gets dropped when counted.
bool kind_variant_line::operator()(const info::passiveinf_t& record) const {
  if (passive_first_param(record) != wanted) return false;
  const wstring_t text = message_variant(text_id, variant);
  if (amount == 0) {
    count_text_line(plain, text);
  } else {
    count_text_line(coloured, recolour_markup(text, amount > 0 ? u"[0000ff]" : u"[ff0000]"));
  }
  return false;
}

// Both checks come before the walk, so a kind that is not indexed by its first parameter adds
// nothing even if the set holds it.
void scan_kind_lines::operator()(const std::int32_t kind, const std::int32_t wanted, const std::int32_t text_id,
                                 const std::int32_t variant, const std::int32_t amount) const {
  if (!data::passive_kind_tested(kind)) return;
  if (!passive_set_has_param(kind, wanted, set)) return;
  scan_passive_kind(kind, set, kind_variant_line{wanted, amount, text_id, variant, coloured, plain});
}

bool rate_change_lines::operator()(const info::passiveinf_t& record) const {
  if (passive_first_param(record) != 1) return false;
  // Rounding absorbs float error: 0.29 is stored slightly low, giving about 28.999999, and still
  // becomes 29.
  const std::int32_t r = round_half_away(static_cast<double>(passive_rate(record)) * 100.0);
  const std::int32_t v = round_half_away(passive_value(record));
  if (r == 0 && v == 0) return false;
  wstring_t up;
  wstring_t down;
  // The rate decides the direction and the value follows as a second number. Rate -0.1 with value
  // -5 becomes "10%5" in text 240. Only when the rate rounds to 0 does the value stand alone, so
  // value 5 gives "5%" in text 239.
  if (r > 0) {
    up = percent_text(r, v);
  } else if (r < 0) {
    down = percent_text(-r, -v);
  } else if (v > 0) {
    up = percent_text(v, 0);
  } else {
    down = percent_text(-v, 0);
  }
  if (!up.empty()) count_text_line(list, message_with_text(239, up));
  if (!down.empty()) count_text_line(list, message_with_text(240, down));
  return false;
}

bool named_change_lines::operator()(const info::passiveinf_t& record) const {
  const wstring_t name = passive_first_param(record) == 1 ? categorized_text(kCarriedItemName) : message_text(221);
  count_change_lines(list, record, name, 239, 240);
  return false;
}

bool target_change_lines::operator()(const info::passiveinf_t& record) const {
  const wstring_t name = passive_third_param(record) == 1 ? categorized_text(kCarriedItemName) : wstring_t();
  count_change_lines(list, record, name, 251, 252);
  return false;
}

// Unlike count_change_lines, value and rate get separate lines with their own names, so a record
// raising both adds two.
bool pair_change_lines::operator()(const info::passiveinf_t& record) const {
  const float value = passive_value(record);
  const float rate = passive_rate(record);
  if (value > 0.0f) count_text_line(list, message_with_text(249, message_text(218)));
  if (value < 0.0f) count_text_line(list, message_with_text(250, message_text(218)));
  if (rate > 0.0f) count_text_line(list, message_with_text(249, message_text(219)));
  if (rate < 0.0f) count_text_line(list, message_with_text(250, message_text(219)));
  return false;
}

bool element_rate_sum_filter::operator()(const info::passiveinf_t& record) const {
  if (passive_second_param(record) != 1) return false;
  const std::int32_t element = passive_first_param(record);
  // The element is used as an index into three sums, so this range check must come first.
  if (element < 0 || element > 2) return false;
  // Cut, not rounded, for each record before adding: a rate of 0.29 contributes 28 here.
  const std::int32_t added = saturate_to_int32(static_cast<double>(passive_rate(record)) * 100.0);
  std::int32_t& sum = sums[static_cast<std::size_t>(element)];
  // Adding in double and saturating afterwards keeps the sum from overflowing.
  sum = saturate_to_int32(static_cast<double>(sum) + added);
  return false;
}

}  // namespace tovrane::camp
