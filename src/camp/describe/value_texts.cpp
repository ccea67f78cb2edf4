// Equipment value, modifier summary and price texts.
#include "camp/describe/value_texts.h"

#include <array>
#include <cstdlib>
#include <string>

#include "camp/describe/line_list.h"
#include "camp/describe/passive_lines.h"
#include "camp/system/system.h"
#include "data/bridge/io_interface.h"
#include "data/item/passives/item_passives.h"
#include "data/item/passives/item_stats.h"
#include "data/rules/prices.h"
#include "platform/kernel/strings.h"
#include "tlib/rounding.h"
#include "tlib/text/string_format.h"

namespace tovrane::camp {
namespace {

// Builds the value and price texts of an item and places them through the viewer.
// equipment_value_cell chooses by the master record's type: 6 gets a label and one number, 7 and 8
// get weapon_value_text followed by modifier_summary_text, and other equipment gets the summary
// alone. The summary writes stat modifiers first and element sums second, because the short form
// of the sums depends on whether a stat came before. Amounts are added as doubles and brought into
// 32-bit range just before they are printed. item_value_cell works apart from this and fills the
// price row.
constexpr std::int32_t kValueRow = 13;
constexpr double kValueColumn = 2.0;
constexpr std::uint8_t kNoPrice = 0x02;  // master flags byte
constexpr std::uint32_t kSecondLabel = 0x10;  // a weapon's attribute flags
constexpr char16_t kGain[] = u"[3f7fff]";
constexpr char16_t kLoss[] = u"[ff3f3f]";

std::u16string decimal(const std::int32_t value) { return platform::Utf8ToUtf16(std::to_string(value)); }
// "+" before a positive number.
std::u16string signed_decimal(const std::int32_t value) { return (value > 0 ? u"+" : u"") + decimal(value); }

// The active unit's status from the camp's data bridge (zeros without one).
data::item_stats_t active_unit_status(balloon_viewer_t& viewer) {
  // Zeroed first, so a viewer whose owner has no io_view still yields a usable status.
  data::item_stats_t status{};
  if (io_t* const io = viewer.owner().io_view) io->active_status(&status);
  return status;
}

// Type 8 is decided before the flag is looked at, so kSecondLabel has no effect on it; a type 7
// record with 0x10 set gets text 215, without it 213.
std::int32_t value_label(const info::unitinf_t& master) {
  if (master.type() == 8) return 214;
  return (static_cast<std::uint32_t>(master.class_or_stack()) & kSecondLabel) != 0 ? 215 : 213;
}

// The label, then text 212 (comparison) or text 211 with the value and its bonus.
std::u16string weapon_value_text(balloon_viewer_t& viewer, const data::item_t& item, const std::int32_t difference) {
  double base_value = 0.0;
  double passive_bonus = 0.0;
  double level = 0.0;
  data::item_stats_t stats{};
  item_stat_values(item, base_value, stats, passive_bonus, level, active_unit_status(viewer), false);
  const std::int32_t base = saturate_to_int32(base_value);
  // The two parts are added before conversion, so their fractions count together: 0.5 and 0.5 give
  // 1.
  const std::int32_t bonus = saturate_to_int32(level + passive_bonus);
  std::u16string text(text_view(message_text(value_label(*item.info))));
  if (difference != 0) {
    const char16_t* const mark = difference < 0 ? kLoss : kGain;
    // The cast makes the whole sum a double, so three large integers cannot overflow. With base
    // 120, bonus 15 and difference -10 the total is 125 and the mark is kLoss.
    const std::int32_t total = saturate_to_int32(static_cast<double>(base) + bonus + difference);
    const wstring_t pattern = message_text(212);
    // The type string must match the arguments one by one, W for a wide string and i for an
    // integer. The colour mark is passed twice, ahead of the total and ahead of the difference.
    text += text_view(format_text(pattern.c_str(), "WiiiWi", mark, total, bonus, base, mark, difference));
  } else {
    const std::int32_t sum = saturate_to_int32(static_cast<double>(base) + bonus);
    // The sign goes to the pattern as its own string, so the base is passed without it: base -5
    // and bonus 8 give 3, 8, "-", 5. INT32_MIN has no positive counterpart, hence the replacement.
    const std::int32_t magnitude = base == INT32_MIN ? INT32_MAX : std::abs(base);
    const wstring_t pattern = message_text(211);
    text += text_view(format_text(pattern.c_str(), "iiWi", sum, bonus, base >= 0 ? u"+" : u"-", magnitude));
  }
  return text;
}

// The summary begins with the used fields of the modifier word, summed per stat; true when a
// stat was written.
bool write_stat_modifiers(const info::unitinf_t& master, std::u16string& out) {
  const auto word = static_cast<std::uint32_t>(master.growth_id());
  const std::array<double, 4> amounts{master.base_stat(1), master.base_stat(2), master.base_stat(3),
                                      master.exp_value()};
  std::array<double, 4> flat{};
  std::array<double, 4> rate{};
  for (std::size_t field = 0; field < 4; ++field) {
    // Each field is four bits, lowest first: bit 3 marks it used, bit 2 picks rate over flat, bits
    // 0-1 name the stat. In word 0xD8, field 0 (8) adds base_stat(1) flat to stat 0, and field 1
    // (0xD) adds base_stat(2) as a rate to stat 1; a rate of 0.25 prints "+25%".
    const std::uint32_t bits = word >> (4 * field) & 0xfu;
    if ((bits & 0x8u) == 0) continue;
    ((bits & 0x4u) != 0 ? rate : flat)[bits & 0x3u] += amounts[field];
  }
  bool written = false;
  for (std::int32_t stat = 0; stat < 4; ++stat) {
    const std::int32_t f = saturate_to_int32(flat[static_cast<std::size_t>(stat)]);
    const std::int32_t p = saturate_to_int32(rate[static_cast<std::size_t>(stat)] * 100.0);
    // Tested after conversion, so amounts that cancel out or convert to 0 write nothing and do not
    // count as a written stat.
    if (f == 0 && p == 0) continue;
    out += text_view(message_text(293 + stat));
    if (p != 0) out += signed_decimal(p) + u"%";
    if (f != 0) out += signed_decimal(f);
    out += u" ";
    written = true;
  }
  return written;
}

}  // namespace

wstring_t modifier_summary_text(const data::item_t& item) {
  std::u16string out;
  const bool stat_written = item.info != nullptr && write_stat_modifiers(*item.info, out);
  std::array<std::int32_t, 3> sums{};
  scan_passive_kind(5, data::item_passives(item, 0, true), element_rate_sum_filter{sums});
  if (sums[0] == 0 && sums[1] == 0 && sums[2] == 0) return to_text(out);
  // All three sums are equal and non-zero here, so the three source names share one amount: 10,
  // 10, 10 ends in a single "+10% ". Without a stat before them, the loop below writes each source
  // with its own amount.
  if (stat_written && sums[0] == sums[1] && sums[1] == sums[2]) {
    for (std::int32_t source = 0; source < 3; ++source) out += text_view(category_text(3, source));
    out += text_view(message_text(216));
    out += signed_decimal(sums[0]) + u"% ";
    return to_text(out);
  }
  for (std::int32_t source = 0; source < 3; ++source) {
    const std::int32_t sum = sums[static_cast<std::size_t>(source)];
    if (sum == 0) continue;
    out += text_view(category_text(3, source));
    out += text_view(message_text(216));
    out += signed_decimal(sum) + u"% ";
  }
  return to_text(out);
}

std::int32_t equipment_value_cell(balloon_viewer_t& viewer, const balloon_viewer_t::entry_handle& handle,
                                  const data::item_t& item, const std::int32_t difference) {
  const std::int32_t kind = item.info != nullptr ? item.info->type() : 0;
  std::u16string cell;
  // A null record gives kind 0, so the branches for 6, 7 and 8 can use item.info freely. This one
  // ignores the difference and cuts the fraction: 12.9 shows as 12.
  if (kind == 6) {
    cell = std::u16string(text_view(message_text(213))) + decimal(truncate_to_int32(item.info->base_stat(0)));
    return viewer.add_text_left(handle, kValueRow, to_text(cell), true, 0, kValueColumn);
  }
  if (kind == 7 || kind == 8) {
    cell = weapon_value_text(viewer, item, difference) + std::u16string(text_view(modifier_summary_text(item)));
    return viewer.add_text_left(handle, kValueRow, to_text(cell), true, 0, kValueColumn);
  }
  if (!item.is_equipment()) return kValueRow;
  // The cell is placed even if the summary is empty; it then holds a single space.
  cell = std::u16string(text_view(modifier_summary_text(item))) + u" ";
  return viewer.add_text_left(handle, kValueRow, to_text(cell), true, 0, kValueColumn);
}

std::int32_t item_value_cell::operator()() const {
  const std::u16string label = std::u16string(text_view(label_markup)) + std::u16string(text_view(message_text(224)));
  viewer.add_text_right(handle, 17, to_text(label), true, column - gap);
  std::u16string value = u"----";
  // The dashes stay for an item without a record or with the no-price flag; the record is
  // dereferenced only after the null test.
  if (item.info != nullptr && (item.info->item_flags() & kNoPrice) == 0)
    value = decimal(data::item_sell_price(*item.info, &item));
  return viewer.add_text_right(handle, 17, to_text(value), true, column);
}

}  // namespace tovrane::camp
