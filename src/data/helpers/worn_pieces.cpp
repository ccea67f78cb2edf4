// Walks over worn pieces, their stat bonus, and the choice of the best matching record.
#include "data/helpers/worn_pieces.h"

#include "data/item/passives/item_stats.h"

namespace tovrane::data {
namespace {

std::int32_t master_type(const item_t& item) { return item.info != nullptr ? item.info->type() : 0; }

// A record's level for the match: the level word in the equipment form, else 0.
std::int32_t match_level(const item_t& item) { return item.is_equipment() ? item.level() : 0; }

bool qualifies(const item_t& item, const std::int32_t id, const std::int32_t level) {
  if (id == 0 || item.id != id) return false;
  const bool unmarked = (item.flags & (item_unidentified | item_identified)) == 0;
  const bool known = unmarked && item.info != nullptr && (item.info->item_flags() & master_identified) != 0;
  if (!known && (item.flags & item_identified) == 0) return false;
  return match_level(item) == level;
}

// The level plus the positive append values (both slots with a two-slot master), plus 1 for the
// extra append; 0 outside the equipment form.
std::int64_t score(const item_t& item) {
  if (!item.is_equipment()) return 0;
  std::int64_t value = item.level();
  const bool two_slots = item.info != nullptr && (item.info->item_flags() & master_two_slots) != 0;
  for (int slot = 0; slot < (two_slots ? 2 : 1); ++slot) value += item.append(slot) > 0 ? 1 : 0;
  if ((item.flags & item_extra_append) != 0) ++value;
  return value;
}

}  // namespace

void for_each_worn_piece(const item_container_t& items, const std::int32_t owner, const item_t* item,
                         const bool put_on, const worn_visit_t& visit) {
  if (owner == 0) return;
  for (const item_t& record : items.records) {
    if (record.info == nullptr || !record.is_equipment() || record.owner() != owner) continue;
    if (item != nullptr && (&record == item || (put_on && master_type(record) == master_type(*item)))) continue;
    visit(record);
  }
  if (item != nullptr && put_on) visit(*item);
}

std::array<double, 4> equipment_bonus(const std::int32_t character, const item_container_t& items,
                                      const item_t* item, const bool put_on) {
  item_stats_t totals{};
  const item_stats_t scale{1.0, 1.0, 1.0, 1.0};
  for_each_worn_piece(items, character, item, put_on,
                      [&](const item_t& piece) { item_add_stats(piece, totals, scale, false); });
  return totals;
}

std::size_t best_matching_item(const item_container_t& items, const std::int32_t id, const std::int32_t level,
                               const std::int32_t target) {
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  // Groups: 0 unworn (or not in the equipment form), 1 worn by `target`, 2 other wearers.
  std::array<std::size_t, 3> best{none, none, none};
  std::array<std::int64_t, 3> best_score{};
  for (std::size_t i = 0; i < items.records.size(); ++i) {
    const item_t& record = items.records[i];
    if (!qualifies(record, id, level)) continue;
    const std::size_t group = !record.is_equipment() || record.owner() == 0 ? 0 : record.owner() == target ? 1 : 2;
    const std::int64_t value = score(record);
    if (best[group] == none || value > best_score[group]) {
      best[group] = i;
      best_score[group] = value;
    }
  }
  for (const std::size_t group : {1, 0, 2}) {
    if (best[group] != none) return best[group];
  }
  return items.end_position();
}

}  // namespace tovrane::data
