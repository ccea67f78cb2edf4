// The merge walk and its members.
#include "data/drop/drop_merge.h"

#include <functional>
#include <unordered_set>

#include "data/item/passives/unordered_multimap_ex.h"

namespace tovrane::data {
namespace {

using id_filter = std::function<bool(std::int32_t id)>;

// The shift is done unsigned so that a negative id gives 0x80 to 0xFF instead of a negative
// number.
std::int32_t top_byte(const std::int32_t id) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(id) >> 24); }

bool is_special(const std::int32_t id) { return top_byte(id) == drop_class_special; }
bool is_append(const std::int32_t id) { return id >= 0 && id < 0x1000000; }
bool is_item(const std::int32_t id) {
  // A negative id has a top byte of at least 0x80, which would pass every exclusion below.
  if (id < 0) return false;
  const std::int32_t top = top_byte(id);
  return top != 0 && top != drop_class_special && top != drop_class_26 && top != drop_class_29 && top != drop_class_2a;
}
// Class 0 takes nothing. Without that test, an unknown selector, which maps to 0, would match all
// ids below 0x1000000, the append ids.
id_filter of_class(const std::int32_t top) {
  return [top](std::int32_t id) { return top != 0 && top_byte(id) == top; };
}

// The difficulty table's enabled records, then the mode table's records of other ids.
void merge_walk(const std::int32_t d, const id_filter& takes, const std::function<void(const drop_record&)>& action) {
  std::unordered_set<std::int32_t, fnv1a_key_hash<std::int32_t>> seen;
  for (const drop_record& record : dropped_difficulty_records(d)) {
    if (!drop_mode_enabled(record)) continue;
    // The id is recorded before the filter is asked, so it hides the mode table's record of the
    // same id even when this one is not taken. A record skipped as disabled is not recorded, which
    // leaves its id open to the mode table.
    seen.insert(record.drop_id());
    if (takes(record.drop_id())) action(record);
  }
  // Mode records are not put through the enabled test, and their ids are not added to the set, so
  // an id repeated inside this table is reported each time.
  for (const drop_record& record : dropped_mode_records()) {
    if (seen.contains(record.drop_id())) continue;
    if (takes(record.drop_id())) action(record);
  }
}

void weighted(const std::int32_t level, const std::int32_t d, const id_filter& takes, weighted_id_list& out) {
  // Reserves on top of what the list already holds, since results are appended and the caller's
  // entries stay.
  out.entries.reserve(out.entries.size() + dropped_difficulty_records(d).size() + dropped_mode_records().size());
  merge_walk(d, takes, [&](const drop_record& record) {
    const double weight = dropped_weight(record, level);
    // Zero and negative weights are left out, so a record that cannot be drawn at this level takes
    // no place in the list.
    if (weight > 0.0) out.add(weight, record.drop_id());
  });
}

void scheduled(const std::int32_t level, const std::int32_t d, const id_filter& takes, std::vector<std::int32_t>& out) {
  merge_walk(d, takes, [&](const drop_record& record) {
    if (drop_schedule_applies(record, level)) out.push_back(record.drop_id());
  });
}

}  // namespace

std::int32_t drop_selector_class(const std::int32_t selector) {
  switch (selector) {
    case -1: return drop_class_29;
    case 0: return drop_class_26;
    case 1: return drop_class_2a;
    default: return 0;
  }
}

bool drop_schedule_applies(const drop_record& record, const std::int32_t level) {
  const std::int32_t low = record.group_level_low();
  // An inverted range, low above high, therefore never applies. Past this point level - low is
  // zero or more, so the remainder below is never negative.
  if (level < low || level > record.group_level_high()) return false;
  const std::int32_t step = record.group_step();
  // Must come before the remainder, which would divide by zero on a step of 0.
  if (step <= 0) return level == low;
  // With low 5, high 20 and step 5, levels 5, 10, 15 and 20 apply; level 12 does not, as 7 % 5 is
  // 2.
  return (level - low) % step == 0;
}

void drop_merged_records(const std::int32_t d, const std::function<void(const drop_record&)>& action) {
  merge_walk(d, [](std::int32_t) { return true; }, action);
}

void drop_weighted_specials(std::int32_t level, std::int32_t d, weighted_id_list& out) { weighted(level, d, is_special, out); }
void drop_weighted_items(std::int32_t level, std::int32_t d, weighted_id_list& out) { weighted(level, d, is_item, out); }
void drop_weighted_appends(std::int32_t level, std::int32_t d, weighted_id_list& out) { weighted(level, d, is_append, out); }
void drop_weighted_entries(std::int32_t level, std::int32_t d, std::int32_t selector, weighted_id_list& out) {
  // Selector 1 gives class 0x2A, so id 0x2A000005 is taken and 0x26000005 is not. The temporary
  // filter lives until the call returns, which is enough because the walk finishes inside it.
  weighted(level, d, of_class(drop_selector_class(selector)), out);
}

void drop_scheduled_specials(std::int32_t level, std::int32_t d, std::vector<std::int32_t>& out) {
  scheduled(level, d, is_special, out);
}
void drop_scheduled_items(std::int32_t level, std::int32_t d, std::vector<std::int32_t>& out) {
  scheduled(level, d, is_item, out);
}
void drop_scheduled_appends(std::int32_t level, std::int32_t d, std::vector<std::int32_t>& out) {
  scheduled(level, d, is_append, out);
}
void drop_scheduled_entries(std::int32_t level, std::int32_t d, std::int32_t selector, std::vector<std::int32_t>& out) {
  scheduled(level, d, of_class(drop_selector_class(selector)), out);
}

}  // namespace tovrane::data
