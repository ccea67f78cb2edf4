// The dungeon bridge's actions on the items of the bag: using one (at once or aimed), throwing
// one unit of it, and putting the whole record down on a free cell near the player.
#include "battle/bridge/io.h"
#include "battle/bridge/item_rules.h"
#include "battle/logic/action_context.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "data/bridge/data_io.h"
#include "data/item/containers/item_equip.h"
#include "data/item/containers/item_tables.h"

namespace tovrane::battle {

namespace {

constexpr std::int32_t kPutDownText = 8;
constexpr std::uint32_t kPlainStyle = 7;
constexpr std::int32_t kPlacedMode = 6;

// The bag record that still is the snapshot after the presentation ran: the one at the index
// when it is unchanged, else the first equal one; null when it has gone.
data::item_t* find_again(data::item_container_t& bag, const std::int32_t bag_index, const data::item_t& snapshot) {
  // The negative test has to come first: cast to size_t, -1 would turn into a huge number. A stale
  // index beyond the end just falls through to the search.
  if (bag_index >= 0 && static_cast<std::size_t>(bag_index) < bag.records.size() &&
      data::item_equal(bag.records[static_cast<std::size_t>(bag_index)], snapshot)) {
    return &bag.records[static_cast<std::size_t>(bag_index)];
  }
  // Records may have moved. If the snapshot was taken at index 4 and an earlier record has gone
  // since, its equal now sits at index 3 and is found here.
  for (data::item_t& record : bag.records) {
    if (data::item_equal(record, snapshot)) return &record;
  }
  return nullptr;
}

// A worn piece that may come off is taken off.
bool take_off_if_allowed(data::item_container_t& bag, data::item_t& record) {
  // The result tells the caller whether something came off, and with it whether the player's
  // figures need a refresh.
  if (!record.is_worn() || data::item_can_unequip(bag, record) != data::item_ok) return false;
  data::item_unequip(record);
  return true;
}

// A unit's cell is the left and top corner of its area, also when the area covers more than one
// cell.
horizontal_t<int> cell_of(const unit::unit_t& unit) { return {unit.area().left, unit.area().top}; }

}  // namespace

io_t::result_id io_t::use_item(const std::int32_t bag_index, camp::completion_ptr completion, item_t* target_a,
                               item_t* target_b) {
  const data::item_t* const found = bag_record_at(bag_index);
  if (found == nullptr) return refused;
  // Copied out of the bag, so that changes to the bag during the use cannot alter the record that
  // start_item_use works with.
  const data::item_t record = *found;
  const info::skillinf_t* const skill = exact_skill(record.id);
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (skill == nullptr || !player) return refused;
  logic::action_context_t context(bag_index, skill, 0);
  return start_item_use(*player, record, context, completion, target_a, target_b);
}

// The aimed use needs the record only to look up its skill, so it takes no copy. Refusals match
// use_item: no such record, no exact skill or no player.
io_t::result_id io_t::use_item_aimed(const std::int32_t bag_index, const std::int32_t value,
                                     camp::completion_ptr completion) {
  const data::item_t* const record = bag_record_at(bag_index);
  if (record == nullptr) return refused;
  const info::skillinf_t* const skill = exact_skill(record->id);
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (skill == nullptr || !player) return refused;
  logic::action_context_t context(bag_index, skill, value);
  context.value = value;  // the order step aims with it
  return start_aimed(*player, completion, context);
}

// Moves one unit of the record from the bag to a floor item on the player's cell and hands back
// the two skills the throw needs. command is written before the first test, so the out-parameters
// mean something only when the result is not null.
std::shared_ptr<unit::litem_t> io_t::prepare_throw(const std::int32_t bag_index, const std::int32_t throw_mode,
                                                   const skill_t*& command, const skill_t*& effect) {
  command = throw_command_skill(throw_mode);
  const std::shared_ptr<unit::unit_t> player = system->player();
  // bag_record_at has to accept the index here, because the record is fetched by that index
  // without another check just below.
  if (command == nullptr || !player || system->lists == nullptr || bag_record_at(bag_index) == nullptr) return nullptr;
  data::item_container_t& bag = data::item_table_for_change(data::item_box::belongings);
  data::item_t& record = bag.records[static_cast<std::size_t>(bag_index)];
  if (data::item_lock_state(bag, record) != data::item_ok || record.info == nullptr || !is_throwable(record)) {
    return nullptr;
  }
  effect = thrown_effect(*player, record);
  if (effect == nullptr) return nullptr;
  // A worn piece comes off before the snapshot is taken. The snapshot then matches the record as
  // it stays in the bag, which find_again relies on, and the floor item is not laid as worn.
  if (take_off_if_allowed(bag, record)) refresh_figures(*player);

  const data::item_t snapshot = record;  // the presentation may change the bag while the item is laid
  data::item_t one = snapshot;
  // With a stack of 5 the floor item gets 1, while the snapshot keeps 5 because it has to equal
  // the bag's record. Equipment is laid with its record unchanged.
  if (!one.is_equipment()) one.set_stack(1);
  std::shared_ptr<unit::litem_t> floor_item = system->lists->add_select_item(one, cell_of(*player), kPlacedMode);
  if (!floor_item) return nullptr;
  // The bag and the record are looked up afresh instead of reusing the references above, which may
  // no longer fit after the laying. If no equal record is left, nothing is erased.
  data::item_container_t& now = data::item_table_for_change(data::item_box::belongings);
  if (data::item_t* const left = find_again(now, bag_index, snapshot)) data::item_erase(now, *left, false);
  if (system->presentation != nullptr) {
    presentation_services_t& presentation = *system->presentation;
    presentation.push(presentation.running_chain(), presentation.fade_actor(floor_item->id, -1));
  }
  return floor_item;
}

// A floor item in return means both skill pointers were tested inside prepare_throw, so they can
// be dereferenced for the use record.
io_t::result_id io_t::throw_item(const std::int32_t bag_index, camp::completion_ptr completion,
                                 const std::int32_t throw_mode) {
  const skill_t* command = nullptr;
  const skill_t* effect = nullptr;
  const std::shared_ptr<unit::litem_t> floor_item = prepare_throw(bag_index, throw_mode, command, effect);
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (!floor_item || !player || system->logic == nullptr) return refused;
  logic::action_context_t context = system->logic->make_item_use_record(floor_item, *command, *effect);
  return start_now(*player, completion, context);
}

io_t::result_id io_t::put_item(const std::int32_t bag_index, bool* out_flag) {
  const data::item_t* const found = bag_record_at(bag_index);
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (found == nullptr || is_fixed_worn_piece(*found) || found->info == nullptr || !player ||
      system->logic == nullptr || system->lists == nullptr) {
    return refused;
  }
  // The free cell is sought before anything changes, so a refusal for want of room leaves a worn
  // piece on the player.
  const logic_services_t::free_cell_t free = system->logic->find_free_cell_ring(cell_of(*player), player->dir, *found);
  if (!free.found) return refused;
  data::item_container_t& bag = data::item_table_for_change(data::item_box::belongings);
  if (take_off_if_allowed(bag, bag.records[static_cast<std::size_t>(bag_index)])) refresh_figures(*player);

  // Read from the bag again after the piece may have come off. The floor item, the log line and
  // the later search all use this one state.
  const data::item_t snapshot = bag.records[static_cast<std::size_t>(bag_index)];
  const std::shared_ptr<unit::litem_t> floor_item = system->lists->add_select_item(snapshot, free.cell, kPlacedMode);
  if (!floor_item) return refused;
  system->lists->discard_actor(*floor_item);
  for (const std::u16string& line :
       message_lines(kPutDownText, [&](bt_message_t& text) { data::format_item_name_count(text, snapshot); })) {
    log_line(line, kPlainStyle);
  }
  if (system->presentation != nullptr) {
    presentation_services_t& presentation = *system->presentation;
    presentation.push(presentation.root_chain(), presentation.se(u"sb050", 1.0f));
  }
  // The flag is written only once the item lies on the floor; a refusal leaves the caller's value
  // as it was. Callers may pass null.
  if (out_flag != nullptr) *out_flag = false;
  data::item_container_t& now = data::item_table_for_change(data::item_box::belongings);
  // The erase is passed true where prepare_throw passes false: here the whole record leaves the
  // bag, there a single unit.
  if (data::item_t* const left = find_again(now, bag_index, snapshot)) data::item_erase(now, *left, true);
  return done;
}

}  // namespace tovrane::battle
