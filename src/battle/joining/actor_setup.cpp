// The actor parameters of units and floor objects and the dressing of a new actor.
#include "battle/joining/actor_setup.h"

#include <memory>

#include "battle/logic/records/logic_types.h"
#include "battle/logic/report/status_compare.h"
#include "battle/logic/orders/unit_state_orders.h"
#include "battle/logic/view/aura.h"
#include "battle/presentation/actor/actor.h"
#include "battle/presentation/callbacks/visibility_callbacks.h"
#include "battle/presentation/facade/interface.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"

namespace tovrane::battle::joining {
namespace {

// The shadow value every figure of the floor is drawn with.
constexpr double floor_shadow_value = 100.0;
// The scale mode of a leader's second form and the aura kind of a unit's glow.
constexpr std::int32_t second_form_scale_mode = 5;
// Tested on the second byte of a unit's type, after a shift by 8; type 0x0200 is a leader.
constexpr std::int32_t kind_bit_leader = 0x02, kind_bit_second_form = 0x04;
// Model part bases of the player's three parts and of the two parts other units may carry.
constexpr std::int32_t player_part_bases[3] = {0x2E000000, 0x30000000, 0x32000000};
constexpr std::int32_t player_own_part_base = 32;  // the player record 10's parts
constexpr std::int32_t player_own_record = 10;
constexpr std::int32_t unit_part0_base = 0x34000000, unit_part2_base = 0x35000000;

// A missing record reads as 0, so flag tests on it come out false and need no null check of their
// own.
std::uint8_t record_byte(const info::unitinf_t* record, const std::size_t at) {
  return record != nullptr ? record->bytes[at] : 0;
}

// Field 8 names the model, unless it holds own_model: then the record's own id is the model.
std::int32_t record_model(const info::unitinf_t& record) {
  const std::int32_t model = record.field<std::int32_t>(8);
  return model == own_model ? record.id() : model;
}

// A part id from its base and the low 24 bits of `value`; 0 where those are 0.
std::int32_t part_id(const std::int32_t base, const std::int32_t value) {
  // The bases use only the top byte, so the two never overlap: base 0x34000000 with value 5 gives
  // 0x34000005.
  const std::int32_t low = value & 0xFFFFFF;
  return low != 0 ? (low | base) : 0;
}

// The controller's aura state, else the battle logic's decision (kept in the controller).
bool unit_aura_on(unit::unit_t& unit) {
  logic::log_t* controller = unit.log.get();
  // 0 means not decided yet; a positive state is on and a negative one off.
  if (controller != nullptr && controller->aura_state != 0) return controller->aura_state > 0;
  // A unit without a controller is judged on a throwaway one, so its answer is worked out anew at
  // each call.
  logic::log_t scratch;
  logic::log_t& decider = controller != nullptr ? *controller : scratch;
  return logic::evaluate_aura(unit, decider, unit.has_passive(logic::aura_passive_kind)).on;
}

// A player gets all three slots from one number, other units at most slots 0 and 2, each by its
// own record flag. Without a record there are no parts.
void plan_model_parts(std::vector<dress_step_t>& steps, const unit::unit_t& unit) {
  const info::unitinf_t* record = unit.info;
  if (record == nullptr) return;
  if ((unit.type & unit::type_bits::player) != 0) {
    const std::int32_t model = record->field<std::int32_t>(8);
    std::int32_t base = model & 0xFFFFFF;
    // Model 7 gives the parts 0x2E000007, 0x30000007 and 0x32000007. With own_model only record 10
    // has parts, numbered from 32: 0x2E000020 and so on. A base of 0 still adds three steps, with
    // model 0.
    if (model == own_model) {
      if (record->id() != player_own_record) return;
      base = player_own_part_base;
    }
    for (std::int32_t slot = 0; slot < 3; ++slot) {
      steps.push_back({dress_step_t::model_part, slot, part_id(player_part_bases[slot], base)});
    }
    return;
  }
  // The two flags are independent, so a unit may get both parts, one or none; both are numbered by
  // the record's id.
  if ((record->bytes[74] & 0x80u) != 0) steps.push_back({dress_step_t::model_part, 0, part_id(unit_part0_base, record->id())});
  if ((record->bytes[70] & 0x10u) != 0) steps.push_back({dress_step_t::model_part, 2, part_id(unit_part2_base, record->id())});
}

}  // namespace

// The order of the tests decides. Any bit in the low byte wins over the kind byte, so 0x0101 gives
// 13. A leader comes before a second form: 0x0600 carries both bits and with size class 2 gives
// 10, not 8.
std::int32_t unit_actor_kind(const std::uint32_t type, const info::unitinf_t* record, const std::int32_t size_class) {
  const std::uint32_t side = type & 0xFFu;
  const std::uint32_t kind = (type >> 8) & 0xFFu;
  if ((side & 0x01u) != 0) return 13;
  if (side != 0) return 12;
  if ((kind & kind_bit_leader) != 0) return size_class <= 1 ? 9 : size_class == 2 ? 10 : 11;
  if ((kind & kind_bit_second_form) != 0) return 8;
  if (kind != 0) return (record_byte(record, 70) & 0x02u) != 0 ? 6 : 7;
  return 0;
}

std::int32_t lower_actor_kind(const info::unitinf_t* record) {
  const std::int32_t kind = record != nullptr ? record->type() : 0;
  // Items are settled first, so the flag in byte 70 cannot turn one into kind 5.
  if (unit::is_item_kind(kind)) return 2;
  if ((record_byte(record, 70) & 0x01u) != 0) return 5;
  switch (kind) {
    case 3: return 1;
    case 4: return 4;
    case 5: return 3;
    default: return 0;
  }
}

// The appearance state of the status reports, told whether the unit carries the size change.
actor_look_t unit_actor_look(const unit::unit_t& unit) {
  const logic::status_figure_t figure =
      logic::status_figure_of(unit, unit.has_condition(logic::status_id::resized), false);
  return {figure.shape, figure.size_factor, figure.veil_factor};
}

// dress_unit_actor chains the commands in the order planned here, with the sight last, after the
// unit is fully dressed. Planning is not a pure query: unit_aura_on may settle the aura state in
// the unit's controller.
std::vector<dress_step_t> plan_unit_dressing(system_t& /*system*/, unit::unit_t& unit, const std::int32_t mode) {
  std::vector<dress_step_t> steps;
  if (mode != appear_in_battle && dynamic_cast<const unit::valet_unit_t*>(&unit) != nullptr) {
    steps.push_back({dress_step_t::cockpit});
  }
  if (!logic::sorted_icon_conditions(unit).empty() || !logic::passive_marks(unit).empty()) {
    steps.push_back({dress_step_t::conditions});
  }
  if (unit_aura_on(unit)) steps.push_back({dress_step_t::aura});
  steps.push_back({dress_step_t::footer_gauge});
  plan_model_parts(steps, unit);
  const bool npc = ((unit.type >> 8) & 0xFFu) != 0;
  // Only a unit that is no player and has a nonzero kind byte refreshes the sight, and only when
  // it joins in battle.
  if ((unit.type & unit::type_bits::player) == 0 && npc && mode == appear_in_battle) {
    steps.push_back({dress_step_t::sight});
  }
  return steps;
}

}  // namespace tovrane::battle::joining

