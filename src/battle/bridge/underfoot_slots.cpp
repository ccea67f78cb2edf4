// The dungeon bridge's slots for the objects at the player's feet: using, throwing, equipping,
// picking up or swapping the item lying there, and setting off the trap there.
#include <algorithm>

#include "battle/bridge/io.h"
#include "battle/bridge/item_rules.h"
#include "battle/logic/action_context.h"
#include "battle/bridge/log_batch.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "data/bridge/data_io.h"
#include "data/item/containers/container_helpers.h"
#include "data/item/containers/item_equip.h"
#include "data/item/containers/item_tables.h"

namespace tovrane::battle {

namespace {

// The can_ queries only test and leave the floor and bag as they are, while the action slots check
// again for themselves and return refused when something is lacking. Using goes through
// underfoot_use, and using and throwing both build an action context and hand it to a start
// method. Picking up, equipping and swapping share take_underfoot_item, whose taken_t carries the
// result, the bag index and the cell from one step to the next. Bag indices come from the pick-up
// step and are checked with bag_record_at before a record is read.
constexpr std::int32_t kSplitMode = 1;
constexpr std::int32_t kUnderfootPlacedMode = 6;
constexpr std::int32_t kSwappedText = 0x87;
constexpr std::uint32_t kUnderfootPlainStyle = 7;
constexpr std::int32_t kIdentifiesPickedItems = 0x90;  // passive

bool bag_has_room_for(const data::item_t& item) {
  return data::item_can_insert(data::item_table(data::item_box::belongings), item) == data::item_ok;
}

// The kind of a master record fits the record: pieces 7-9, stacks 6, 10 or 11.
bool kind_fits(const data::item_t& item) {
  // Reads item.info without a test, so the caller must have found it non-null first, as
  // can_swap_underfoot_item does.
  const std::int32_t kind = item.info->type();
  return item.is_equipment() ? data::is_equipment_type(kind) : data::is_stack_type(kind);
}

// What using an item lying underfoot as the player's own skill needs: the player, the floor
// item and the item's skill; no player when there is no such item, player or skill, or the skill
// cannot be used now.
struct underfoot_use_t {
  std::shared_ptr<unit::unit_t> player;
  std::shared_ptr<unit::litem_t> lying;
  const info::skillinf_t* skill = nullptr;
};

// A null player in the returned value is the one mark of failure, so callers test that field
// alone; when it is set, the other two are set as well.
underfoot_use_t underfoot_use(io_t& io, const data::item_t* item) {
  std::shared_ptr<unit::unit_t> player = io.system->player();
  if (item == nullptr || !player || io.system->logic == nullptr) return {};
  // The cast drops an object that is not a litem_t, which then counts as no item.
  std::shared_ptr<unit::litem_t> lying = std::dynamic_pointer_cast<unit::litem_t>(io.find_underfoot_item(*item));
  const info::skillinf_t* const skill = exact_skill(item->id);
  if (!lying || skill == nullptr || !io.system->logic->skill_usable_now(*player, *skill)) return {};
  return {std::move(player), std::move(lying), skill};
}

}  // namespace

bool io_t::can_use_underfoot_item(const item_t* item) {
  if (item == nullptr) return false;
  // With master info the type must lie in 6 to 10, so 5 and 11 are turned down; a record without
  // info passes here and is judged by its skill alone.
  if (item->info != nullptr && (item->info->type() < 6 || item->info->type() > 10)) return false;
  const info::skillinf_t* const skill = exact_skill(item->id);
  const std::shared_ptr<unit::unit_t> player = system->player();
  return skill != nullptr && player && system->logic != nullptr && system->logic->skill_usable_now(*player, *skill);
}

// Judges the caller's record and not the floor; throw_underfoot_item searches the objects there
// itself.
bool io_t::can_throw_underfoot_item(const item_t* item) {
  if (item == nullptr || !is_throwable(*item)) return false;
  const std::shared_ptr<unit::unit_t> player = system->player();
  return player && system->logic != nullptr && system->logic->has_passive25(*player);
}

bool io_t::can_equip_underfoot_item(const item_t* item) {
  if (item == nullptr || !system->player()) return false;
  const auto* const lying = dynamic_cast<const unit::litem_t*>(find_underfoot_item(*item).get());
  // From here on the floor item's own record is judged, not the one the caller passed in.
  if (lying == nullptr || lying->item.is_worn()) return false;
  return bag_has_room_for(lying->item) &&
         data::item_can_equip(data::item_table(data::item_box::belongings), lying->item, nullptr,
                              player_character_id) == data::item_ok;
}

bool io_t::can_pick_up_item(const item_t* item) {
  if (item == nullptr || !system->player()) return false;
  const auto* const lying = dynamic_cast<const unit::litem_t*>(find_underfoot_item(*item).get());
  return lying != nullptr && !lying->item.is_worn() && bag_has_room_for(lying->item);
}

// Asks for no free room in the bag, because swap_item erases the bag record before it picks the
// floor item up. The bag must hold at least one record, as there is otherwise nothing to give in
// exchange.
bool io_t::can_swap_underfoot_item(const item_t* item) {
  if (item == nullptr || item->id == 0) return false;
  if (item->info != nullptr && (item->info->id() != item->id || !kind_fits(*item))) return false;
  return !data::item_table(data::item_box::belongings).records.empty() && system->player() != nullptr;
}

bool io_t::can_handle_trap(const trap_t* trap) { return system->player() && find_underfoot_trap(trap) != nullptr; }

io_t::result_id io_t::use_underfoot_item(const item_t* item, camp::completion_ptr completion, item_t* target_a,
                                         item_t* target_b) {
  const underfoot_use_t use = underfoot_use(*this, item);
  if (!use.player) return refused;
  logic::action_context_t context(use.lying, use.skill, 0);
  // Copied before the use starts, so that the record passed on does not change with the caller's.
  const data::item_t record = *item;
  return start_item_use(*use.player, record, context, completion, target_a, target_b);
}

io_t::result_id io_t::use_underfoot_item_aimed(const item_t* item, const std::int32_t value,
                                               camp::completion_ptr completion) {
  const underfoot_use_t use = underfoot_use(*this, item);
  if (!use.player) return refused;
  logic::action_context_t context(use.lying, use.skill, value);
  context.value = value;  // the order step aims with it
  return start_aimed(*use.player, completion, context);
}

// Matches by item id and takes the first object that is throwable and has a thrown effect; objects
// that fail a test are passed over, and refused is returned when none is left.
io_t::result_id io_t::throw_underfoot_item(const item_t* item, std::int32_t, camp::completion_ptr completion,
                                           const std::int32_t throw_mode) {
  const info::skillinf_t* const command = throw_command_skill(throw_mode);
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (item == nullptr || command == nullptr || !player || system->logic == nullptr || system->lists == nullptr) {
    return refused;
  }
  for (const std::shared_ptr<unit::lower_t>& object : underfoot_objects()) {
    const auto stack = std::dynamic_pointer_cast<unit::litem_t>(object);
    if (!stack || stack->item.id != item->id || !is_throwable(stack->item)) continue;
    const info::skillinf_t* const effect = thrown_effect(*player, stack->item);
    if (effect == nullptr) continue;
    std::shared_ptr<unit::litem_t> thrown = stack;
    // One piece is thrown from a stack: a stack of 5 becomes a new floor item of 1 and keeps 4.
    // Equipment and a stack of 1 are thrown as they lie.
    if (!stack->item.is_equipment() && stack->item.stack() >= 2) {
      data::item_t one = stack->item;
      one.set_stack(1);
      const h_rect_t<int> area = stack->area();
      thrown = system->lists->add_select_item(one, {area.left, area.top}, kSplitMode);
      if (!thrown) continue;
      // Lowered only once the split-off item exists, so a failed split leaves the count whole.
      stack->item.set_stack(stack->item.stack() - 1);
      if (system->presentation != nullptr) {
        presentation_services_t& presentation = *system->presentation;
        presentation.push(presentation.running_chain(), presentation.fade_actor(thrown->id, -1));
      }
    }
    logic::action_context_t context = system->logic->make_item_use_record(thrown, *command, *effect);
    return start_now(*player, completion, context);
  }
  return refused;
}

// Moves the floor item into the bag and, if asked, equips it from there. The result is set by the
// pick-up alone; how the equipping went is kept apart in equip_result.
io_t::taken_t io_t::take_underfoot_item(const item_t& item, const bool equip, const bool drop_lines) {
  taken_t taken;
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (!player) return taken;
  const auto lying = std::dynamic_pointer_cast<unit::litem_t>(find_underfoot_item(item));
  if (!lying) return taken;
  // Read before the pick-up, which may take the item off the floor; swap_item lays the old item on
  // this cell.
  taken.cell = {lying->area().left, lying->area().top};
  main_t::log_batch_t batch(*system);
  const main_t::floor_step_result_t step = main->pick_up_item(*lying, *player, batch);
  taken.bag_index = step.bag_index;
  // Either a chain or a bag index from 0 up counts as success.
  const bool success = step.chain != nullptr || step.bag_index >= 0;
  if (success) taken.result = done;
  // Must come before the flush. Callers that ask for this write their own text instead; after a
  // failed pick-up the lines stay and are still flushed.
  if (drop_lines && success) batch.lines.clear();
  batch.flush_to_root(step.chain);
  // Without a chain of its own the step finishes on the presentation's root chain, or on an empty
  // chain when there is no presentation.
  const chain_t chain = step.chain || system->presentation == nullptr ? step.chain : system->presentation->root_chain();
  batch.finish(chain);
  if (equip && success && bag_record_at(step.bag_index) != nullptr) {
    data::item_container_t& bag = data::item_table_for_change(data::item_box::belongings);
    taken.equip_result = data::item_equip(bag, bag.records[static_cast<std::size_t>(step.bag_index)],
                                          player_character_id, true, [this] { return player_lock_immune(); });
  }
  return taken;
}

io_t::result_id io_t::equip_underfoot_item(const item_t* item, std::int32_t, camp::completion_ptr completion) {
  if (item == nullptr) return refused;
  // Read before the item is equipped, so that write_equip_lines gets the value from before the
  // change.
  const std::int32_t before = equip_passive_message();
  const taken_t taken = take_underfoot_item(*item, true, true);
  const data::item_t* const record = bag_record_at(taken.bag_index);
  if (taken.result != done || record == nullptr) return refused;
  // A copy, because record points into the bag and the calls below should not depend on it staying
  // in place.
  const data::item_t equipped = *record;
  write_equip_lines(equipped, before);
  return finish_equip(taken.equip_result, completion, equipped.id);
}

io_t::result_id io_t::pick_up_underfoot_item(const item_t* item, bool* out_flag) {
  if (item == nullptr) return refused;
  const taken_t taken = take_underfoot_item(*item, false, false);
  // The flag is written on success only; a refusal leaves the caller's value alone.
  if (taken.result == done && out_flag != nullptr) *out_flag = false;
  return taken.result;
}

// The order matters: save the bag, take the old record out, pick the floor item up, then lay the
// old one down. A failed pick-up puts the saved bag back before refusing.
io_t::result_id io_t::swap_item(const item_t* item, bool* out_flag, const std::int32_t bag_index) {
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (item == nullptr || !player || bag_record_at(bag_index) == nullptr || system->lists == nullptr) return refused;
  const auto lying = std::dynamic_pointer_cast<unit::litem_t>(find_underfoot_item(*item));
  if (!lying) return refused;
  // Copied because the floor item may be gone after the pick-up, while its id and name are still
  // needed.
  data::item_t picked = lying->item;
  const data::item_container_t snapshot = data::item_container_copy(data::item_table(data::item_box::belongings));

  data::item_container_t& bag = data::item_table_for_change(data::item_box::belongings);
  data::item_t& record = bag.records[static_cast<std::size_t>(bag_index)];
  data::item_t old = record;
  if (record.is_worn() && data::item_can_unequip(bag, record) == data::item_ok) {
    data::item_unequip(record);
    // old was copied before the unequip, so its owner has to be cleared separately.
    old.set_owner(0);
    refresh_figures(*player);
  }
  if (old.is_equipment() && (old.flags & data::item_locked) == 0) old.set_owner(0);
  // Erased before the pick-up so that even a full bag has a place free; record must not be used
  // after this.
  data::item_erase(bag, record, true);

  const taken_t taken = take_underfoot_item(picked, false, true);
  if (taken.result != done) {
    data::item_table_for_change(data::item_box::belongings) = snapshot;
    return refused;
  }
  if (player->has_passive(kIdentifiesPickedItems) && is_unidentified(picked)) {
    identify_item_kind(picked.id);
    // Marks the local copy, which is the one named in the swap line below.
    mark_identified(picked);
  }
  // Laid down only after the pick-up has succeeded, on the cell the picked item lay on.
  system->lists->add_select_item(old, taken.cell, kUnderfootPlacedMode);
  for (const std::u16string& line : message_lines(kSwappedText, [&](bt_message_t& text) {
         data::format_item_name_count(text, old);
         data::format_item_name_count(text, picked);
       })) {
    log_line(line, kUnderfootPlainStyle);
  }
  if (out_flag != nullptr) *out_flag = false;
  return swapped;
}

io_t::result_id io_t::handle_trap(const trap_t* trap) {
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (!player) return refused;
  const auto found = std::dynamic_pointer_cast<unit::ltrap_t>(find_underfoot_trap(trap));
  if (!found) return refused;
  main_t::log_batch_t batch(*system);
  // Added before the trigger, so the trap's own message precedes the lines its effect adds to the
  // batch.
  batch.add_lower_message(*found);
  const main_t::floor_step_result_t step = main->trigger_lower(*found, *player, batch, false);
  batch.flush_to_root(step.chain);
  const chain_t chain = step.chain || system->presentation == nullptr ? step.chain : system->presentation->root_chain();
  batch.finish(chain);
  // Only a chain from the trigger counts as started; the batch is flushed and finished in either
  // case.
  return step.chain ? started : refused;
}

}  // namespace tovrane::battle
