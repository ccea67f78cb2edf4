// The per-target resolution of an action: result codes, application, turning, lines, notes of
// struck computer-controlled targets, captures and spawns.
#include "battle/logic/resolver/per_target.h"

#include <algorithm>
#include <map>

#include "battle/act/unit_helpers.h"
#include "battle/logic/action_context.h"
#include "battle/logic/effect/helpers/display_changes.h"
#include "battle/logic/effect/helpers/trap_kind5.h"
#include "battle/logic/falls/fallen_units.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/report/status_reports.h"
#include "battle/logic/resolver/reactions.h"
#include "battle/logic/resolver/spawns.h"
#include "battle/logic/restrictions/action_restrictions.h"
#include "battle/logic/unit_sides.h"
#include "battle/logic/resolver/resolver_rows.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"
#include "data/info/skill_records.h"
#include "data/rules/effect_flags.h"
#include "data/rules/target_class.h"

namespace tovrane::battle::logic {

namespace {

constexpr std::int32_t kMustBearPassive = 116;
constexpr std::int32_t kMayBearPassive = 130;
constexpr std::int32_t kImmunePassive = 139;
constexpr std::int32_t kWakeCondition = 0x24000015;
constexpr std::int32_t kEvadedText = 209;
constexpr std::int32_t kEvadedAgainText = 210;
constexpr std::int32_t kItemMissText = 191;
constexpr std::size_t kMeddleCellLimit = 4;

// Only zero against non-zero counts, so two party units with different party bits are on the same
// side.
bool sides_differ(const unit::unit_t& a, const unit::unit_t& b) {
  return (party_byte(a) == 0) != (party_byte(b) == 0);
}

// The unit's rectangle, or the joint rectangle of the pair while it holds or is held.
h_rect_t<int> linked_rect(const unit::unit_t& unit) {
  h_rect_t<int> rect = unit.has_area_t::area;
  std::shared_ptr<unit::unit_t> partner;
  // The link is looked up from both ends, first as the holder and then as the one held. If the
  // partner no longer exists the pointer stays empty and the unit's own rectangle is used.
  if (unit.hold) partner = unit.hold->held.lock();
  if (!partner) {
    if (const std::shared_ptr<unit::hug_t> by = unit.lock_held_by()) partner = by->holder.lock();
  }
  if (!partner) return rect;
  const h_rect_t<int>& other = partner->has_area_t::area;
  // The bounding box of both, so either partner yields the same result: (2,3)-(3,4) and
  // (3,3)-(4,4) give (2,3)-(4,4).
  return {std::min(rect.left, other.left), std::min(rect.top, other.top), std::max(rect.right, other.right),
          std::max(rect.bottom, other.bottom)};
}

// The condition ids of the user's entries of the passive whose skill key is the row's id.
std::vector<std::int32_t> listed_conditions(unit::unit_t& user, const std::int32_t kind, const std::int32_t skill_id) {
  std::vector<std::int32_t> ids;
  // Returning false lets the walk go on, so every entry naming this skill is collected and not
  // just the first.
  user.test_passives(kind, [&ids, skill_id](const info::passiveinf_t& entry) {
    if (entry.param(1) == skill_id) ids.push_back(entry.param(0));
    return false;
  });
  return ids;
}

// A switch of 1 reads the entries outright, 0 reads them if the user has the passive, and other
// values such as the default -1 give an empty list. An empty list sets no requirement in
// result_code.
std::vector<std::int32_t> list_for_switch(unit::unit_t& user, const std::int32_t kind, const std::int32_t value,
                                          const std::int32_t skill_id) {
  if (value == 1 || (value == 0 && user.has_passive(kind))) return listed_conditions(user, kind, skill_id);
  return {};
}

// The cell indices of the rectangle, rows top to bottom; -1 for a cell off the grid.
std::vector<std::int32_t> rect_cell_indices(const h_rect_t<int>& rect) {
  std::vector<std::int32_t> cells;
  for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
    // The right and bottom edges are exclusive: (4,5)-(6,6) gives the cells (4,5) and (5,5).
    for (std::int32_t x = rect.left; x < rect.right; ++x) cells.push_back(stratum::grid_index_xy(x, y));
  }
  return cells;
}

// Sorted and without duplicates, because report_condition_shown searches and inserts by order.
condition_ids held_ids_of(const unit::unit_t& unit) {
  condition_ids ids;
  for (const data::condition_passive_t& entry : unit.copy_conditions()) ids.push_back(entry.condition_id);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// Reports the condition as newly shown on the unit (its line and marks).
void report_condition_shown(act::action_t& action, unit::unit_t& unit, const std::int32_t id) {
  // The two lists are made to differ in exactly this id, whether or not the unit already holds it.
  // With {3, 7} held and id 7 the report gets {3} before and {3, 7} after; with only {3} held it
  // gets the same pair.
  const condition_ids before = held_ids_of(unit);
  condition_ids after = before;
  if (!std::binary_search(after.begin(), after.end(), id)) after.insert(std::upper_bound(after.begin(), after.end(), id), id);
  condition_ids shown_before = before;
  shown_before.erase(std::remove(shown_before.begin(), shown_before.end(), id), shown_before.end());
  report_unit_change_ex(action, unit, shown_before, after, {}, 0, 0);
}

}  // namespace

std::int32_t facing_toward(const unit::unit_t& unit, const unit::unit_t& toward) {
  if (&unit == &toward) return -1;
  const h_rect_t<int> own = linked_rect(unit);
  const h_rect_t<int> other = linked_rect(toward);
  std::int32_t facing = -1;
  // Partners in one hold share the joint rectangle, so there is no direction between centres and
  // the facing stays -1 for the fallback below.
  if (!(own == other)) {
    const stratum::grid_fpoint from = stratum::grid_rect_center(own);
    const stratum::grid_fpoint to = stratum::grid_rect_center(other);
    facing = stratum::direction_of(static_cast<double>(to.x) - from.x, static_cast<double>(to.y) - from.y);
  }
  if (facing >= 0) return facing;
  // The opposite of the other's facing among eight directions: 6 gives (6 + 4) % 8 = 2. The range
  // check keeps an unset facing from being turned into a real one.
  return toward.dir >= 0 && toward.dir <= 7 ? (toward.dir + 4) % 8 : -1;
}

void merge_meddle_cells(std::deque<std::int32_t>& field, const std::vector<std::int32_t>& attacker_cells) {
  if (attacker_cells.empty()) return;
  if (field.empty()) {
    field.assign(attacker_cells.begin(), attacker_cells.end());
  } else {
    for (const std::int32_t cell : attacker_cells) {
      // Each cell goes to the front in turn, so the last attacker cell ends up first: {9} merged
      // with 1, 2 becomes {1, 9} and then {2, 1, 9}. The old entry is erased first so that a cell
      // does not appear twice.
      if (field.front() == cell) continue;
      const auto found = std::find(field.begin(), field.end(), cell);
      if (found != field.end()) field.erase(found);
      field.push_front(cell);
    }
  }
  // Cutting from the back drops the cells touched longest ago after a merge, or the last attacker
  // cells after a plain copy.
  if (field.size() > kMeddleCellLimit) field.resize(kMeddleCellLimit);
}

std::int32_t dead_reason_for(const act::doa doa, const bool given, const unit::unit_t* killer,
                             const info::skillinf_t* skill, const bool responsible) {
  // The order of the checks is the precedence: a gone unit gets 6 even in a given action, and 5
  // wins over a responsible unit.
  if (doa == act::doa_gone) return 6;
  const bool killer_mark = killer != nullptr && killer->info != nullptr && (killer->info->bytes[69] & 0x40) != 0;
  if (given || killer_mark || (skill != nullptr && skill->id() == 0x1000002B)) return 5;
  return responsible ? 2 : 0;
}

target_pass_t::target_pass_t(inputs_t inputs) : in_(std::move(inputs)) {
  skill_ = in_.request.effective_skill();
  unit::unit_t& user = *in_.user.unit;
  const std::int32_t skill_id = skill_ != nullptr ? skill_->id() : 0;
  list_a_ = list_for_switch(user, kMustBearPassive, in_.passive116_switch, skill_id);
  list_b_ = list_for_switch(user, kMayBearPassive, in_.passive130_switch, skill_id);
  // Otherwise the list stays empty, which makes note_struck_npc do nothing for the whole pass.
  if (resolver_rows::bit(skill_, 84, 0x20) && act::is_unit_free(user)) attacker_cells_ = rect_cell_indices(user.has_area_t::area);
  plain_ = !in_.request.item && in_.request.source_info == nullptr;
  commanded_ = plain_ && !in_.request.automatic;
  // The closure keeps the address of this pass, so the pass must stay where it was built; a copy
  // or move would leave the closure working on the old object.
  reactions = [this](status_snapshot_t& target, act::subject_t& /*subject*/, const bool plain, const bool commanded,
                     const bool facing_off) {
    queue_reactions({in_.action, *in_.user.unit, target, in_.request.skill, plain, commanded, facing_off});
  };
  replacements = spawn_replacements;
  departures = [](act::action_t& action, unit::unit_t& user, unit::unit_t& unit, const std::int32_t value) {
    // A captured unit that is neither an enemy nor a valet gets no departure step, though capture
    // has already taken it off the unit map.
    if (auto* const enemy = dynamic_cast<unit::enemy_unit_t*>(&unit)) {
      enemy_departure(action, &user, *enemy, value);
    } else if (auto* const valet = dynamic_cast<unit::valet_unit_t*>(&unit)) {
      valet_departure(action, &user, *valet, value);
    }
  };
  enemy_fall = [](act::action_t& action, unit::unit_t* killer, unit::enemy_unit_t& enemy,
                  const info::skillinf_t* skill, const std::int32_t reason, const std::shared_ptr<warping_t>& warp) {
    handle_fallen_enemy_so(action, killer, enemy, skill, reason, warp.get());
  };
}

bool target_pass_t::concerns(const action_t& effect, const unit::unit_t& unit) const {
  const auto mask = static_cast<std::uint8_t>(effect.record->bytes[72]);
  return data::target_class_match(mask, party_byte(unit), enemy_byte(unit));
}

// Yields 1 when the target is shut out before its effects are considered, 0 when nothing concerns
// it, it is immune or every tested effect misses, and 2 when it is reached. The code does not stop
// apply_effects, which runs afterwards in any case.
std::int32_t target_pass_t::result_code(status_snapshot_t& target, const std::size_t subject_index) {
  unit::unit_t& unit = *target.unit;
  if (in_.request.source_info != nullptr && !in_.request.takes_hold) {
    subject_at(subject_index).excluded = true;
    return 1;
  }
  if (target.shielded) return 1;
  if (std::any_of(list_a_.begin(), list_a_.end(), [&unit](std::int32_t id) { return !unit.has_condition(id); })) {
    return 1;
  }
  // The list is checked for entries first because none_of is true on an empty list and would shut
  // out every target.
  if (!list_b_.empty() &&
      std::none_of(list_b_.begin(), list_b_.end(), [&unit](std::int32_t id) { return unit.has_condition(id); })) {
    return 1;
  }
  // Set before the immunity and hit tests, so a target that ends with 0 still raises the outcome
  // of the whole pass, while one shut out above does not.
  outcome = 2;
  if (in_.effects.empty()) return 0;
  const std::int32_t skill_id = in_.request.skill != nullptr ? in_.request.skill->id() : 0;
  if (unit.test_passives(kImmunePassive, [skill_id](const info::passiveinf_t& entry) { return entry.param(0) == skill_id; })) {
    return 0;
  }
  std::int32_t code = 0;
  bool concerned = false;
  bool hit_tested = false;
  for (const std::unique_ptr<action_t>& effect : in_.effects) {
    if (!concerns(*effect, unit)) continue;
    // The first concerned effect gives a provisional 2, and the first hit-tested one takes it back
    // to 0. One untested effect plus one tested effect that misses therefore ends at 0, while
    // untested effects alone end at 2.
    if (!concerned) code = 2;
    concerned = true;
    if ((effect->record->bytes[85] & 0x10) == 0) continue;
    if (!hit_tested) code = 0;
    hit_tested = true;
    auto* const tested = dynamic_cast<has_is_hit_t*>(effect.get());
    // A flagged effect without a hit test of its own counts as a hit. The first hit settles the
    // code, so is_hit is not called here on the effects after it.
    if (tested == nullptr || tested->is_hit(target)) {
      code = 2;
      break;
    }
  }
  return code;
}

void target_pass_t::apply_effects(status_snapshot_t& target, const std::size_t subject_index,
                                  const snapshot_list_t& targets) {
  unit::unit_t& unit = *target.unit;
  unit::unit_t& user = *in_.user.unit;
  for (const std::unique_ptr<action_t>& effect : in_.effects) {
    if (!concerns(*effect, unit)) continue;
    // An effect may add subjects, which moves them: the subject is taken again by its index.
    if (!effect->apply(subject_at(subject_index), target, targets)) continue;
    act::subject_t& subject = subject_at(subject_index);
    // The first effect that turns the target wins: once turn_to is set, later effects leave the
    // facing alone. The unit's dir and the subject's turn_to are written together so that state
    // and playback agree.
    if (subject.turn_to != -1 || !data::effect_record_flag(*effect->record)) continue;
    const std::int32_t facing = facing_toward(unit, user);
    if (facing == -1) continue;
    unit.dir = facing;
    subject.turn_to = facing;
  }
}

void target_pass_t::note_struck_npc(status_snapshot_t& target) {
  unit::unit_t& unit = *target.unit;
  auto* const npc = dynamic_cast<unit::npc_unit_t*>(&unit);
  if (npc == nullptr || !npc->ai) return;
  if (!attacker_cells_.empty()) merge_meddle_cells(npc->ai->meddle_cells, attacker_cells_);
}

void target_pass_t::resolve_targets(snapshot_list_t& targets) {
  act::action_t& action = in_.action;
  unit::unit_t& user = *in_.user.unit;
  action.subjects.reserve(targets.size() * 3 + 10);
  const bool hit_memory = resolver_rows::bit(skill_, 83, 0x04) && dynamic_cast<unit::player_unit_t*>(&user) != nullptr;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    status_snapshot_t& target = *targets[i];
    unit::unit_t& unit = *target.unit;
    // A fall or capture takes the unit off the unit map during this pass; this copy keeps the
    // reference above valid until the iteration ends.
    const std::shared_ptr<unit::unit_t> keep = target.unit;
    if (in_.user_on_trap) {
      // With the user on such a trap, only a target on exactly the user's rectangle is left
      // unshielded; otherwise a target is shielded by the trap it stands on itself.
      target.shielded = !(unit.has_area_t::area == user.has_area_t::area);
    } else {
      target.shielded = trap_kind5_at(in_.system, unit.has_area_t::area);
    }
    action.subjects.reserve(action.subjects.size() + 10);
    action.subjects.emplace_back(unit);
    // The index, not a reference, is carried through the steps below, since added subjects can
    // make the vector reallocate.
    const std::size_t index = action.subjects.size() - 1;

    const std::int32_t code = result_code(target, index);
    subject_at(index).result = code;
    // Raised only from 0, so a result already written is kept here; a subject that its effects
    // brought to 3 overrides it further down.
    if (action.result == 0 && code >= 2) action.result = 2;
    if (target.evaded) {
      make_show_log3_a(action, compose_unit_line(kEvadedText, unit));
    } else if (target.second_evasion) {
      make_show_log3_a(action, compose_unit_line(kEvadedAgainText, unit));
    }

    apply_effects(target, index, targets);
    if (subject_at(index).result >= 3) action.result = 3;

    if (resolver_rows::bit(skill_, 82, 0x02) && subject_at(index).result < 2 && in_.request.skill != nullptr &&
        in_.request.skill->effect_type() == resolver_rows::item_use_type) {
      const wstring_t line = compose_bt_line(kItemMissText, [&unit, this](bt_message_t& message) {
        unit::append_unit_name(message, unit);
        message.replace_skill_tag(skill_->id());
      });
      if (!line.empty()) make_show_log4(action, line);
    }
    const bool concerned = std::any_of(in_.effects.begin(), in_.effects.end(),
                                       [this, &unit](const std::unique_ptr<action_t>& e) { return concerns(*e, unit); });
    // The mark is set for a concerned target even when it was missed. The cast is sound because
    // hit_memory is true only if the user is a player unit.
    if (concerned && hit_memory) static_cast<unit::player_unit_t&>(user).marks.insert(unit.id);

    // A floor-object action whose effects all carry this bit, and which left no mark on the
    // target, is turned back to 1 and its subject excluded. This also overwrites the action's own
    // result.
    if (in_.request.source_info != nullptr && !target.mark &&
        std::all_of(in_.effects.begin(), in_.effects.end(),
                    [](const std::unique_ptr<action_t>& e) { return (e->record->bytes[84] & 0x04) != 0; })) {
      action.result = 1;
      subject_at(index).result = 1;
      subject_at(index).excluded = true;
    }

    if (reactions) reactions(target, subject_at(index), plain_, commanded_, reaction_facing_off(user, unit, subject_at(index)));
    note_struck_npc(target);

    // Setting status_refresh here makes the icon step below send the changed icons in this same
    // iteration.
    if (target.wake_check && info::conditioninf_find(kWakeCondition) != nullptr && !unit.has_condition(kWakeCondition)) {
      report_condition_shown(action, unit, kWakeCondition);
      target.status_refresh = true;
    }

    if (target.successor != nullptr) spawn_successor(action, subject_at(index), target);
    if (target.split) spawn_split(action, subject_at(index), target);
    if (target.replacement && replacements) replacements(action, subject_at(index), target);
    if (target.status_refresh) {
      target.status_refresh = false;
      push_condition_icons_so(action, unit, 0);
    }
    // Checked for each target, so a change to the user is sent beside the target that caused it
    // and not at the end of the pass.
    if (in_.user.status_refresh) {
      in_.user.status_refresh = false;
      push_condition_icons_so(action, user, 0);
    }

    auto* const npc = dynamic_cast<unit::npc_unit_t*>(&unit);
    // The controller records where it stood and how it faced only for a plain action by a free
    // user of the other side.
    if (npc != nullptr && npc->ai && act::is_unit_free(user) && plain_ && sides_differ(unit, user)) {
      const h_rect_t<int>& area = unit.has_area_t::area;
      npc->ai->memory_a.assign(stratum::grid_index_xy(area.left, area.top), unit.dir, in_.system.en);
    }

    if (target.has_result_marks() && !resolver_rows::bit(skill_, 82, 0x80)) {
      act::subject_t& subject = subject_at(index);
      subject.missed_flag = unit.info != nullptr ? unit.info->id() : 0;
      subject.spare_word = 0;
      subject.alt_voice = false;
      // Turns the target only if no effect has done so already.
      if (subject.turn_to == -1) {
        const std::int32_t facing = facing_toward(unit, user);
        if (facing != -1) {
          unit.dir = facing;
          subject.turn_to = facing;
        }
      }
    }

    // Tested after each target, so the first one after which the user is no longer alive is kept
    // as the killer for the user's own death test.
    if (action.user.doa != act::doa_alive && !culprit) culprit = target.unit;
    const bool fell = death_test(subject_at(index), &user, unit, in_.request.source_info != nullptr, target.responsible);
    // A fallen unit is not captured as well, since either path removes it from the unit map.
    if (!fell && subject_at(index).capture > 0) capture(unit, subject_at(index).capture);
  }
}

