// Detection: the floor's detection bits, the markers, the view value, the hidden traps and the
// line naming what was revealed.
#include <climits>
#include <optional>
#include <string>

#include "battle/act/action.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/effect/classes/floor_object_effects.h"
#include "battle/logic/effect/helpers/moved_units.h"
#include "battle/logic/orders/effect_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/status_store.h"

namespace tovrane::battle::logic {

// Defined with the reports above this folder (report/floor_bit_names.cpp).
std::optional<std::u16string> floor_bit_names(std::uint32_t mask);

namespace {

// A row with this many turns sets its bits in the floor's mask; any smaller number makes a timed
// entry instead.
constexpr std::int32_t detection_for_the_floor = INT32_MAX;
constexpr std::int32_t view_unchanged = INT32_MIN;
constexpr std::uint32_t generic_line_bit = 0x01;
constexpr std::uint32_t detected_trap_bit = 0x08;
constexpr std::int32_t generic_line_text = 7;
constexpr std::int32_t named_line_text = 292;

struct detection_params_t {
  std::uint32_t bits = 0;
  std::int32_t turns = 0;
  std::int32_t view = view_unchanged;
};

detection_params_t detection_params(const info::skillinf_t& row) {
  const effect_params_t& params = *params_of(&row);
  return {params.field<std::uint32_t>(0x00), params.field<std::int32_t>(0x04), params.field<std::int32_t>(0x08)};
}

// Every trap still concealed is revealed in list order; the first lights up with its sound.
void ignite_hidden_traps(system_t& system, act::action_t& action) {
  // Cleared only when a trap is really lit, so skipped objects before it do not use up the sound.
  bool first = true;
  for (const unit::cell_entry& entry : system.cells.entries()) {
    auto* const trap = dynamic_cast<unit::ltrap_t*>(entry.object.get());
    // `ext` marks a trap as still concealed. Clearing it below means a later detection skips this
    // trap and makes no second actor for it.
    if (trap == nullptr || !trap->ext) continue;
    trap->ext = false;
    auto ignite = std::make_unique<act::ignite_actor_t>();
    ignite->unit = static_cast<gameid::UNIT_ID>(trap->id);
    ignite->on = true;
    ignite->with_sound = first;
    first = false;
    action.suborders.push_back(std::move(ignite));
  }
}

// Text 7 for the generic bit, else text 292 naming the bits; nothing when no bit has a name.
std::optional<wstring_t> detection_line(const std::uint32_t bits) {
  // The generic bit wins over the others: bits 0x09 give text 7 and the trap bit is not named.
  if ((bits & generic_line_bit) != 0) return compose_bt_line(generic_line_text);
  const std::optional<std::u16string> names = floor_bit_names(bits);
  if (!names || names->empty()) return std::nullopt;
  return compose_bt_line(named_line_text, [&names](bt_message_t& message) {
    message.format_bt_text_name(bt_tag_str, *names);
  });
}

}  // namespace

// Works on the whole floor, so the targets are not read, and it answers true on every path.
bool detector_t::before_compute(const snapshot_list_t&) {
  if (system == nullptr || !system->flags) return true;
  battle_flags_t& floor = *system->flags;
  const detection_params_t params = detection_params(*record);
  // Timed bits are stored together with their turns, while bits for the whole floor are merged
  // into the mask, where repeating them changes nothing.
  if (params.turns < detection_for_the_floor) {
    floor.extras.emplace_back(params.turns, params.bits);
  } else {
    *floor.detection_mask |= params.bits;
  }
  // Runs after the new bits are entered and before the marker, which carries the combined bits.
  floor.update();
  add_update_marker(*act, static_cast<std::int32_t>(floor.combined()),
                    data::floor_state(data::battle_state()).floor_info);
  // An unchanged view skips this block. After a real change the player's cached sight is reset,
  // since it was stored under the old value.
  if (params.view != view_unchanged && params.view != system->floor_sight) {
    system->floor_sight = params.view;
    data::player_status_for_change(data::status_store()).sight_cache = 0;
    queue_moved_unit(*user->unit);
  }
  // Tests this row's own bits, not the floor's combined ones, so traps are not revealed again by a
  // skill without the bit.
  if ((params.bits & detected_trap_bit) != 0) ignite_hidden_traps(*system, *act);
  if (const std::optional<wstring_t> line = detection_line(params.bits)) make_show_log4(*act, *line);
  return true;
}

// Answers 2 when the mask already holds every bit of the row. A mask of 0x0C gives 2 for bits 0x08
// but 0 for 0x09, as bit 0x01 is missing. The list of timed entries is not consulted here.
std::int32_t judge_detector(unit::unit_t& user, unit::unit_t&, const info::skillinf_t& row, std::int32_t) {
  if (user.system == nullptr || !user.system->flags) return 0;
  const std::uint32_t bits = detection_params(row).bits;
  return (*user.system->flags->detection_mask & bits) == bits ? 2 : 0;
}

}  // namespace tovrane::battle::logic
