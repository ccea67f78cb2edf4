// The stages of one action: set-up, announcement, targets and focus, the effects on each target,
// the deaths after them, the item steps, costs, end marks and the act order handed out.
#include "battle/logic/resolver/perform_action.h"

#include <algorithm>
#include <cstring>

#include "battle/logic/action_context.h"
#include "battle/logic/controllers/unit_skill_rng.h"
#include "battle/logic/draws/draws.h"
#include "battle/logic/effect/classes/item_effects.h"
#include "battle/logic/effect/classes/trap_zone_effects.h"
#include "battle/logic/effect/effect_assembly.h"
#include "battle/logic/effect/helpers/placement.h"
#include "battle/logic/effect/helpers/trap_kind5.h"
#include "battle/logic/item_identify.h"
#include "battle/logic/items/item_marking.h"
#include "battle/logic/orders/resolver_orders.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/report/status_reports.h"
#include "battle/logic/resolver/item_steps.h"
#include "battle/logic/resolver/per_target.h"
#include "battle/logic/resolver/target_helpers.h"
#include "battle/logic/rolls/config_rolls.h"
#include "battle/logic/targets/evaluation.h"
#include "battle/logic/unit_sides.h"
#include "battle/logic/view/aura.h"
#include "battle/logic/warp/mischance.h"
#include "battle/logic/warp/warpable.h"
#include "battle/logic/resolver/resolver_rows.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc_unit.h"
#include "data/info/skill_records.h"
#include "data/state/tables/floor_streams.h"
#include "data/state/tables/global_object.h"

