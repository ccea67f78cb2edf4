// The start of the running battle on a floor: once the floor's set-up is over, the camera goes to
// the player and every start-of-turn effect of the player's view is shown at once. The floor's
// start hooks: the reveal flags of the difficulty, the item passives of the player's belongings
// and what the floor shows from its start.
#include <algorithm>
#include <climits>
#include <memory>
#include <set>

#include "battle/logic/view/after_move.h"
#include "battle/system/system.h"
#include "battle/unit/player_unit.h"
#include "battle/stratum/floor_radar.h"
#include "battle/unit/lower.h"
#include "data/bridge/data_io.h"
#include "data/item/containers/item_tables.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/floor_state.h"
#include "data/text/bt_text_markup.h"

namespace tovrane::battle {
namespace {

// The floor state's floor word: its second byte holds the floor flags of the difficulty (the
// reveal bits, which other rules read as switches too), its two high bytes last one floor.
constexpr std::uint32_t reveal_byte_shift = 8;
constexpr std::uint32_t one_floor_bytes = 0xFFFF0000u;
// Floor flag bit 2: the floor that shows its type-3 objects from the start also leaves the
// players' item passives out.
constexpr std::uint32_t item_passives_off = 1u << 10;
constexpr std::int32_t item_change_passive = 110;
constexpr std::int32_t unrevealed_passive = 85;
constexpr std::int32_t item_changed_text = 214;
constexpr std::uint32_t enemy_on_grid_flag = 0x100u;  // the ordinary-enemy mark

enum : std::uint32_t { reveal_radar = 0x01, reveal_enemies = 0x02, reveal_objects = 0x04, reveal_items = 0x08 };

std::uint32_t reveal_byte() { return (data::floor_state(data::battle_state()).floor_info >> reveal_byte_shift) & 0xFFu; }

// An item's charge: none on equipment.
std::int32_t charge_of(const data::item_t& item) { return (item.flags & data::item_equipment) != 0 ? 0 : item.stack(); }

// Whether the player knows the item's kind: identified, or neither mark and known from the start.
bool names_kind(const data::item_t& item, const info::unitinf_t* master) {
  const std::uint32_t marks = item.flags & (data::item_unidentified | data::item_identified);
  if ((item.flags & data::item_identified) != 0) return true;
  return marks == 0 && master != nullptr && (master->item_flags() & data::master_identified) != 0;
}

}  // namespace

void system_t::on_floor_initialized() {
  data::floor_state_t& state = data::floor_state_for_change(data::battle_state());
  const std::uint32_t flags = difficulty != nullptr ? difficulty->reveal_flags() : 0u;
  state.floor_info = (state.floor_info & ~(0xFFu << reveal_byte_shift) & ~one_floor_bytes) | (flags << reveal_byte_shift);
  // The on-hit generators are seeded afresh on each floor, whose first roll takes the first-use
  // chance.
  state.opt_gen_a.reset();
  state.opt_gen_b.reset();
  floor_item_passives();
  floor_reveal();
}

void system_t::floor_item_passives() {
  if ((data::floor_state(data::battle_state()).floor_info & item_passives_off) != 0) return;
  const std::shared_ptr<unit::unit_t> hero = player();
  if (!hero) return;
  const data::passive_counts_t passives = hero->collect_passives(item_change_passive);
  if (passives.empty()) return;
  std::vector<data::item_t>& items = data::item_table_for_change(data::item_box::belongings).records;
  bool sounded = false;
  for (const auto& [passive, count] : passives) {
    const std::int32_t source = passive->param(0);
    const info::unitinf_t* target = info::unitinf_find(passive->param(1));
    for (data::item_t& item : items) {
      if (item.id != source || item.id == 0 || target == nullptr) continue;
      if (!Xorshift::xorshift_chance(rng_item, charge_of(item) / 100.0)) continue;
      const bool announced = names_kind(item, item.info);
      item.id = target->id();
      item.info = target;
      item.set_stack(0);
      if (!announced || presentation == nullptr) continue;
      bt_message_t message = expand_bt_text_tags(item_changed_text, 0);
      data::format_item_name_count(message, item);
      const chain_t root = presentation->root_chain();
      if (!sounded) presentation->push(root, presentation->se(u"ef098", 1.0f));
      sounded = true;
      presentation->push(root, presentation->log_command(order_sequence, message.text, true));
    }
  }
  for (const auto& [passive, count] : passives) {
    const std::int32_t source = passive->param(0);
    const std::int64_t amount = passive->param(2);
    const std::int64_t maximum = passive->param(3);
    for (data::item_t& item : items) {
      if (item.id != source || item.id == 0) continue;
      const std::int64_t charged = std::min<std::int64_t>(charge_of(item) + amount, maximum);
      item.set_stack(static_cast<std::int32_t>(std::clamp<std::int64_t>(charged, 1, INT32_MAX)));
    }
  }
}

void system_t::floor_reveal() {
  const std::uint32_t flags = reveal_byte();
  if ((flags & reveal_radar) != 0 && floor.floor) stratum::reveal_all(*floor.floor);
  std::set<std::int32_t> marked;
  if ((flags & (reveal_objects | reveal_items)) != 0) {
    cells.refresh();
    for (const auto& entry : cells.entries()) {
      if (!entry.object || entry.object->info == nullptr) continue;
      const std::int32_t type = entry.object->info->type();
      if (((flags & reveal_objects) != 0 && type == 3) || ((flags & reveal_items) != 0 && type >= 6 && type <= 11)) {
        marked.insert(entry.object->id);
      }
    }
  }
  if ((flags & reveal_enemies) != 0) {
    for (const auto& [id, unit] : units) {
      if (!unit || (unit->type & unit::type_bits::enemy_mask) == 0) continue;
      if (unit->area().left < 0 && (unit->type & enemy_on_grid_flag) == 0) continue;
      if (unit->ai_stopped() || unit->has_passive(unrevealed_passive)) continue;
      marked.insert(id);
    }
  }
  if (marked.empty() || presentation == nullptr) return;
  presentation->push(presentation->root_chain(), presentation->update_markers(marked));
}


void system_t::on_initialized() {
  if (!wait_token) return;
  // The core's waiting list no longer holds the battle busy.
  wait_token.reset();
  const std::shared_ptr<unit::unit_t> hero = player();
  if (!hero) return;
  if (presentation != nullptr) {
    presentation->focus_player_camera();
    if (restored_set) {
      const std::uint32_t info = data::floor_state(data::battle_state()).floor_info;
      presentation->refresh_valet_marks(*restored_set, ((info >> 8) & 1u) != 0);
    }
  }
  ++order_sequence;
  logic::act_orders_t orders;
  // The turn scope's end at the player's cell as the start of the floor: the player arrives from
  // no cell, so the map around it is revealed and the units it sees are shown.
  if (auto* const controlled = dynamic_cast<unit::player_unit_t*>(hero.get())) {
    logic::after_move_refresh(orders.entries, *controlled, logic::unit_grid_cell(*controlled), -1, true, false);
  }
  if (orders.empty() || presentation == nullptr) return;
  presentation->play_orders(orders);
  // The floor starts with the effects already shown.
  while (presentation->step_zero()) {
  }
}

}  // namespace tovrane::battle