void target_pass_t::capture(unit::unit_t& unit, const std::int32_t value) {
  // The unit is held for its departure once the unit map lets it go.
  const auto found = in_.system.units.find(unit.id);
  const std::shared_ptr<unit::unit_t> keep = found != in_.system.units.end() ? found->second : nullptr;
  // Recorded along with fallen foes so that hand_on_falls also covers captured ones.
  if ((enemy_byte(unit) & 0x02) != 0) falls.fallen_foe_ids.insert(unit.id);
  in_.system.units.erase(unit.id);
  if (!departures) return;
  departures(in_.action, *in_.user.unit, unit, value);
}

void target_pass_t::check_presence(status_snapshot_t& snapshot) {
  unit::unit_t& unit = *snapshot.unit;
  const info::skillinf_t* const skill = in_.request.skill;
  if (skill == nullptr) return;
  std::vector<std::int32_t> collected;
  unit.test_passives(160, [&collected, skill](const info::passiveinf_t& entry) {
    const auto word = static_cast<std::uint32_t>(entry.param(0));
    const bool allowed = skill_allowed_by_word(word, *skill);
    // An entry applies when its word does not allow the skill, or when bit 0x10 is set both in the
    // word and in the skill's byte 81.
    if (!allowed || ((word & 0x10) != 0 && (skill->bytes[81] & 0x10) != 0)) collected.push_back(entry.param(1));
    return false;
  });
  for (const std::int32_t id : collected) {
    // Ids without a condition record are skipped, and only the first known one is reported.
    if (info::conditioninf_find(id) == nullptr) continue;
    snapshot.status_refresh = true;
    report_condition_shown(in_.action, unit, id);
    return;
  }
}

void target_pass_t::run_presence_step(snapshot_list_t& targets) {
  unit::unit_t& user = *in_.user.unit;
  if (!user.has_passive(160) || party_byte(user) == 0) return;
  // Built from the unit map as it stands after the target loop, so units that fell or were
  // captured are left out; the ordered map then fixes the order by id.
  std::map<std::int32_t, std::shared_ptr<unit::unit_t>> party;
  for (const auto& [id, unit] : in_.system.units) {
    if (unit && unit.get() != &user && party_byte(*unit) != 0) party.emplace(id, unit);
  }
  if (party.empty()) return;
  for (const std::unique_ptr<status_snapshot_t>& target : targets) {
    // Erasing marks the unit as done, so a second snapshot of the same unit is not checked again
    // and the loop below handles just the units without one.
    if (party.erase(target->unit->id) != 0) check_presence(*target);
  }
  for (const auto& [id, unit] : party) {
    // Appended after the target loop, so these snapshots get no subject or effects there but are
    // seen by the after-compute pass.
    targets.push_back(std::make_unique<status_snapshot_t>(unit));
    check_presence(*targets.back());
  }
}

}  // namespace tovrane::battle::logic