namespace tovrane::battle::logic {

namespace {

constexpr std::int32_t kDefaultMotion = 0x23FFFFFF;
constexpr std::int32_t kMotionPassive = 112;
constexpr std::int32_t kHoldMotionPassive = 169;
constexpr std::int32_t kDeferredText = 161;

std::int32_t row_int(const info::skillinf_t& row, const std::size_t offset) {
  // Copied byte by byte because the offset into the raw record need not be aligned for an int. The
  // caller must leave four readable bytes at the offset.
  std::int32_t value = 0;
  std::memcpy(&value, row.bytes + offset, sizeof value);
  return value;
}

bool is_item_use_row(const info::skillinf_t* row) { return row != nullptr && row->effect_type() == resolver_rows::item_use_type; }

// The value of the first entry of the passive whose key is `key`, else `motion`.
std::int32_t passive_motion(unit::unit_t& user, const std::int32_t kind, const std::int32_t key, std::int32_t motion) {
  // Returning true stops at the first matching entry; with no match the motion passed in comes
  // back unchanged.
  user.test_passives(kind, [key, &motion](const info::passiveinf_t& entry) {
    if (entry.param(0) != key) return false;
    motion = entry.param(1);
    return true;
  });
  return motion;
}

bool hold_link_alive(const unit::unit_t& unit) {
  // A hold whose held unit no longer exists does not count as a link.
  return (unit.hold && !unit.hold->held.expired()) || unit.lock_held_by() != nullptr;
}

// The steps build on each other. A row holding the default value uses its own id R; passive 112,
// looked up by R, may change that to M; in a live hold, passive 169 is looked up by M and may give
// N. Swapping the two passives would look up the wrong key.
std::int32_t motion_id_of(unit::unit_t& user, const info::skillinf_t& motion_row) {
  std::int32_t motion = row_int(motion_row, 8);
  if (motion == kDefaultMotion) motion = motion_row.id();
  if (user.has_passive(kMotionPassive)) motion = passive_motion(user, kMotionPassive, motion_row.id(), motion);
  if (hold_link_alive(user) && user.has_passive(kHoldMotionPassive)) {
    motion = passive_motion(user, kHoldMotionPassive, motion, motion);
  }
  return motion;
}

// The one record of a given target: the user's rectangle and cells, the given object.
target_area_list given_target_records(const unit::unit_t& user, const std::shared_ptr<unit::unit_t>& given) {
  target_area_list records;
  const h_rect_t<int> rect = user.has_area_t::area;
  area_cell_list cells = rect_cells(rect);
  sort_pairs(cells.begin(), cells.end());
  make_target_area(records, rect, std::move(cells), area_unit_list{given});
  return records;
}

// Item uses: a record none of whose units overlaps its own rectangle loses its units.
void drop_units_off_records(target_area_list& records) {
  for (target_area_t& record : records) {
    // One overlapping unit is enough to keep all units of the record; null entries do not count. A
    // record that fails keeps its area and loses only its units.
    const bool any = std::any_of(record.units.begin(), record.units.end(), [&record](const auto& unit) {
      return unit && resolver_rows::rects_overlap(unit->has_area_t::area, record.area);
    });
    if (!any) record.units.clear();
  }
}

// Item uses: the affected units over the focus rectangle, by the user's trap footing.
void keep_item_targets(area_unit_list& affected, system_t& system, const unit::unit_t& user,
                       const h_rect_t<int>& focus, const bool user_on_trap) {
  area_unit_list kept;
  for (const std::shared_ptr<unit::unit_t>& unit : affected) {
    if (!unit || !resolver_rows::rects_overlap(unit->has_area_t::area, focus)) continue;
    // The same test by which resolve_targets marks a target as shielded, so the units kept here
    // are the ones the item itself lands on without reaching them with its effects.
    const bool keeps = user_on_trap ? !(unit->has_area_t::area == user.has_area_t::area)
                                    : trap_kind5_at(system, unit->has_area_t::area);
    if (keeps) kept.push_back(unit);
  }
  // If no unit passes, the list stays as it was, so the filter cannot empty it.
  if (!kept.empty()) affected = std::move(kept);
}

std::vector<std::int32_t> focus_cell_indices(const act::action_t& action) {
  std::vector<std::int32_t> cells;
  for (const horizontal_t<int>& cell : action.focus_cells) cells.push_back(stratum::grid_index(cell));
  return cells;
}

// The hide-or-show turns after the action: every watcher's when a party unit moved or the row
// asks for it, else a computer-controlled user's own.
void run_hide_or_show(order_list& orders, unit::unit_t& user, const horizontal_t<int>& start_cell,
                      const info::skillinf_t& row) {
  act_orders_t added;
  const horizontal_t<int> cell{user.has_area_t::area.left, user.has_area_t::area.top};
  // Compares the present cell with the one taken before the action, so any movement during it
  // counts, whatever caused it. A party unit that stayed put falls through to the second branch if
  // it has a controller type.
  if (party_byte(user) != 0 && (!(cell == start_cell) || resolver_rows::bit(row, 82, 0x20))) {
    turn_context_t context{&user};
    run_watchers(added, context);
  } else if (auto* const npc = dynamic_cast<unit::npc_unit_t*>(&user)) {
    turn_context_t context{nullptr};
    npc->take_turn(added, true, context);
  }
  orders.insert(orders.end(), added.entries.begin(), added.entries.end());
}

// What the battle hands the effect objects that need it: its trap factory, whether the action is
// the second step of a double action, and the player's aura refresh after a theft.
void hand_battle_services(const effect_list_t& effects, system_t& system, const std::uint8_t flags) {
  for (const std::unique_ptr<action_t>& effect : effects) {
    if (auto* const laying = dynamic_cast<trap_laying_effect_t*>(effect.get())) {
      // A borrowed pointer: the system keeps ownership of the factory and must outlive the
      // effect's use of it.
      laying->trap_factory = system.trap_factory.get();
    }
    if (auto* const step = dynamic_cast<req_step_t*>(effect.get())) {
      step->step_running = (flags & action_flag_second) != 0;
    }
    if (auto* const steal = dynamic_cast<steal_t*>(effect.get())) {
      steal->refresh_player_aura = [](unit::player_unit_t& player, act::action_t& action) {
        refresh_aura_after_theft(player, action);
      };
    }
  }
}

}  // namespace

// Runs one action from set-up to the order list. The action object is filled in stage by stage and
// joins `orders` only near the end, so a return of action_reached_nothing adds no order, although
// `action_out` may already have been set.
std::int32_t perform_action(order_list& orders, std::shared_ptr<act::action_t>* action_out, unit::unit_t& user,
                            bool user_flag, action_context_t& request, const mischance_t* mischance,
                            std::int32_t forced, const std::int32_t user_mode, std::int32_t* follow_up_out,
                            const std::uint8_t* action_flags, const void* /*unused*/,
                            std::unique_ptr<follow_up_record_t>* follow_up_record_out,
                            const std::shared_ptr<unit::unit_t>& given_target, const std::shared_ptr<warping_t>& warp,
                            const std::int32_t passive116_switch, const std::int32_t passive130_switch,
                            const subject_hook_t& subject_hook) {
  // The static initialiser runs the installation once, on the first call, and later calls skip it.
  static const bool placement_steps_installed = (install_placement_steps(), true);
  (void)placement_steps_installed;
  system_t& system = *user.system;
  const info::skillinf_t* const row_ptr = request.effective_skill();
  if (row_ptr == nullptr) return action_reached_nothing;
  const info::skillinf_t& row = *row_ptr;
  const std::uint8_t flags = action_flags != nullptr ? *action_flags : 0;

  // Set-up.
  const std::shared_ptr<unit::unit_t> self = resolver_rows::shared_unit(user);
  const std::shared_ptr<unit::unit_t> player = system.player();
  const bool is_player = player.get() == &user;
  const bool is_valet = !is_player && (party_byte(user) & 0x02) != 0;
  std::shared_ptr<unit::unit_t> aim = request.aim.lock();
  // Taken before any effect can move the user; run_hide_or_show compares against it at the end.
  const horizontal_t<int> start_cell{user.has_area_t::area.left, user.has_area_t::area.top};
  const mischance_t chances = mischance != nullptr ? *mischance : mischance_test(user, request);
  if (chances.confusion != 0) {
    // A draw equal to the present facing is replaced by 7, so the user ends up facing another way:
    // with dir 3, a draw of 3 becomes 7, and with dir 7 no draw can match.
    std::int32_t facing = random_int_between({0, 6}, data::generator_b());
    if (facing == user.dir) facing = 7;
    user.dir = facing;
    // These changes must come before the act view is built, since the view takes both the new
    // facing and the flag. Forcing makes the action wide and dropping the aim leaves the focus
    // without a preferred unit.
    user_flag = true;
    forced = 1;
    aim.reset();
  }
  const act::user_t view(user, user_flag, user_mode == 1);
  const std::shared_ptr<act::action_t> action =
      make_act_action(system, view, static_cast<std::uint32_t>(request.source_id), row, item_row_of(request),
                      request.source_id);
  action->use_flag = flags;
  if (action_out != nullptr) *action_out = action;
  const info::skillinf_t* const motion_row = request.motion_skill != nullptr ? request.motion_skill : row_ptr;
  action->motion_id = motion_id_of(user, *motion_row);
  // Determined once before the effects run, so the item filter and the target pass work from the
  // same footing.
  const bool user_on_trap = trap_kind5_at(system, user.has_area_t::area);

  // Announcement.
  announcement_t announced;
  if ((flags & action_flag_announce) != 0 && request.announce_text != -1) {
    announced = announce_action(*action, user, request);
  }
  // Held weakly, so the use line near the end is written only if the item still exists by then.
  const std::weak_ptr<unit::litem_t> held_item = announced.use_text != 0 ? request.item_object : std::weak_ptr<unit::litem_t>{};

  // Target acquisition.
  const std::int32_t target_kind = row_int(row, 16);
  // A wide action goes through the effect stages and counts as taking place even when no unit is
  // affected.
  const bool wide = forced == 1 || target_kind == target_kind::random_cell || target_kind == target_kind::random_side_cell ||
                    target_kind == target_kind::floor_objects || warp != nullptr;
  const bool item_use = is_item_use_row(request.skill);
  target_area_list records;
  // A given target bypasses the evaluation. With neither a given target nor a skill the records
  // stay empty, and only a wide action can go on from there.
  if (given_target) {
    records = given_target_records(user, given_target);
    action->given_target = true;
  } else if (request.skill != nullptr) {
    const target_spec_t range = xorshift64_init_for_unit(target_kind, user);
    evaluation_t evaluation = evaluate_targets(*request.skill, range_request_t{}, resolver_rows::bit(*request.skill, 84, 0x40), user,
                                               user.dir, wide, chances.stray != 0, false, range);
    records = std::move(evaluation.records);
  }
  if (item_use) drop_units_off_records(records);

  // Focus and the affected units.
  area_unit_list affected =
      choose_focus(*action, records, {user, aim, is_valet || enemy_byte(user) != 0});
  // Must follow choose_focus, which settles the action's target area that the filter reads.
  if (item_use) keep_item_targets(affected, system, user, action->target_area, user_on_trap);

  // Deferred announcement and the player's memory.
  if (announced.deferred &&
      std::any_of(affected.begin(), affected.end(), [](const auto& unit) { return unit && !is_object_like(*unit); })) {
    add_show_log0(*action, compose_unit_line(kDeferredText, user));
  }
  // Remembers whether there was anyone to affect, not whether the action succeeded; hits are not
  // decided yet.
  if ((party_byte(user) & 0x01) != 0 && is_player && user.pc) user.pc->last_action_flag = !affected.empty();

  shared_set_t shared;
  std::int32_t outcome = 1;
  std::unique_ptr<status_snapshot_t> user_snapshot;
  if (!affected.empty() || wide) {
    // Preparations.
    if (system.pending_discard) {
      if (request.skill != nullptr && resolver_rows::bit(*request.skill, 84, 0x80)) {
        append_suborder(*action, make_discard_object_a(std::move(system.pending_discard)));
      } else {
        append_suborder(*action, make_discard_object(std::move(system.pending_discard)));
      }
      system.pending_discard.reset();
    }
    // The order set here is the order in which targets are resolved, and the row's bit reverses
    // it.
    sort_by_distance(affected, stratum::grid_rect_center(user.has_area_t::area));
    if (resolver_rows::bit(row, 83, 0x10)) std::reverse(affected.begin(), affected.end());
    snapshot_list_t targets;
    push_status_snapshots(affected, targets);
    user_snapshot = make_status_snapshot(self);

    // Effects, targets and what follows them.
    effect_list_t effects;
    // The pass keeps a reference to `effects`, which is still empty here, because assembling the
    // effects needs the pass as its share. Filling the same list afterwards lets the pass see
    // them; a different list object would leave it with none.
    target_pass_t pass({system, *action, request, *user_snapshot, effects, user_on_trap, passive116_switch,
                        passive130_switch, warp});
    effect_assembly_t assembly = assemble_effects(*action, *user_snapshot, shared, request, targets, pass);
    effects = std::move(assembly.effects);
    // The effects need these services before any of their steps run.
    hand_battle_services(effects, system, flags);
    run_before_compute(*action, effects, targets);
    pass.resolve_targets(targets);
    // Placed between the loop and the after-compute pass so that the snapshots it appends are
    // included in the latter.
    pass.run_presence_step(targets);
    run_after_compute(*action, effects, targets, pass.outcome, *user_snapshot, request, pass);
    // Catches a refresh that the target loop did not send, for instance in a wide action without
    // targets or from the after-compute pass.
    if (user_snapshot->status_refresh) {
      user_snapshot->status_refresh = false;
      push_condition_icons_so(*action, user, 0);
    }
    // The user is tested last, with the first culprit as killer. Reason 2 means that a responsible
    // unit exists and no stronger reason applied, so that unit is listed as a cause.
    if (pass.death_test(action->user, pass.culprit.get(), user, false, user_snapshot->responsible) &&
        action->user.dead_reason == 2 && user_snapshot->responsible) {
      action->causing_units.push_back(static_cast<gameid::UNIT_ID>(user_snapshot->responsible->id));
    }
    if (request.suborder_hook) request.suborder_hook(action->suborders);
    // The roll is made only for a caller that asks for its result.
    if (follow_up_out != nullptr) {
      *follow_up_out = evaded_target_roll(request, *user_snapshot, targets, [](std::int32_t) { return true; }) ? 1 : 0;
    }
    // Comes after the last death test so that the user's own fall is included.
    pass.hand_on_falls(user);
    outcome = pass.outcome;
  } else {
    outcome = 0;
  }
  std::unique_ptr<follow_up_record_t> follow_up;
  if (user_snapshot) follow_up = std::move(user_snapshot->follow_up);

  // Item steps.
  const bool took_place = wide || !action->subjects.empty();
  const item_steps_t steps{system, *action, user, request, flags, took_place, outcome, !action->focus_cells.empty(),
                           focus_cell_indices(*action), {}};
  touch_radar(steps);
  // An item use without any subject does not identify its item, even when wide. The call stands
  // last in the condition so that it runs only once the others hold, and the id is shared only if
  // it returns true.
  if (is_player && request.item_id != 0 && ((wide && !item_use) || !action->subjects.empty()) &&
      identify_item_kind(request.item_id)) {
    shared.insert(request.item_id);
  }
  // The effects may have filled the same set, so the footers are pushed once for all ids together.
  if (!shared.empty()) {
    push_item_footers(system, *action, [&shared](const data::item_t& item) { return shared.contains(item.id); });
  }
  if (const std::shared_ptr<unit::litem_t> item = held_item.lock(); item && announced.use_text != 0) {
    add_show_log0(*action, compose_bt_line(announced.use_text, [&](bt_message_t& message) {
                    unit::append_lower_name(message, *item);
                    unit::append_unit_name(message, user);
                  }));
  }
  if (item_use) fly_thrown_item(steps);
  // A thrown item has been dealt with by now even if it reached nobody, but no costs are paid and
  // no order is added.
  if (!took_place) return action_reached_nothing;

  // Costs, end marks and output.
  pay_action_costs(steps);
  if (resolver_rows::bit(row, 76, 0x02)) {
    for (act::subject_t& subject : action->subjects) {
      // Excludes the subjects that were not reached, but only for rows carrying this bit.
      if (subject.result < 2) subject.excluded = true;
    }
  }
  if (warp) {
    // The target is asked for only after locating. The controller then stores the current step
    // count in the mark that matches the party bit of the located unit; a unit with neither bit
    // leaves both marks alone.
    warp->locate();
    if (auto* const npc = dynamic_cast<unit::npc_unit_t*>(&user); npc != nullptr && npc->ai) {
      if (const std::shared_ptr<unit::unit_t> located = warp->target()) {
        const data::global_object_t& tracking = data::global_object();
        if ((party_byte(*located) & 0x01) != 0) {
          npc->ai->tracking_mark_a = tracking.step_count;
        } else if ((party_byte(*located) & 0x02) != 0) {
          npc->ai->tracking_mark_b = tracking.step_count_b;
        }
      }
    }
  }
  // Runs after the exclusions, so the hook sees the subjects in their final form before the action
  // is handed out.
  if (subject_hook) subject_hook(action->subjects);
  orders.push_back(action);
  if (follow_up && follow_up_record_out != nullptr) *follow_up_record_out = std::move(follow_up);
  // Its orders are appended after the action itself, so playback shows the action first.
  run_hide_or_show(orders, user, start_cell, row);
  // Skills are remembered only while the controller has this record switched on, and only for
  // actions that took place.
  if (auto* const npc = dynamic_cast<unit::npc_unit_t*>(&user);
      npc != nullptr && npc->ai && npc->ai->used_skills_active && request.skill != nullptr) {
    npc->ai->used_skills.insert(request.skill->id());
  }
  return user_snapshot && user_snapshot->one_more_step ? action_one_more_step : action_took_place;
}

std::int32_t perform_player_action(order_list& orders, unit::unit_t& player, action_context_t& request,
                                   std::unique_ptr<follow_up_record_t>* follow_up_record_out) {
  const info::skillinf_t* const row = request.effective_skill();
  const std::int32_t forced = row != nullptr && resolver_rows::bit(*row, 87, 0x40) ? 1 : 0;
  const std::uint8_t flags = action_flag_announce | action_flag_single;
  // The null mischance makes perform_action run its own test, and the two zero switches let the
  // player's passives 116 and 130 apply if present.
  return perform_action(orders, nullptr, player, false, request, nullptr, forced, 0, nullptr, &flags, nullptr,
                        follow_up_record_out, nullptr, nullptr, 0, 0, {});
}

}  // namespace tovrane::battle::logic
