// The level, curse and follow-up effects: `level_t` with `change_level`, `curse_t`, `decurse_t`,
// `reset_hunger_t`, `ensuite_t` and `handover_t`.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/controllers/skill_lookup.h"
#include "battle/logic/effect/classes/progress_effects.h"
#include "battle/logic/effect/conditions/condition_machinery.h"
#include "battle/logic/effect/helpers/steal_cremation_helpers.h"
#include "battle/logic/meddling/relation.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/unit_sides.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "data/bridge/data_io.h"
#include "data/item/containers/item_tables.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/floor_streams.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::int32_t text_level_rose = 3, text_level_fell = 4;
constexpr std::int32_t text_item_cursed = 86, text_item_freed = 88, text_unit_cursed = 87, text_unit_freed = 89;
constexpr std::int32_t text_nothing_cursed = 150, text_curse_stays = 151;
constexpr std::int32_t reaction_cursed = 13;
// As the record's 0x20 value, this selects the branch of `decurse_t` that frees the wearer's whole
// gear instead of matching one item id.
constexpr std::int32_t every_item = INT_MIN;  // 0x80000000

bool level_target_is_player(const unit::unit_t& unit) { return (party_byte(unit) & 0x01) != 0; }

// Hit, living, and not inert.
bool takes_effect(const act::subject_t& subject, const status_snapshot_t& target) {
  // Hit points are fractional, so a unit left with 0.6 counts as dead here.
  return subject.result >= 2 && target.unit->hp_raw() >= 1.0 && !is_neutral_or_held(*target.unit);
}

// A unit without a record gets 0, the same value as `any_wearer`, so callers must rule that out
// before they search with the key.
std::int32_t wearer_key(const unit::unit_t& unit) { return unit.info != nullptr ? unit.info->id() : 0; }

bool is_cursed(const data::item_t& item) { return (item.flags & data::item_locked) != 0; }

constexpr std::int32_t any_wearer = 0;

// The party's worn items that pass `wanted`: those the wearer of `key` wears (`any_wearer`:
// everyone's).
template <class Wanted>
std::vector<data::item_t*> worn_items(const std::int32_t key, const Wanted& wanted) {
  // The pointers lead into the belongings table itself, so changes through them are lasting, and
  // they hold only while those records stay where they are.
  std::vector<data::item_t*> found;
  for (data::item_t& item : data::item_table_for_change(data::item_box::belongings).records) {
    if (item.id != 0 && item.is_worn() && (key == any_wearer || item.owner() == key) && wanted(item)) {
      found.push_back(&item);
    }
  }
  return found;
}

// The items the unit wears that pass `wanted`; none for a unit without a record.
template <class Wanted>
std::vector<data::item_t*> items_worn_by(const unit::unit_t& unit, const Wanted& wanted) {
  const std::int32_t key = wearer_key(unit);
  // Without this test the key 0 would read as `any_wearer` and return the whole party's gear.
  return key != any_wearer ? worn_items(key, wanted) : std::vector<data::item_t*>{};
}

// The user's matching worn items, else everyone's.
template <class Wanted>
std::vector<data::item_t*> curse_candidates(const unit::unit_t& user, const Wanted& wanted) {
  std::vector<data::item_t*> found = items_worn_by(user, wanted);
  // The filter counts before the fallback does: a user whose worn items are all cursed already has
  // none left to curse, so the search widens to the others' gear.
  return found.empty() ? worn_items(any_wearer, wanted) : found;
}

wstring_t curse_item_line(const std::int32_t id, const data::item_t& item) {
  return compose_bt_line(id, [&item](bt_message_t& message) { data::format_item_name_count(message, item); });
}

void set_cursed(data::item_t& item, const bool cursed) {
  // Touches the lock bit alone; the item's other flags keep their values.
  item.flags = cursed ? (item.flags | data::item_locked) : (item.flags & ~data::item_locked);
}

}  // namespace

// Moves the level by `delta` and lets the hit points follow a rise in the natural maximum. The
// caller has to queue the display and the returned line itself.
level_change_result_t change_level(unit::unit_t& unit, const std::int32_t delta) {
  // Both values must be read before `set_level`, because the gain is measured against the old
  // maximum.
  const double old_base = unit.natural_max_hp();
  const double hp = unit.hp_now();
  // The sum is made in 64 bits so that a huge delta cannot overflow, then clamped: level 3 with
  // delta -5 gives -2 and becomes level 1.
  const std::int64_t wanted = std::int64_t{unit.level()} + delta;
  unit::level_change_t reported;
  unit.set_level(reported, static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, 1, INT_MAX)));
  if (reported.kind == 0) return {};
  // Whole points are compared: a maximum going from 50.7 to 54.2 gains 54 - 50 = 4, so 20 HP
  // become 24. A falling maximum gives a negative gain, and no points are taken off here.
  const double gained = std::floor(unit.natural_max_hp()) - std::floor(old_base);
  if (gained >= 1.0) unit.set_hp(hp + gained, true);
  // The result carries the delta asked for, even where the clamp cut the step short.
  level_change_result_t result{delta, reported.kind, true, {}};
  result.line = compose_unit_line(reported.kind < 1 ? text_level_fell : text_level_rose, unit);
  return result;
}

// ---- level_t ----

bool level_t::is_hit(status_snapshot_t& target) {
  unit::unit_t& unit = *target.unit;
  // The memo stores 0 for a hit and 1 for a miss. Repeated questions about a unit get the first
  // answer, even if its level has changed since.
  if (const auto found = hit_memo.find(&unit); found != hit_memo.end()) return found->second == 0;
  bool hit = false;
  if (!is_neutral_or_held(unit) && !level_target_is_player(unit)) {
    // The record holds one 32-bit delta per unit class from 0x20 on, so class 2 reads 0x28.
    const std::int32_t delta = record->field<std::int32_t>(0x20 + 4 * static_cast<std::size_t>(unit_class(unit)));
    // There must be room to move: delta -1 misses at level 1, delta 1 misses at the level cap, and
    // 0 misses at any level.
    hit = delta != 0 && (delta < 1 ? unit.level() > 1 : unit.level() < unit.level_cap());
  }
  hit_memo[&unit] = hit ? 0 : 1;
  return hit;
}

