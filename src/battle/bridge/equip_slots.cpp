// Putting equipment on and taking it off from the dungeon's menus: the log lines, what the
// change identifies, the show of a piece that became fixed and the rest of the player's turn.
#include <cmath>

#include "battle/bridge/io.h"
#include "battle/bridge/item_rules.h"
#include "battle/unit/unit.h"
#include "data/bridge/data_io.h"
#include "data/item/containers/item_equip.h"
#include "data/item/containers/item_tables.h"

namespace tovrane::battle {

namespace {

constexpr std::int32_t kEquipText = 0x7E;          // the active character is 10
constexpr std::int32_t kEquipNamedText = 0x126;    // another active character: names 10
constexpr std::int32_t kUnequipText = 0x7F;
constexpr std::int32_t kUnequipNamedText = 0x127;
constexpr std::int32_t kBecameFixedText = 0x83;
constexpr std::int32_t kBecameFixedEffect = 0x22;
constexpr std::int32_t kBecameFixedAnimation = 11;
constexpr double kBecameFixedPause = 0.75;
constexpr std::int32_t kIdentifiesBagKind = 0x8F;   // passive
constexpr std::int32_t kEquipMessageKinds[] = {58, 59};
constexpr std::int32_t kLockTookHold = 2;           // the equip rule's answer

bool names_character10() { return data::io_t::active_character() != player_character_id; }

// The real parameter of a passive record (offset 40) truncated is not 0; NaN counts as 0.
bool has_message_parameter(const info::passiveinf_t& record) {
  const float value = record.field<float>(40);
  // Truncation drops the fraction towards zero: 0.9 and -0.9 count as no parameter, while 1.0 and
  // -1.5 count as one.
  return !std::isnan(value) && std::trunc(value) != 0.0f;
}

}  // namespace

// Finds the message a held passive has for this character, or 0 for none. Kind 58 is searched
// before 59 and the first fitting record wins. Callers compare the answer from before and after an
// equipment change.
std::int32_t io_t::equip_passive_message() {
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (!player) return 0;
  const std::int32_t id = player->info != nullptr ? player->info->id() : 0;
  // The pattern test takes three ids; the player's own fills all of them. A player without a
  // master record is matched as id 0.
  const std::array<std::int32_t, 3> ids{id, id, id};
  for (const std::int32_t kind : kEquipMessageKinds) {
    if (!player->has_passive(kind)) continue;
    for (const auto& [record, count] : player->collect_passives(kind)) {
      if (has_message_parameter(*record) && data::id_pattern_matches(ids, data::passive_id_pattern(*record))) {
        return record->passive_value();
      }
    }
  }
  return 0;
}

void io_t::identify_bag_by_passive(unit::unit_t& player) {
  if (!player.has_passive(kIdentifiesBagKind)) return;
  const data::item_container_t& bag = data::item_table(data::item_box::belongings);
  // The ids are gathered first and identified after the loop, so no record changes while the bag
  // is being walked. An id held in two records is listed twice.
  std::vector<std::int32_t> ids;
  bool any = false;
  for (const data::item_t& record : bag.records) {
    if (record.id == 0) any = true;
    if (is_unidentified(record)) {
      any = true;
      ids.push_back(record.id);
    }
  }
  if (!any) return;
  for (const std::int32_t id : ids) identify_item_kind(id);
}

void io_t::on_items_changed() {
  // Does nothing without a player unit, and identify_bag_by_passive returns at once when the
  // player lacks the passive.
  if (const std::shared_ptr<unit::unit_t> player = system->player()) identify_bag_by_passive(*player);
}

// Expects message_before from before the change; taken afterwards it would equal the new one and
// the passive's line would never appear.
void io_t::write_equip_lines(const item_t& item, const std::int32_t message_before) {
  const bool named = names_character10();
  const std::int32_t message = named ? kEquipNamedText : kEquipText;
  const std::uint32_t style = equip_line_style(named);
  for (const std::u16string& line : message_lines(message, [&](bt_message_t& text) {
         data::format_item_name_count(text, item);
         if (named) name_character10(text);
       })) {
    log_line(line, style);
  }
  const std::int32_t message_after = equip_passive_message();
  // Only a new message is logged. From 0 to 200 logs message 200; from 200 to 200, or from 200
  // back to 0, logs nothing.
  if (message_after != message_before && message_after != 0) {
    for (const std::u16string& line : message_lines(message_after, nullptr)) log_line(line, style);
  }
}

io_t::result_id io_t::equip_item(const std::int32_t& bag_index, camp::completion_ptr completion) {
  if (bag_record_at(bag_index) == nullptr) return refused;
  // Copied out of the reference, so the rule's callback and the later lookup keep the same index
  // even if the caller's variable changes meanwhile.
  const std::int32_t index = bag_index;
  // Must run ahead of the equip call, since write_equip_lines compares this answer with the one
  // after it.
  const std::int32_t before = equip_passive_message();
  const std::int32_t result =
      data::equip_to_character10(index, true, [this, index] { return equip_lock_immune(index); });
  const data::item_t* const record = bag_record_at(index);
  // The record is read after the equip, so the log names it in its new state. If the index holds
  // nothing any more, an empty item is used and the turn is still finished.
  const data::item_t item = record != nullptr ? *record : data::item_t{};
  write_equip_lines(item, before);
  return finish_equip(result, completion, item.id);
}

// Takes the piece off and logs it, but pushes no turn orders and does not finish the player's
// turn, hence done where equip_item answers started.
io_t::result_id io_t::unequip_item(const std::int32_t& bag_index) {
  data::item_t* const record = bag_record_for_change(bag_index);
  if (record == nullptr) return refused;
  if (record->is_worn()) data::item_unequip(*record);
  // A copy taken after the piece came off; the refresh and the log lines then no longer depend on
  // the pointer into the bag.
  const data::item_t item = *record;
  if (const std::shared_ptr<unit::unit_t> player = system->player()) refresh_figures(*player);
  const bool named = names_character10();
  for (const std::u16string& line :
       message_lines(named ? kUnequipNamedText : kUnequipText, [&](bt_message_t& text) {
         data::format_item_name_count(text, item);
         if (named) name_character10(text);
       })) {
    log_line(line, equip_line_style(named) | unequip_style_bit);
  }
  return done;
}

// Runs the rest of the turn after an equip. Any positive result brings the new figures and the
// identifying, the result 2 adds the show of the lock, and the turn orders are pushed whatever the
// result was.
io_t::result_id io_t::finish_equip(const std::int32_t equip_result, camp::completion_ptr& completion,
                                   const std::int32_t item_id) {
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (!player) return started;
  if (system->logic != nullptr) system->logic->push_turn_orders(*player);
  if (equip_result > 0) {
    if (system->presentation != nullptr) {
      presentation_services_t& presentation = *system->presentation;
      presentation.push(presentation.hud_chain(), presentation.hp_figures(player->max_hp(), player->hp_now()));
    }
    // The item's own passives are searched, so the bag is gone through only when the piece just
    // put on carries the identifying passive itself.
    const auto passives = info::passiveinf_run(item_id);
    if (std::any_of(passives.begin(), passives.end(),
                    [](const info::passiveinf_t& record) { return record.passive_kind() == kIdentifiesBagKind; })) {
      identify_bag_by_passive(*player);
    }
    // Wearing a piece makes its kind known, and items of the same id lying on the floor are
    // identified with it.
    if (item_id != 0) {
      identify_item_kind(item_id);
      if (system->logic != nullptr) {
        system->logic->identify_floor_items_of_id([item_id](const data::item_t& item) { return item.id == item_id; });
      }
    }
  }
  // Turns true only when the animation below was really pushed; finish_player_turn receives the
  // opposite.
  bool animated = false;
  if (equip_result == kLockTookHold) {
    for (const std::u16string& line : message_lines(kBecameFixedText, name_character10)) {
      log_line(line, equip_line_style(true));
    }
    if (system->presentation != nullptr) {
      presentation_services_t& presentation = *system->presentation;
      const chain_t chain = presentation.root_chain();
      const h_rect_t<int> area = player->area();
      presentation.push(chain, presentation.effect(kBecameFixedEffect, {area.left, area.top}, player->id));
      // This counter is shared between the animation and the release. All steps go on one chain in
      // order, so the release stands behind the pause and the pose is held until then. The release
      // is pushed even when no animation was.
      const auto held = std::make_shared<int>(0);
      if (player->info != nullptr && player->info->id() == player_character_id) {
        presentation.push(chain, presentation.animate_and_watch(player->id, kBecameFixedAnimation, held));
        animated = true;
      }
      presentation.push(chain, presentation.wait_time(kBecameFixedPause));
      presentation.push(chain, presentation.release_at(held));
    }
  }
  if (main != nullptr && system->lists != nullptr && system->logic != nullptr) {
    // finish_player_turn takes the completion by dereferencing it, so a caller who passed none
    // gets a fresh one here.
    if (!completion) completion = std::make_shared<camp::completion_t>();
    system->lists->finish_player_turn(*player, system->logic->player_is_flagged(*player), *completion, !animated);
  }
  return started;
}

}  // namespace tovrane::battle