namespace tovrane::battle {

using joining::dress_step_t;

std::shared_ptr<const Interface::unit_actor_init_t> system_t::make_unit_actor_init(unit::unit_t& unit) {
  auto init = std::make_shared<Interface::unit_actor_init_t>();
  const joining::actor_look_t look = joining::unit_actor_look(unit);
  const Interface::actorinf_t* shape = Interface::find_actorinf(look.model);
  // A look without a shape entry counts as size class 0, which makes a leader kind 9.
  const std::int32_t size_class = shape != nullptr ? static_cast<std::int32_t>(shape->size()) : 0;
  init->unit = static_cast<gameid::UNIT_ID>(unit.id);
  init->from_battle = true;
  init->footer_on_top = (unit.type & unit::type_bits::player) != 0;
  init->presentation_id = look.model;
  init->marker = joining::unit_actor_kind(unit.type, unit.info, size_class);
  // Without a record the footprint falls back to 1.
  init->footprint = unit.info != nullptr ? unit.info->field<std::int32_t>(16) : 1;
  init->shadow_param = joining::floor_shadow_value;
  init->scale = look.size_factor;
  init->opacity = look.veil_factor;
  init->object_flag = false;
  init->is_unit = true;
  // 8 is the second form of unit_actor_kind. A leader carrying that bit too has already become 9,
  // 10 or 11 and gets no aura here.
  if (init->marker == 8) {
    const std::array<float, 2> pair = unit.kind119_factors();
    init->aura = {joining::second_form_scale_mode, pair[0], pair[1]};
  }
  init->cell_x = unit.has_area_t::area.left;
  init->cell_y = unit.has_area_t::area.top;
  init->direction = unit.dir;
  init->puppet_option = (joining::record_byte(unit.info, 70) & 0x08u) != 0;
  init->invert_flag = ((unit.type >> 8) & 0xFFu) != 0;
  return init;
}

std::shared_ptr<const Interface::unit_actor_init_t> system_t::make_lower_actor_init(const unit::lower_t& object) {
  const std::int32_t model = object.info != nullptr ? joining::record_model(*object.info) : 0;
  // The same bit that dress_lower_actor tests before it fades a trap; without a record it is clear
  // and the model is 0.
  const bool object_flag = (joining::record_byte(object.info, 71) & 0x01u) != 0;
  return std::make_shared<Interface::unit_actor_init_t>(static_cast<gameid::UNIT_ID>(object.id), model,
                                                        joining::lower_actor_kind(object.info), object.x, object.z,
                                                        joining::floor_shadow_value, object_flag);
}

}  // namespace tovrane::battle
