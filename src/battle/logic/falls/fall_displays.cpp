/*
 * Records the falls of the player and of valets in the battle's state, and turns falls, level
 * changes and condition changes into displays. Most displays come in two forms that share their
 * helpers: one adds suborders to a running action, the other appends orders to a list. Level, HP
 * and condition figures are read from the unit at the time of the call, so the change itself must
 * be applied beforehand. Condition texts come from one shared builder, which has to be set before
 * such lines can appear.
 */
#include "battle/logic/falls/fall_displays.h"

#include <algorithm>

#include "battle/act/orders/orders.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/held_conditions.h"
#include "battle/logic/orders/unit_change_orders.h"
#include "battle/logic/orders/unit_state_orders.h"
#include "battle/logic/report/status_reports.h"
#include "battle/logic/turn_end/darkness.h"
#include "battle/logic/unit_sides.h"
#include "battle/logic/view/presence_orders.h"
#include "battle/logic/warp/warpable.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/valet_unit.h"
#include "data/config/bt_param.h"
#include "data/info/unit_records.h"
#include "data/passive/passive_queries.h"
#include "data/progress/skill_lists.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/game_tables.h"

namespace tovrane::battle::logic {
namespace {

// This bit is masked off a parameter id before the lookup in param_unit_list.
constexpr std::int32_t param_id_flag = 1 << 23;
constexpr std::int32_t fallen_valet_passive = 134;
constexpr std::int32_t darkness_passive = 131;
constexpr std::int32_t level_up_text = 3;
constexpr std::int32_t level_down_text = 4;
constexpr std::int32_t skill_learned_text = 5;
constexpr std::int32_t condition_heading_text = 234;
constexpr std::int32_t level_effect_id = 345;
constexpr double level_effect_delay = 0.1;

// The party's own characters: a fall by one of them records no killer kind.
bool is_party_character(const std::int32_t kind) { return kind == 10 || kind == 20 || kind == 30; }

// A unit without a record yields 0, the same value that record_player_fall stores when there is no
// killer kind to name.
std::int32_t unit_kind_id(const unit::unit_t& unit) { return unit.info != nullptr ? unit.info->id() : 0; }
std::int32_t unit_base_kind_id(const unit::unit_t& unit) { return unit.base_info != nullptr ? unit.base_info->id() : 0; }

// Flag byte A's killer bits from the killer's side bytes.
std::uint32_t killer_side_bits(const std::uint8_t party, const std::uint8_t enemy) {
  // The enemy bits do not keep their order: 0x04 goes to bit 3 and 0x02 to bit 4. For example,
  // party 0x01 with enemy 0x06 gives bits 0, 3 and 4, which is 0x19.
  std::uint32_t bits = 0;
  if ((party & 0x01) != 0) bits |= 1u << 0;
  if ((party & 0x02) != 0) bits |= 1u << 1;
  if ((enemy & 0x01) != 0) bits |= 1u << 2;
  if ((enemy & 0x04) != 0) bits |= 1u << 3;
  if ((enemy & 0x02) != 0) bits |= 1u << 4;
  return bits;
}

// The player's defeat reasons: 1 a fall of its own doing, 3 by the party, 4 the seventh bit, 5 the
// second flag byte.
void apply_fall_reason(const std::int32_t reason, std::uint32_t& a, std::uint32_t& b) {
  // Bit 6 may already be set from the killer, so reasons 1, 4 and 5 clear it while 3 sets it.
  // Starting from 0x41, reason 1 gives 0x21, reason 3 leaves 0x41, reason 4 gives 0x81 and reason
  // 5 gives 0x01 plus bit 0 of the second byte. Other reasons leave both bytes alone.
  constexpr std::uint32_t by_self = 1u << 6;
  switch (reason) {
    case 1: a = (a & ~by_self) | (1u << 5); break;
    case 3: a |= by_self; break;
    case 4: a = (a & ~(by_self | (1u << 7))) | (1u << 7); break;
    case 5: b |= 1u; a &= ~by_self; break;
    default: break;
  }
}

// The hold partner, then the unit, give up the held status; each change is reported with the
// ids before the removal, the ids now and the held status as the changed set.
template <class Report>
void release_held_status(unit::unit_t& unit, const Report& report) {
  // A holder that did not have the status is not reported, so a call on a unit that is not hidden
  // produces no change report.
  const auto release = [&report](unit::unit_t& holder) {
    const data::condition_change_t removed = holder.filter_conditions(hidden_hold_status);
    if (!removed.changed) return;
    report(holder, removed.before, held_condition_ids(holder));
  };
  // The partner is held weakly and may be gone, in which case only the unit itself is treated. The
  // locked pointer keeps the partner alive while its change is reported.
  if (unit.hold) {
    if (const std::shared_ptr<unit::unit_t> partner = unit.hold->held.lock()) release(*partner);
  }
  release(unit);
}

// The skills the kind's level rows give up to `to` that they do not give up to `from`, as lines.
bool learned_skill_lines(level_lines_t& out, unit::unit_t& unit, const std::int32_t kind, const std::int32_t from,
                         const std::int32_t to) {
  // Collects what the unit had at the old level, so that only the difference is announced. Rows
  // given by rank are left out of both passes. If level `from` gives skills 1 and 2 and level `to`
  // gives 1, 2 and 3, a single line for 3 is added.
  std::vector<std::int32_t> known;
  for (const data::level_row_t& row : data::level_rows_in_range(kind, from, -1)) {
    if (!row.by_rank()) known.push_back(row.id);
  }
  bool added = false;
  for (const data::level_row_t& row : data::level_rows_in_range(kind, to, -1)) {
    if (row.by_rank() || std::find(known.begin(), known.end(), row.id) != known.end()) continue;
    out.lines.push_back(compose_bt_line(skill_learned_text, [&unit, &row](bt_message_t& message) {
      unit::append_unit_name(message, unit);
      message.replace_skill_tag(row.id);
    }));
    added = true;
  }
  // Tells level_lines whether an effect is due; a level change without a new skill gets none.
  return added;
}

void note_level_effect(level_lines_t& out, const unit::unit_t& unit, const warping_t* warp) {
  h_rect_t<int> area = unit.area();
  // A unit with party bit 0x02 that is being warped gets the effect at its destination. The area
  // is moved with its size kept: a 2 by 1 area sent to edge (5, 5) becomes left 5, top 5, right 7,
  // bottom 6.
  if ((party_byte(unit) & 0x02) != 0 && warp != nullptr) {
    const std::int32_t width = area.right - area.left;
    const std::int32_t height = area.bottom - area.top;
    area = {warp->to_edge.x, warp->to_edge.y, warp->to_edge.x + width, warp->to_edge.y + height};
  }
  out.effects.emplace(unit.id, area);
}

bool is_pinch(const unit::unit_t& unit) { return is_low_hp(unit.hp_now(), unit.max_hp()); }

// Binary search, so the ids must be in ascending order; an unsorted list can miss an id that is
// present.
template <class Ids>
bool contains_sorted(const Ids& ids, const std::int32_t id) {
  return std::binary_search(ids.begin(), ids.end(), id);
}

}  // namespace

// Null entries on the unit map are passed over, and so are bosses with less than 1 HP: a raw value
// of 0.5 counts as fallen. Without a system the answer is false.
bool any_living_boss(const system_t* system) {
  if (system == nullptr) return false;
  return std::any_of(system->units.begin(), system->units.end(), [](const auto& entry) {
    return entry.second && (enemy_byte(*entry.second) & 0x02) != 0 && entry.second->hp_raw() >= 1.0;
  });
}

std::vector<std::int32_t> actor_ref_list(const unit::unit_t& a, const unit::unit_t& b) { return {a.id, b.id}; }

// Gives the parameter's units with their weights, less one kind. An excluded_kind of 0 excludes
// nothing and returns the list untouched.
weighted_unit_kinds_t param_unit_list(const std::int32_t param_id, const std::int32_t excluded_kind) {
  const weighted_unit_list listed = btparam_deliverable_units(btparam_find(param_id & ~param_id_flag), 0);
  weighted_unit_kinds_t result{listed.entries, listed.sum};
  if (excluded_kind == 0) return result;
  const auto excluded = [&](const data::weighted_t<const info::unitinf_t*>& entry) {
    return entry.value->id() == excluded_kind;
  };
  // The weights must be taken off the total before the entries are erased, or the total would no
  // longer match the list. With weights 3, 5 and 2, excluding the kind of weight 5 lowers the
  // total from 10 to 5; a kind listed twice is deducted twice.
  for (const auto& entry : result.entries) {
    if (excluded(entry)) result.total -= entry.weight;
  }
  result.entries.erase(std::remove_if(result.entries.begin(), result.entries.end(), excluded), result.entries.end());
  return result;
}

// Ends the hidden state in two steps: the held status is removed from the partner and the unit,
// then an NPC is shown again. A unit that is not an NPC stops after the first step.
void push_unhide(order_list& orders, unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& source) {
  release_held_status(unit, [&](unit::unit_t& holder, const condition_ids& before, const condition_ids& after) {
    report_unit_change(orders, holder, before, after, {hidden_hold_status}, source);
  });
  auto* const npc = dynamic_cast<unit::npc_unit_t*>(&unit);
  if (npc == nullptr) return;
  // The AI's flag is cleared separately from the status, as removing the condition does not touch
  // it here.
  if (npc->ai) npc->ai->hidden = false;
  // The show orders are built in a container of their own and then appended in sequence, which
  // puts them after the status reports.
  act_orders_t shown;
  push_show(*npc, shown, true, nullptr);
  orders.insert(orders.end(), shown.entries.begin(), shown.entries.end());
}

// The suborder form of push_unhide, with the same two steps in the same order; it has no source
// unit to pass on.
void push_unhide_so(act::action_t& action, unit::unit_t& unit) {
  release_held_status(unit, [&](unit::unit_t& holder, const condition_ids& before, const condition_ids& after) {
    report_unit_change_ex(action, holder, before, after, {hidden_hold_status}, 0, 0);
  });
  auto* const npc = dynamic_cast<unit::npc_unit_t*>(&unit);
  if (npc == nullptr) return;
  if (npc->ai) npc->ai->hidden = false;
  push_show_so(*npc, action, true);
}

// Stores how the player fell. A killer unit takes precedence over the descriptor, which serves
// when there is no such unit; with neither, the fall counts as the player's own doing.
void record_player_fall(const unit::unit_t* killer, unit::unit_t& player, const std::int32_t reason,
                        const killer_descriptor_t* descriptor) {
  player.update_actor();
  // A result of -1 means none is recorded yet. Any other value ends the call, so the first
  // recorded result stands and a second fall cannot overwrite it; the actor has been updated by
  // then in either case.
  if (data::latest_result().result != -1) return;
  data::latest_result_t& record = data::lazy_change(data::game_tables().latest_result);
  record.result = 3;
  record.boss_alive = any_living_boss(player.system);
  std::uint32_t a = 0;
  // Bit 1 of the second byte reflects a non-zero rule value of the system; apply_fall_reason may
  // add bit 0 later.
  std::uint32_t b = player.system != nullptr && player.system->rule_value != 0 ? 2 : 0;
  constexpr std::uint32_t by_self = 1u << 6;
  std::int32_t killer_kind = 0;
  if (killer != nullptr) {
    // Here the killer is compared with the player by identity, so another unit of the same kind
    // does not count as the player itself.
    a = killer_side_bits(party_byte(*killer), enemy_byte(*killer)) | (killer == &player ? by_self : 0);
    killer_kind = unit_kind_id(*killer);
  } else if (descriptor != nullptr) {
    // A descriptor has no unit to compare, so the kind is matched against the player's base kind
    // instead.
    a = killer_side_bits(descriptor->party, descriptor->enemy) |
        (descriptor->kind_id == unit_base_kind_id(player) ? by_self : 0);
    killer_kind = descriptor->kind_id;
  } else {
    a = by_self;
  }
  // Kinds 10, 20 and 30 are stored as 0 with bit 6 set. This has to come before the reason is
  // applied, since reasons 1, 4 and 5 clear that bit again.
  if (is_party_character(killer_kind)) {
    a |= by_self;
    killer_kind = 0;
  }
  apply_fall_reason(reason, a, b);
  record.value = killer_kind;
  // The first byte fills the low eight bits and the second the next eight: a of 0x41 and b of 2
  // give 0x0241.
  record.flags = (a & 0xffu) | ((b & 0xffu) << 8);
}

// Leaves a join request with the valet's place, direction, level and kind, but only if the valet
// has the passive for it. The actor is updated afterwards in both cases.
void record_valet_fall(unit::valet_unit_t& valet) {
  if (valet.has_passive(fallen_valet_passive)) {
    const data::level_state_t levels = data::valet_data(valet.valet_id).level;
    const h_rect_t<int> area = valet.area();
    // A later fall replaces the request of an earlier one.
    data::floor_state_for_change(data::battle_state()).join_request =
        data::join_request_t{area.left, area.top, valet.dir, levels, unit_kind_id(valet), valet.extra};
  }
  valet.update_actor();
}

// Records the valet's fall and appends the order that takes its figure away, followed by the
// darkness when the valet brings it.
void push_dead_to_hide(order_list& orders, unit::valet_unit_t& valet, const std::shared_ptr<unit::unit_t>& co_actor,
                       const std::int32_t variant) {
  // Read before the fall is recorded, so the answer reflects the valet as it was before its actor
  // is updated.
  const bool darkens = valet.has_passive(darkness_passive);
  record_valet_fall(valet);
  auto order = std::make_shared<act::dead_to_hide_t>(0);
  order->unit = static_cast<gameid::UNIT_ID>(valet.id);
  order->serial = false;
  order->detached = true;
  order->figure = static_cast<gameid::UNIT_ID>(valet.id);
  order->kind_id = unit_kind_id(valet);
  order->cell = valet.area();
  // Any party bit sets no_hook, whereas `killed` depends on enemy bit 0x04 alone.
  order->no_hook = party_byte(valet) != 0;
  order->killed = (enemy_byte(valet) & 0x04) != 0;
  order->gone = false;
  order->reason = static_cast<act::dead_reason>(variant);
  orders.push_back(std::move(order));
  // Comes after the dead order so that the figure goes first. The co-actor may be null and is
  // handed on as a plain pointer.
  if (darkens && valet.system != nullptr) push_show_dark(*valet.system, orders, co_actor.get(), true);
}

// Builds the texts and effects shared by both level displays. Kind 0 gives nothing, a negative
// kind one level-down line, and a positive kind the level-up line plus any skills learned.
level_lines_t level_lines(unit::unit_t& unit, const info::level_result_t& result, const std::int32_t old_level,
                          const warping_t* warp) {
  level_lines_t out;
  if (result.kind == 0) return out;
  if (result.kind < 0) {
    out.lines.push_back(compose_unit_line(level_down_text, unit));
    return out;
  }
  out.lines.push_back(compose_unit_line(level_up_text, unit));
  const std::uint8_t side = party_byte(unit);
  bool learned = false;
  // For a unit with party bit 0x01, skills are measured by its best level, not its present one. If
  // the best is 10 and the unit climbs back from 8 to 9, best_before equals best_after and no
  // skill is announced a second time.
  if ((side & 0x01) != 0) {
    if (result.kind == 2 && result.best_before < result.best_after) {
      learned = learned_skill_lines(out, unit, unit_kind_id(unit), result.best_before, result.best_after);
    }
  } else if ((side & 0x02) != 0) {
    // Units with party bit 0x02 are measured from old_level to the level they have now, so the
    // level must already be changed when this runs.
    const std::int32_t current = unit.level();
    if (old_level < current) learned = learned_skill_lines(out, unit, unit_kind_id(unit), old_level, current);
  }
  if (learned) note_level_effect(out, unit, warp);
  return out;
}

// The figures are taken from the unit as it is now, while old_level serves only to find learned
// skills. The level display is added first, then the text lines, then the effects. A result of
// kind 0 adds nothing.
void push_level_up(act::action_t& action, unit::unit_t& unit, const info::level_result_t& result,
                   const std::int32_t old_level, const bool first, const warping_t* warp) {
  if (result.kind == 0) return;
  auto shown = std::make_unique<act::show_levelup_t>();
  shown->flags = party_byte(unit);
  shown->unit = static_cast<gameid::UNIT_ID>(unit.id);
  shown->cell = unit.area();
  shown->level = unit.level();
  shown->hp = unit.hp_now();
  shown->hp_max = unit.max_hp();
  shown->footer_extra = is_pinch(unit) ? 1 : 0;
  shown->pops = result.kind;
  shown->pop_flag = first;
  action.suborders.push_back(std::move(shown));
  level_lines_t lines = level_lines(unit, result, old_level, warp);
  for (wstring_t& line : lines.lines) make_show_log8_a(action, std::move(line));
  for (const auto& [id, area] : lines.effects) {
    auto effect = std::make_unique<act::singly_so>();
    effect->effect_id = level_effect_id;
    effect->origin = area;
    effect->figure = static_cast<gameid::UNIT_ID>(id);
    effect->target = area;
    effect->offset = level_effect_delay;
    effect->late = true;
    action.suborders.push_back(std::move(effect));
  }
}

// The order-list form. The orders are addressed to the fallen unit and the co-actor, while the
// figures and texts describe `unit`, whose level changed.
void push_level_up_orders(order_list& orders, unit::unit_t& unit, unit::unit_t& fallen,
                          const info::level_result_t& result, const std::shared_ptr<unit::unit_t>& co_actor,
                          const std::int32_t old_level, const bool first) {
  if (result.kind == 0) return;
  level_change_figures_t figures;
  figures.level = unit.level();
  figures.hp = unit.hp_now();
  figures.max_hp = unit.max_hp();
  figures.low_hp = is_pinch(unit);
  figures.caller_flag = first;
  figures.result = result;
  orders.push_back(make_change_lv_a(fallen, co_actor, unit, figures));
  // This form has no warp value, so an effect plays at the unit's present area.
  level_lines_t lines = level_lines(unit, result, old_level, nullptr);
  for (const wstring_t& line : lines.lines) {
    std::shared_ptr<act::log_t> log = make_log_order(line);
    address_units(*log, fallen, co_actor, true);
    orders.push_back(std::move(log));
  }
  for (const auto& [id, area] : lines.effects) {
    orders.push_back(push_singly_od(fallen, co_actor, level_effect_id, static_cast<gameid::UNIT_ID>(id), area));
  }
}

// One builder for the whole program, returned by reference so that it can be assigned. As long as
// it is unset, both condition reports still give the heading and the icons but no line per
// condition.
condition_line_builder_t& condition_line_builder() {
  static condition_line_builder_t builder;
  return builder;
}

// Adds the heading, a line per condition that has a text, and then the unit's icons. `changed` and
// `held` must be sorted ascending, because they are searched by bisection.
void push_condition_lines(act::action_t& action, unit::unit_t& unit,
                          std::vector<const info::conditioninf_t*>&& conditions,
                          const std::vector<std::int32_t>& changed, const std::vector<std::int32_t>& held) {
  make_show_log8_b(action, compose_unit_line(condition_heading_text, unit));
  const condition_line_builder_t& builder = condition_line_builder();
  for (const info::conditioninf_t* const condition : conditions) {
    if (condition == nullptr || !builder) continue;
    const std::int32_t id = condition->id();
    // Mind the argument order: the lists go in as changed, held, but the two flags as in held, in
    // changed.
    wstring_t line = builder(*condition, changed, held, contains_sorted(held, id), contains_sorted(changed, id));
    // An empty text means the builder has nothing to say about this condition, and it is left out.
    if (!line.empty()) make_show_log8_a(action, std::move(line));
  }
  // Added even when no line was written. The icons come from the unit's present conditions, so
  // those must be updated before the call.
  auto marks = std::make_unique<act::actor_condition_so>();
  marks->unit = static_cast<gameid::UNIT_ID>(unit.id);
  marks->late = true;
  marks->last = true;
  marks->conditions = sorted_icon_conditions(unit);
  marks->extra = passive_marks(unit);
  action.suborders.push_back(std::move(marks));
}

// The order-list form, with the same sequence and the same need for sorted ids. The heading and
// the lines are each addressed to the unit itself.
void push_condition_log(order_list& orders, unit::unit_t& unit, std::vector<const info::conditioninf_t*>&& conditions,
                        const std::vector<std::int32_t>& changed, const std::vector<std::int32_t>& held) {
  orders.push_back(make_log_order_for(unit, compose_unit_line(condition_heading_text, unit)));
  const condition_line_builder_t& builder = condition_line_builder();
  for (const info::conditioninf_t* const condition : conditions) {
    if (condition == nullptr || !builder) continue;
    const std::int32_t id = condition->id();
    const wstring_t line = builder(*condition, changed, held, contains_sorted(held, id), contains_sorted(changed, id));
    if (!line.empty()) orders.push_back(make_log_order_for(unit, line));
  }
  // Placed last, so that the icons change after the lines that explain them.
  orders.push_back(make_actor_condition(unit, static_cast<gameid::UNIT_ID>(unit.id), sorted_icon_conditions(unit),
                                        passive_marks(unit)));
}

}  // namespace tovrane::battle::logic
