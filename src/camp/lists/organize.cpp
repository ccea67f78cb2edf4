// The organize order and its stable sort.
#include "camp/lists/organize.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "data/info/skill_records.h"
#include "data/item/containers/container_helpers.h"
#include "data/item/record/item_record.h"

namespace tovrane::camp {
namespace {

// Puts item records in order by comparing pairs through a chain of keys, where the first key that
// differs decides and later ones are not looked at. The sort builds short runs in place by
// insertion, then merges neighbouring runs of doubling width through one shared buffer. Value
// comparisons depend on the status values in the reference, so the same records can come out
// differently for another character. Organizing a container merges its stacks before sorting,
// because stack size is the last key.
constexpr std::ptrdiff_t kInsertionRun = 32;
constexpr std::size_t kBufferRecords = 146;  // grows for longer runs
// Stands in for both the order key and the type of an item without info. As the largest 32-bit
// signed value it sorts such an item behind any smaller key, and two such items tie.
constexpr std::int32_t kOrganizeNoMaster = 0x7fffffff;

int organize_three_way(const auto a, const auto b) { return a < b ? -1 : (b < a ? 1 : 0); }

std::uint32_t organize_wearer_key(const data::item_t& item, const std::int32_t reference) {
  // Larger than any key built below, which can reach at most 0x1ffffff, so unworn items and items
  // that are not equipment come after worn pieces and tie with each other here.
  if (!item.is_equipment() || item.owner() == 0) return 0xfffffffe;
  // Bit 24 separates the reference character's gear from everyone else's. With reference 5, owner
  // 5 gives key 5 and owner 3 gives 0x1000003, so the piece of owner 5 goes first despite the
  // higher number.
  const std::uint32_t other = item.owner() == reference ? 0 : 0x1000000;
  return other | (static_cast<std::uint32_t>(item.owner()) & 0xffffff);
}

std::int32_t organize_order_key(const data::item_t& item) {
  return item.info ? static_cast<std::int32_t>(item.info->record_order()) : kOrganizeNoMaster;
}
std::int32_t organize_type(const data::item_t& item) { return item.info ? item.info->type() : kOrganizeNoMaster; }

// The positive further words of a piece of equipment (the second only with two slots), plus
// one for the extra append.
int organize_positive_words(const data::item_t& item) {
  int count = item.append(0) > 0 ? 1 : 0;
  if (item.info && (item.info->item_flags() & data::master_two_slots) != 0 && item.append(1) > 0) ++count;
  if ((item.flags & data::item_extra_append) != 0) ++count;
  return count;
}

double organize_item_total(const data::item_t& item, const data::item_stats_t& status) {
  data::item_stats_t totals{};
  data::item_add_stats(item, totals, status, false);
  // Rounding the sum makes near-equal items tie: totals of 9.8 and 10.2 both become 10, and the
  // later keys or the input order decide.
  return std::nearbyint(totals[0] + totals[1] + totals[2] + totals[3]);
}

float skill_float(const info::skillinf_t& skill, const std::size_t offset) { return skill.field<float>(offset); }

double value_a(const info::skillinf_t& skill, const data::item_stats_t& s) {
  // The flag bits are tested in the order 0x10, 4, 8, 2 and the first one set wins, so 0x14 uses
  // the base alone. With none of them set, s[1] is added.
  const std::uint32_t flag = static_cast<std::uint32_t>(skill.effect_value1()) & 0xff;
  const double m = skill_float(skill, 52), base = skill_float(skill, 56);
  double v;
  if (flag & 0x10) v = base;
  else if (flag & 4) v = base + s[0];
  else if (flag & 8) v = s[0] * 0.5 + base;
  else if (flag & 2) v = base + s[3];
  else v = base + s[1];
  // The floor of 1 applies both before and after the multiplier. With flag 4, base 10, s[0] = 20
  // and m = 1.5 the result is 45; with a sum of -5 and m = 2 it is 2.
  return std::max(1.0, std::max(1.0, v) * m);
}

double value_b(const info::skillinf_t& skill, const data::item_stats_t& s) {
  const std::int32_t selector = skill.effect_value3();
  // Selectors 1 to 4 pick status values 0 to 3. For any other selector the stat is 0, which leaves
  // base * factor.
  const double stat = selector >= 1 && selector <= 4 ? s[static_cast<std::size_t>(selector - 1)] : 0.0;
  const double m = skill_float(skill, 52), base = skill_float(skill, 56), factor = skill_float(skill, 60);
  return std::max(1.0, (m * stat + base) * factor);
}

// The value key of two plain items from their skill records; nothing when it does not decide.
std::optional<int> skill_value_order(const data::item_t& a, const data::item_t& b, const data::item_stats_t& s) {
  const info::skillinf_t* const sa = info::skillinf_find(a.id);
  const info::skillinf_t* const sb = info::skillinf_find(b.id);
  // An empty result is read by organize_value_order as a tie, so items without skill records or
  // with unlike effects fall through to the stack comparison.
  if (!sa || !sb || sa->effect_type() != sb->effect_type()) return std::nullopt;
  if (sa->effect_type() == 2) return organize_three_way(value_a(*sa, s), value_a(*sb, s));
  if (sa->effect_type() == 3 && sa->effect_value2() == sb->effect_value2()) {
    return organize_three_way(value_b(*sa, s), value_b(*sb, s));
  }
  return std::nullopt;
}

int organize_value_order(const data::item_t& a, const data::item_t& b, const data::item_stats_t& s) {
  const bool ea = a.is_equipment(), eb = b.is_equipment();
  // Lower totals go first. Two items of type 6 are compared by totals as well, even when they are
  // not equipment.
  if ((ea && eb) || (organize_type(a) == 6 && organize_type(b) == 6)) return organize_three_way(organize_item_total(a, s), organize_item_total(b, s));
  if (!ea && !eb) return skill_value_order(a, b, s).value_or(0);
  // In a mixed pair the equipment goes after the other item.
  return ea ? 1 : -1;
}

template <class Before>
void insertion_sort(data::item_t* first, data::item_t* last, const Before& before) {
  if (first == last) return;
  for (data::item_t* next = first + 1; next != last; ++next) {
    data::item_t value = *next;
    data::item_t* hole = next;
    // This check also bounds the loop below: once `value` is known not to go before *first, the
    // backward walk stops there at the latest and needs no test for the start of the run.
    if (before(value, *first)) {
      std::move_backward(first, next, next + 1);
      hole = first;
    } else {
      for (data::item_t* previous = hole - 1; before(value, *previous); --previous) {
        *hole = std::move(*previous);
        hole = previous;
      }
    }
    *hole = std::move(value);
  }
}

// Merges [first, middle) and [middle, last) through the buffer; the left run goes first on ties.
template <class Before>
void merge_runs(data::item_t* first, data::item_t* middle, data::item_t* last, std::vector<data::item_t>& buffer,
                const Before& before) {
  // Only the left run is copied out. Output cannot overwrite an unread right record, because `out`
  // reaches `middle` only once the left run is used up.
  buffer.assign(first, middle);
  data::item_t* left = buffer.data();
  data::item_t* const left_end = left + buffer.size();
  data::item_t* out = first;
  while (left != left_end && middle != last) *out++ = before(*middle, *left) ? *middle++ : *left++;
  // Right records that remain are already in place, so only the rest of the left run has to be
  // copied.
  std::copy(left, left_end, out);
}

}  // namespace

int organize_compare(const data::item_t& a, const data::item_t& b, const organize_reference_t& reference) {
  if (const int c = organize_three_way(organize_wearer_key(a, reference.unit), organize_wearer_key(b, reference.unit))) return c;
  bool both_identified = data::item_is_identified(a) && data::item_is_identified(b);
  if (!both_identified) {
    // Two items of different categories skip the identification key and are treated as identified,
    // which also lets the value key run. In the same category, or without info on either side, an
    // identified item goes before an unidentified one, and two unidentified ones never reach the
    // value key.
    const bool other_families = a.info && b.info && a.info->category() != b.info->category();
    if (other_families) {
      both_identified = true;
    } else if (const int c = organize_three_way(data::item_is_identified(a) ? 0 : 1, data::item_is_identified(b) ? 0 : 1)) {
      return c;
    }
  }
  if (const int c = organize_three_way(organize_order_key(a), organize_order_key(b))) return c;
  if (const int c = organize_three_way(organize_type(a), organize_type(b))) return c;
  // A type of 7 can only come from an item with info, since a missing one yields
  // kOrganizeNoMaster, so both info pointers can be read here.
  if (organize_type(a) == 7 && organize_type(b) == 7) {
    if (const int c = organize_three_way(static_cast<std::uint32_t>(a.info->class_or_stack()),
                                static_cast<std::uint32_t>(b.info->class_or_stack()))) {
      return c;
    }
  }
  if (a.is_equipment() && b.is_equipment()) {
    // The arguments are swapped so that the piece with more positive words goes first; the stack
    // comparison at the end does the same for larger stacks.
    if (const int c = organize_three_way(organize_positive_words(b), organize_positive_words(a))) return c;
  }
  if (both_identified) {
    if (const int c = organize_value_order(a, b, reference.status)) return c;
  }
  if (!a.is_equipment() && !b.is_equipment()) return organize_three_way(b.stack(), a.stack());
  return 0;
}

void organize_sort(std::vector<data::item_t>& records, const organize_reference_t& reference) {
  const auto before = [&reference](const data::item_t& a, const data::item_t& b) {
    return organize_compare(a, b, reference) < 0;
  };
  data::item_t* const first = records.data();
  const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(records.size());
  for (std::ptrdiff_t start = 0; start < count; start += kInsertionRun) {
    insertion_sort(first + start, first + std::min(count, start + kInsertionRun), before);
  }
  std::vector<data::item_t> buffer;
  buffer.reserve(kBufferRecords);
  for (std::ptrdiff_t width = kInsertionRun; width < count; width *= 2) {
    // A last run without a partner stays where it is until a wider pass. With 70 records the runs
    // are 32, 32 and 6; width 32 merges the first two, and width 64 merges the 6 in.
    for (std::ptrdiff_t start = 0; start + width < count; start += 2 * width) {
      merge_runs(first + start, first + start + width, first + std::min(count, start + 2 * width), buffer, before);
    }
  }
}

void organize_container(data::item_container_t& container, const organize_reference_t& reference) {
  // Must come before the sort: merging changes stack sizes, and sorting first would order the
  // records by sizes that no longer hold.
  data::item_consolidate_stacks(container);
  organize_sort(container.records, reference);
}

}  // namespace tovrane::camp
