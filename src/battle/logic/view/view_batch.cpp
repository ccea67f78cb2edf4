// The view scope: hide tokens made and let go per object, the exclamation over enemies seen anew,
// and the batch's suborders.
#include "battle/logic/view/view_batch.h"

#include <utility>

#include "app/settings/settings_values.h"
#include "battle/act/action.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/orders/resolver_orders.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/player_unit.h"
#include "data/state/tables/floor_state.h"

namespace tovrane::battle::logic {
namespace {

// Works out which figures the player can see and records the changes in a batch, then turns that
// batch into suborders of an action. An object's `figure_token` is the state everything rests on:
// while it is held the figure counts as hidden, so hiding creates it and showing moves it into the
// batch. The refresh functions test objects against the viewer's area, the room or a reveal, and
// pass each result through `set_object_visibility`, which also collects marker ids. Enemies
// additionally pass through the system's hidden and newly seen sets, which drive the exclamation.
constexpr std::size_t view_record_flags_offset = 0x46;
constexpr std::uint8_t view_record_unmarked = 0x02;  // never an exclamation
constexpr std::int32_t exclamation_free_condition = 0x24000019;
constexpr std::int32_t unrevealed_passive = 0x55;
constexpr std::int32_t revealed_record_kind = 1;
constexpr std::uint32_t floor_reveal_bit = 0x0200;  // bit 1 of the floor state's flag byte
constexpr std::int32_t hides_value = -1;

// An enemy whose figure takes part in the exclamation bookkeeping (with the setting on).
unit::unit_t* exclamation_enemy(unit::object_t& object) {
  // With the setting at 0 both callers get null and leave the hidden and newly seen sets
  // untouched.
  if (Settings().BtlExclamation == 0) return nullptr;
  auto* const unit = dynamic_cast<unit::unit_t*>(&object);
  if (unit == nullptr || (unit->type & unit::type_bits::enemy_mask) == 0) return nullptr;
  if (unit->info != nullptr && (unit->info->bytes[view_record_flags_offset] & view_record_unmarked) != 0) {
    return nullptr;
  }
  return unit;
}

double hide_level_of(const unit::object_t& object) {
  const auto* const npc = dynamic_cast<const unit::npc_unit_t*>(&object);
  return npc != nullptr ? npc->action_weight() : 0.0;
}

void hide_object(scoped_t& batch, unit::object_t& object) {
  // A held token means the figure is hidden already, so a repeated refresh adds no second hide
  // entry.
  if (object.figure_token) return;
  object.figure_token = std::make_shared<std::int32_t>(0);
  // The object owns the token and the entry only watches it, so the entry alone cannot keep a
  // figure hidden.
  batch.hide_list.emplace_back(static_cast<gameid::UNIT_ID>(object.id), hide_level_of(object),
                               std::weak_ptr<void>(object.figure_token));
  unit::unit_t* const enemy = exclamation_enemy(object);
  if (enemy == nullptr || enemy->system == nullptr) return;
  enemy->system->hidden_enemies.insert(enemy->id);
  enemy->system->newly_seen_enemies.erase(enemy->id);
}

// The battle's one exclamation token, made when none lives.
std::shared_ptr<std::int32_t> exclamation_token(system_t& system) {
  // The system keeps only a weak reference, so the token lives as long as some show list or
  // discard holds it. Two enemies seen in the same batch therefore share one token, and a new one
  // is made once the last holder is gone.
  std::shared_ptr<std::int32_t> token = system.exclamation_token.lock();
  if (!token) {
    token = std::make_shared<std::int32_t>(0);
    system.exclamation_token = token;
  }
  return token;
}

void show_object(scoped_t& batch, unit::object_t& object) {
  if (!object.figure_token) return;
  // Moved, not dropped: the token stays alive until the discard made from this list releases it,
  // which ties the figure's return to the order of the suborders.
  batch.show_list.push_back(std::move(object.figure_token));
  object.figure_token.reset();
  unit::unit_t* const enemy = exclamation_enemy(object);
  if (enemy == nullptr || enemy->system == nullptr) return;
  system_t& system = *enemy->system;
  // The erase comes before the tests, so the id leaves the hidden set even when a condition or a
  // stopped AI ends the call on the next line.
  const bool was_hidden = system.hidden_enemies.erase(enemy->id) != 0;
  if (enemy->has_condition(exclamation_free_condition) || enemy->ai_stopped() || was_hidden) return;
  system.newly_seen_enemies.insert(enemy->id);
  batch.show_list.push_back(exclamation_token(system));
}

bool visible_to(const unit::unit_t& viewer, std::int32_t margin, unit::object_t& object, std::int32_t mode,
                bool reveal_test) {
  if (is_within_view(viewer, margin, object)) return true;
  auto* const unit = dynamic_cast<unit::unit_t*>(&object);
  return reveal_test && unit != nullptr && is_unit_revealed(*unit, mode);
}

std::int32_t room_of(const system_t& system, const unit::object_t& object) {
  const h_rect_t<int> area = object.area();
  // Only the top left cell of the area is looked up, so a figure wider than one cell belongs to
  // the room of that corner.
  return stratum::room_index_of_cell(system.floor,
                                     static_cast<std::int32_t>(stratum::grid_index_xy(area.left, area.top)));
}

// Every unit but the player in id order, then every floor object in the index's order.
template <class Visit>
void for_each_viewed_object(system_t& system, Visit&& visit) {
  for (const auto& [id, unit] : system.units) {
    // The player is left out, so a refresh never hides or marks its own figure.
    if (unit && (unit->type & unit::type_bits::player) == 0) visit(*unit, true);
  }
  system.cells.refresh();
  std::vector<std::shared_ptr<unit::lower_t>> objects;
  objects.reserve(system.cells.entries().size());
  // The shared pointers are copied first, so each object stays alive and the walk stays valid if a
  // visit changes the index.
  for (const unit::cell_entry& entry : system.cells.entries()) objects.push_back(entry.object);
  for (const auto& object : objects) {
    if (object) visit(*object, false);
  }
}

}  // namespace

void set_object_visibility(scoped_t& batch, unit::object_t& object, const bool visible, const bool mark) {
  if (mark) batch.marker_ids.insert(object.id);
  // Set even when the figure's state does not change, so any refreshed object makes the next flush
  // send the markers.
  batch.marker_dirty = true;
  if (visible) {
    show_object(batch, object);
  } else {
    hide_object(batch, object);
  }
}

// Mode 1 reveals nothing and mode 2 relies on the caller having checked the floor. Any other mode,
// such as the 0 used for called units, checks the unit's record kind and the floor here. In each
// case that can succeed, the unit must be an enemy without the hiding passive.
bool is_unit_revealed(unit::unit_t& unit, const std::int32_t mode) {
  if (mode == 1) return false;
  if (mode != 2) {
    if (unit.info == nullptr || unit.info->type() != revealed_record_kind) return false;
    if (floor_reveal_mode() != 2) return false;
  }
  return (unit.type & unit::type_bits::enemy_mask) != 0 && !unit.has_passive(unrevealed_passive);
}

std::int32_t floor_reveal_mode() {
  // Without a battle state the answer is 1, the mode that reveals nothing.
  data::floor_state_holder* const state = data::find_battle_state();
  if (state == nullptr) return 1;
  const std::uint32_t info = data::floor_state(*state).floor_info;
  return (info & floor_reveal_bit) != 0 ? 2 : 1;
}

bool is_within_view(const unit::unit_t& viewer, const std::int32_t margin, const unit::object_t& object) {
  h_rect_t<int> area = object.area();
  if (const auto* const unit = dynamic_cast<const unit::unit_t*>(&object)) {
    // A held unit is judged by its holder's area. If the hold or the holder is gone, its own area
    // counts.
    if (const std::shared_ptr<unit::hug_t> hold = unit->lock_held_by()) {
      if (const std::shared_ptr<unit::unit_t> holder = hold->holder.lock()) area = holder->area();
    }
  }
  const h_rect_t<int> seen = viewer.area();
  // Widened to 64 bits so that adding the margin to an edge cannot overflow.
  const std::int64_t m = margin;
  // The comparisons are strict, so areas that merely touch do not count. With the viewer spanning
  // 5 to 6 and a margin of 1, an object whose left edge is 6 passes (6 < 7) and one at 7 does not.
  return area.left < seen.right + m && seen.left - m < area.right && area.top < seen.bottom + m &&
         seen.top - m < area.bottom;
}

void refresh_view_of(scoped_t& batch, const unit::unit_t& viewer, const std::int32_t margin, unit::object_t& object,
                     const std::int32_t mode) {
  const bool visible = visible_to(viewer, margin, object, mode, true);
  set_object_visibility(batch, object, visible, visible && object.can_act());
}

void refresh_view_all(scoped_t& batch, system_t& system, const unit::unit_t& viewer, const std::int32_t margin) {
  // Read once for the whole walk and always 1 or 2, so the per-unit record check of the other
  // modes is not used here.
  const std::int32_t mode = floor_reveal_mode() == 2 ? 2 : 1;
  for_each_viewed_object(system, [&](unit::object_t& object, const bool is_unit) {
    const bool visible = visible_to(viewer, margin, object, mode, is_unit);
    set_object_visibility(batch, object, visible, visible && object.can_act());
  });
}

void refresh_view_at(scoped_t& batch, system_t& system, const unit::unit_t& viewer, const std::int32_t margin,
                     std::unique_ptr<std::set<std::int32_t>>& filter, const std::int32_t room) {
  // Visibility is the same for every object here: all shown in a room, all hidden and unmarked for
  // -1. Only the marks are decided one by one.
  const bool visible = room != -1;
  const std::int32_t mode = floor_reveal_mode() == 2 ? 2 : 1;
  for_each_viewed_object(system, [&](unit::object_t& object, const bool is_unit) {
    bool mark = false;
    if (visible && object.can_act()) {
      // An id in the filter is marked wherever it stands, before the room, view and reveal tests.
      if (filter && filter->contains(object.id)) {
        mark = true;
      } else {
        // The cast is valid because `is_unit` is true only for objects taken from the system's
        // unit list, and the test of it comes first.
        mark = room_of(system, object) == room || is_within_view(viewer, margin, object) ||
               (is_unit && is_unit_revealed(static_cast<unit::unit_t&>(object), mode));
      }
    }
    set_object_visibility(batch, object, visible, mark);
  });
  // The filter serves one refresh: the reference empties the caller's own pointer, so the next
  // call marks by room, view and reveal alone.
  filter.reset();
}

// Follows the same sequence as the order flush, hides, discards, blind switch and markers, but
// appends to a running action and leaves the batch empty.
void flush_view_batch(act::action_t& action, scoped_t& batch, const std::uint8_t hide_flag,
                      const std::int32_t blind_mode, const bool force_markers) {
  if (!batch.hide_list.empty()) {
    auto hides = std::make_unique<act::hides_so<5>>();
    hides->targets = std::move(batch.hide_list);
    batch.hide_list.clear();
    hides->timing_flag = hide_flag != 0;
    hides->second_flag = false;
    hides->priority = hides_value;
    append_suborder(action, std::move(hides));
  }
  if (!batch.show_list.empty()) {
    auto discards = std::make_unique<act::discard_objects_t<4>>(std::move(batch.show_list));
    batch.show_list.clear();
    append_suborder(action, std::move(discards));
  }
  pc_t::blind_record_t& blind = *batch.blind;
  if (blind.mode != blind_mode) {
    blind.mode = blind_mode;
    // Mode 0 is remembered without a suborder, so a later 1 or 2 counts as a change.
    if (blind_mode != 0) {
      auto blind_so = std::make_unique<act::marker_blind_so>();
      blind_so->blind = blind_mode == 1;
      append_suborder(action, std::move(blind_so));
    }
  }
  if (batch.marker_ids.empty()) {
    blind.ids.clear();
  } else if (force_markers || batch.marker_ids != blind.ids) {
    // Only raises the flag. One already set by a refresh sends the markers even when both sets are
    // equal.
    batch.marker_dirty = true;
  }
  if (batch.marker_dirty) {
    batch.marker_dirty = false;
    auto markers = std::make_unique<act::marker_so>();
    for (const std::int32_t id : batch.marker_ids) markers->marker.insert(static_cast<gameid::UNIT_ID>(id));
    markers->early = batch.marker_byte != 0;
    append_suborder(action, std::move(markers));
  }
  batch.marker_ids.clear();
}

std::map<std::int32_t, std::weak_ptr<void>> refresh_called_units_view(system_t& system, act::action_t& act,
                                                                     const std::vector<std::shared_ptr<unit::unit_t>>& units) {
  std::map<std::int32_t, std::weak_ptr<void>> hidden;
  const std::shared_ptr<unit::player_unit_t> player = system.player_unit();
  if (!player) return hidden;
  pc_t& controller = get_pc(*player);
  // No scope token means no limited view is open, so there is nothing to hide the called units
  // from.
  if (!controller.scope_token) return hidden;
  const auto margin = static_cast<std::int32_t>(*controller.scope_token);
  for (const std::shared_ptr<unit::unit_t>& unit : units) {
    // Each unit gets its own batch and flush, so its suborders are appended before the next unit
    // is looked at.
    scoped_t batch(controller.blind);
    refresh_view_of(batch, *player, margin, *unit, 0);
    // Must be read before the flush below, which moves the hide list away. A unit that was hidden
    // already has no entry and so is missing from the result.
    for (const act::hide_entry_t& entry : batch.hide_list) {
      const std::weak_ptr<void>& token = std::get<2>(entry);
      if (static_cast<std::int32_t>(std::get<0>(entry)) == unit->id && !token.expired()) hidden[unit->id] = token;
    }
    // Passing mode 0 resets the remembered blind mode without a switch, so the next scope flush
    // with 1 or 2 sends it again.
    flush_view_batch(act, batch, 1, 0, false);
  }
  return hidden;
}

}  // namespace tovrane::battle::logic
