// Allies that join while a battle runs.
#include "battle/logic/effect/capture/valet_joins.h"

#include <algorithm>
#include <climits>

#include "battle/act/action.h"
#include "battle/act/orders/orders.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/capture/departures.h"
#include "battle/logic/effect/helpers/moved_units.h"
#include "battle/logic/orders/effect_orders.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/valet_unit.h"
#include "data/config/bt_param.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/floor_streams.h"
#include "data/text/bt_text.h"
#include "data/text/bt_text_markup.h"

namespace tovrane::battle::logic {
namespace {

// Brings a new ally onto the floor of a running battle and announces it. `create_valet_unit` makes
// the unit together with a hold token, and two callers present the result: `add_valet_unit_so` as
// suborders of an action, `push_join_valet_orders` as entries of an order list. A fallen ally's
// successor starts at `answer_join_request`, which takes the request out of the floor state.
// `join_requested_valet` then draws a candidate, writes a guest's level to the valet table, has
// the unit made and marks it. A null unit at any step ends the join before orders are written.
constexpr std::int32_t successor_list_flag = 0x800000;
constexpr std::int32_t join_text_default = 0x5D, join_text_named = 0xF3, join_text_successor = 0xF8;
constexpr std::int32_t join_effect_id = 0x23;
constexpr std::int32_t successor_mark_turns = 32767;
// Unit record byte 0x49 bit 2: a guest valet, left out of the deviltry count.
constexpr std::uint8_t guest_valet_bit = 0x04;

// The values are positional, so their order must follow the fields of `valet_panel_t`. A unit
// without an info record gets id 0. Both join paths fill their panel here and so show the same
// data.
act::valet_panel_t valet_panel_of(const unit::valet_unit_t& unit) {
  const ally_order_key_t key = unit.own_key();
  return {unit.info != nullptr ? unit.info->id() : 0, static_cast<gameid::UNIT_ID>(unit.id), unit.level(),
          unit.hp_now(), unit.max_hp(), static_cast<std::int32_t>(key.number), key.flag != 0};
}

// The view points into the text entry and copies nothing, so it is meant for use at once, as
// `valet_join_text` does. An empty text gives an empty view.
std::u16string_view category_text(const std::int32_t id) {
  const wstring_t& text = bt_text_wide(find_bt_text(1, id));
  if (text.empty()) return {};
  return {text.c_str(), static_cast<std::size_t>(text.length())};
}

}  // namespace

data::weighted_id_list successor_candidates(const std::int32_t list_id, const std::int32_t excluded) {
  // The flag bit is no part of the parameter id: 0x800012 looks up 0x12. An id without the bit
  // passes unchanged.
  const data::weighted_id_list listed = btparam_deliverable(btparam_find(list_id & ~successor_list_flag), 0, false);
  data::weighted_id_list kept;
  for (const data::weighted_id_t& entry : listed.entries) {
    // The fallen ally's own id is left out here, so it cannot succeed itself. A list naming only
    // that id comes back empty, which the caller must test before drawing.
    if (entry.value != excluded) kept.add(entry.weight, entry.value);
  }
  return kept;
}

created_valet_t create_valet_unit(const std::int32_t valet_id, const std::int32_t value,
                                  const std::optional<h_rect_t<int>> area, const std::optional<horizontal_t<int>> cell,
                                  system_t& system) {
  // The permission is asked before anything is created, so a refusal leaves the floor as it was.
  // Callers test `unit` for success, since both members are empty on failure.
  if (valet_id == 0 || !system.can_add_ally(valet_id, false)) return {};
  auto token = std::make_shared<std::int32_t>(0);
  system_t::ally_request_t request;
  request.valet_id = valet_id;
  request.extra = value;
  request.keep_direction = true;  // the player's facing
  request.appearance_token = token;
  // Only the top left corner of the area goes into the request, not its size.
  if (area) {
    request.reference = horizontal_t<int>{area->left, area->top};
  }
  request.target = cell;
  // A null result, or an ally that is not a valet unit, ends as an empty pair, and this function's
  // hold on the token ends with the return.
  const auto made = std::dynamic_pointer_cast<unit::valet_unit_t>(system.add_ally(request));
  if (!made) return {};
  // It does not act in the turn it joined.
  ai_t& controller = get_ai(*made);
  controller.turn_flags.fill(true);
  controller.acted = true;
  queue_moved_unit(*made);
  return {std::move(token), made};
}

wstring_t valet_join_text(const std::int32_t mode, const unit::unit_t& unit, const std::int32_t id) {
  if (mode == 1 && id != 0 && id != 1) {
    return compose_bt_line(join_text_named, [&](bt_message_t& message) {
      message.replace_name_by_game_id(id);
      append_unit_name(message, unit);
    });
  }
  if (mode == 2) {
    return compose_bt_line(join_text_successor, [&](bt_message_t& message) {
      message.replace_str_tag(category_text(id));
      append_unit_name(message, unit);
    });
  }
  return compose_unit_line(join_text_default, unit);
}

unit::valet_unit_t* add_valet_unit_so(system_t& system, act::action_t& action, snapshot_list_t& snapshots,
                                      const std::int32_t valet_id, const std::int32_t value,
                                      const std::optional<h_rect_t<int>> area,
                                      const std::optional<horizontal_t<int>> cell, const std::int32_t text_mode,
                                      const std::int32_t text_id, status_snapshot_t** out) {
  created_valet_t created = create_valet_unit(valet_id, value, area, cell, system);
  // Leaves `snapshots`, `action` and `*out` untouched when nobody joined, so a caller that reads
  // `*out` should set it beforehand.
  if (!created.unit) return nullptr;
  // The list holds the snapshot by pointer, so the address given to `out` stays valid when the
  // list grows, for as long as the entry remains.
  status_snapshot_t* const snapshot = snapshots.emplace_back(std::make_unique<status_snapshot_t>(created.unit)).get();
  if (out != nullptr) *out = snapshot;
  // The token is moved away, so `created.token` is empty from here on; only `created.unit` may
  // still be used.
  add_discard_object(action, std::move(created.token));
  auto panel = std::make_unique<act::add_valet_cockpit_so>();
  panel->panel = valet_panel_of(*created.unit);
  action.suborders.push_back(std::move(panel));
  make_show_log3_b(action, valet_join_text(text_mode, *created.unit, text_id));
  return created.unit.get();
}

std::int32_t store_guest_valet_level(const std::int32_t valet_id, const data::level_state_t& level) {
  // The table entry is obtained before the guest test, so a valet that is no guest can gain an
  // entry too, but its level is not written.
  data::valet_record_t* const record = data::valet_table_emplace(valet_id, INT_MAX).first;
  if (record == nullptr) return 0;
  const info::unitinf_t* const master = info::unitinf_find(valet_id);
  // An id without a unit record is answered like a non-guest, with -1.
  if (master == nullptr || (master->flags6() & guest_valet_bit) == 0) return -1;
  record->level = level;
  return 1;
}

unit::valet_unit_t* push_join_valet_orders(system_t& system, order_list& orders, const std::int32_t valet_id,
                                           const std::int32_t successor_list, const horizontal_t<int> cell,
                                           const std::int32_t fallen_valet) {
  created_valet_t created = create_valet_unit(valet_id, successor_list, std::nullopt, cell, system);
  if (!created.unit) return nullptr;
  unit::valet_unit_t& unit = *created.unit;
  // The order gets its own share of the token; the local one ends when this function returns, so
  // the orders decide how long the figure is held.
  orders.push_back(make_discard_order(unit, created.token));
  const h_rect_t<int> area = unit.area();
  orders.push_back(make_singly_od(unit, join_effect_id, static_cast<gameid::UNIT_ID>(unit.id), area, 0.0));
  auto panel = std::make_shared<act::add_valet_cockpit_t>(0);
  panel->unit = static_cast<gameid::UNIT_ID>(unit.id);
  panel->panel = valet_panel_of(unit);
  orders.push_back(std::move(panel));
  orders.push_back(make_log_order(valet_join_text(2, unit, fallen_valet)));
  return created.unit.get();
}

unit::valet_unit_t* join_requested_valet(system_t& system, order_list& orders, const join_request_t& request) {
  // Two ways to find nobody follow: an empty list returns before the summon stream is touched, and
  // a draw without a result returns before the valet table is.
  const data::weighted_id_list candidates = successor_candidates(request.successor_list, request.fallen_valet);
  if (candidates.entries.empty()) return nullptr;
  const data::weighted_id_t* const picked =
      data::weighted_pick(data::summon_stream(), std::span<const data::weighted_id_t>(candidates.entries),
                          candidates.sum);
  if (picked == nullptr) return nullptr;
  // The answer is ignored on purpose of the flow: a non-guest keeps its own level and joins all
  // the same. The level is in the table before the unit is made.
  store_guest_valet_level(picked->value, request.level);
  // The list id is passed on with its flag bit still set; only the candidate lookup clears it.
  unit::valet_unit_t* const unit = push_join_valet_orders(system, orders, picked->value, request.successor_list,
                                                          {request.x, request.y}, request.fallen_valet);
  if (unit == nullptr) return nullptr;
  // Without a condition record the successor still joins, just unmarked. `drop_successor_mark` is
  // the counterpart that removes this condition.
  if (const info::conditioninf_t* const mark = info::conditioninf_find(successor_mark_condition)) {
    unit->add_condition(*mark, successor_mark_turns);
  }
  return unit;
}

unit::valet_unit_t* answer_join_request(system_t& system, order_list& orders) {
  data::floor_state_holder* const holder = data::find_battle_state();
  // Looks through the read accessor first, so the state is opened for change only when a request
  // is there.
  if (holder == nullptr || !data::floor_state(*holder).join_request) return nullptr;
  std::optional<join_request_t> request;
  // Swapping with an empty optional clears the request before the join runs, so a failed join is
  // not tried again and a request stored meanwhile is not wiped.
  request.swap(data::floor_state_for_change(*holder).join_request);
  return join_requested_valet(system, orders, *request);
}

}  // namespace tovrane::battle::logic