bool level_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  if (!takes_effect(subject, target) || level_target_is_player(*target.unit)) return false;
  unit::unit_t& unit = *target.unit;
  const std::int32_t delta = record->field<std::int32_t>(0x20 + 4 * static_cast<std::size_t>(unit_class(unit)));
  const level_change_result_t changed = change_level(unit, delta);
  // A target that was hit but whose level stayed put still counts as affected; only the display
  // and the log line are left out.
  if (!changed.changed) return true;
  auto shown = std::make_unique<act::show_levelup_t>();
  shown->flags = party_byte(unit);
  shown->unit = static_cast<gameid::UNIT_ID>(unit.id);
  shown->cell = unit.area();
  // These values are read after `change_level`, so the display shows the new level together with
  // the raised hit points.
  shown->hp = unit.hp_now();
  shown->level = unit.level();
  shown->hp_max = unit.max_hp();
  shown->footer_extra = unit.is_dying() ? 1 : 0;
  shown->pops = -1;
  shown->pop_flag = true;
  act->suborders.push_back(std::move(shown));
  make_show_log8_b(*act, changed.line);
  return true;
}

// ---- curse_t ----

bool curse_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  const bool curse = record->field<std::int32_t>(0x20) != 0;
  const float chance = record->field<float>(0x34);
  // NaN is the marker for the whole-unit mode, which sets all the target's worn items at once. Any
  // other number leads to the single random item below, and the number itself is not used here.
  if (std::isnan(chance)) {
    if (subject.result < 2 || !is_hit(target)) return false;
    for (data::item_t* item : items_worn_by(*target.unit, [](const data::item_t&) { return true; })) {
      set_cursed(*item, curse);
    }
    make_show_log4(*act, compose_unit_line(curse ? text_unit_cursed : text_unit_freed, *target.unit));
    if (context->source_info != nullptr) subject.voices.push_back(reaction_cursed);
    return true;
  }
  // Only items whose state would really change are candidates: uncursed ones when cursing, cursed
  // ones when freeing. They come from the user's side, while the hit is judged on the target.
  const std::vector<data::item_t*> candidates =
      curse_candidates(*user->unit, [curse](const data::item_t& item) { return is_cursed(item) != curse; });
  if (candidates.empty()) {
    if (!curse) make_show_log4(*act, compose_bt_line(text_nothing_cursed));
    return false;
  }
  // The draw comes before the hit is checked, so a miss uses up a number of the stream too. Moving
  // it behind the check would shift the later draws. The empty list was ruled out above, so the
  // bound is at least 1.
  const auto picked = Xorshift::xorshift32_below(data::duration_stream(), static_cast<std::uint32_t>(candidates.size()));
  data::item_t& item = *candidates[picked];
  const bool takes = subject.result >= 2 && is_hit(target);
  if (curse) {
    if (!takes) return false;
    set_cursed(item, true);
    make_show_log4(*act, curse_item_line(text_item_cursed, item));
    if (context->item != nullptr) subject.voices.push_back(reaction_cursed);
    return true;
  }
  if (takes) set_cursed(item, false);
  // Freeing logs a line either way, whereas a curse that misses returned above without one.
  make_show_log4(*act, curse_item_line(takes ? text_item_freed : text_curse_stays, item));
  return takes;
}

// ---- decurse_t, reset_hunger_t ----

bool decurse_t::before_compute(const snapshot_list_t&) {
  const unit::unit_t& wearer = *user->unit;
  const std::int32_t id = record->field<std::int32_t>(0x20);
  if (id == every_item) {
    for (data::item_t* item : items_worn_by(wearer, [](const data::item_t&) { return true; })) {
      set_cursed(*item, false);
    }
    make_show_log4(*act, compose_unit_line(text_unit_freed, wearer));
    return true;
  }
  // Several worn copies of the same cursed item all match, and each is freed with its own line. If
  // none match, the effect still answers true.
  const auto wanted = [id](const data::item_t& item) { return item.id == id && is_cursed(item); };
  for (data::item_t* item : items_worn_by(wearer, wanted)) {
    set_cursed(*item, false);
    make_show_log4(*act, curse_item_line(text_item_freed, *item));
  }
  return true;
}

bool reset_hunger_t::before_compute(const snapshot_list_t&) {
  if (system != nullptr) system->hunger_counter = 0;
  return true;
}

// ---- follow-ups ----

void ensuite_t::after_compute(const snapshot_list_t&, std::int32_t) {
  const skill_info_range_t skill = find_skill_info(record->field<std::int32_t>(0x20));
  if (!skill.known() || system == nullptr || !level_target_is_player(*user->unit)) return;
  // Must be read before the push: the first action queued into an empty list carries true, one
  // added behind it carries false.
  const bool was_empty = system->queued_actions.empty();
  system->queued_actions.push_back({skill.first, was_empty});
}

void handover_t::after_compute(const snapshot_list_t&, std::int32_t) {
  const skill_info_range_t skill = find_skill_info(record->field<std::int32_t>(0x20));
  // Unlike `ensuite_t`, this works for users on either side and passes the record's 0x24 value
  // along to the queue.
  if (!skill.known() || system == nullptr) return;
  queue_follow_up(*system, skill.first, record->field<std::int32_t>(0x24));
}

}  // namespace tovrane::battle::logic
