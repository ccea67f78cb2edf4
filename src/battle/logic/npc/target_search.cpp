/*
 * Decides for one skill in which facing a unit uses it and which unit it aims at there. A
 * search_run_t lives for one call: run() fills the flags that the filters read, builds a group of
 * targets per facing, trims the groups, and lets cascade() try sources of preferred targets until
 * one keeps a group. The group list and remembered_ pass from step to step, and a source that
 * succeeds replaces both. Some steps draw from random generators, so the order of steps and of
 * candidates is part of the result.
 */
#include "battle/logic/npc/target_search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>

#include "battle/act/unit_helpers.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/conditions/condition_machinery.h"
#include "battle/logic/effect/effect_rows.h"
#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/meddling/relation.h"
#include "battle/logic/npc/choice_terms.h"
#include "battle/logic/range/reach_tests.h"
#include "battle/logic/targets/evaluation.h"
#include "battle/logic/warp/warpable.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/npc_unit.h"
#include "data/info/floor_records.h"
#include "data/random/xorshift_draws.h"

namespace tovrane::battle::logic {
namespace {

using namespace choice;
using unit_ref = std::shared_ptr<unit::unit_t>;
using remembered_t = std::map<std::int32_t, std::weak_ptr<unit::unit_t>>;

constexpr std::int32_t kind_121 = 121;
constexpr std::int32_t kind_116 = 116;
constexpr std::int32_t kind_130 = 130;
constexpr std::int32_t kind_99 = 99;
// With 0, these two target kinds make run() settle for groups that hold some unit; for other kinds
// it keeps the groups with the most targets.
constexpr std::int32_t every_unit_kind = 0x220000F1;
constexpr std::int32_t aimed_units_kind = 0x220000F2;
constexpr std::int32_t hostile_floor_kind = 3;

// Right and bottom are exclusive, so rectangles that merely touch do not overlap: columns 0 to 3
// and 3 to 5 share none.
bool rects_overlap(const h_rect_t<int>& a, const h_rect_t<int>& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool rect_holds(const h_rect_t<int>& r, const horizontal_t<int>& cell) {
  return r.left <= cell.x && cell.x < r.right && r.top <= cell.y && cell.y < r.bottom;
}
// Measured from centre to centre of the two areas. The result can be -1, which callers replace
// with the unit's current facing.
std::int32_t direction_between(const unit::unit_t& from, const unit::unit_t& to) {
  const stratum::grid_fpoint a = stratum::grid_rect_center(from.area());
  const stratum::grid_fpoint b = stratum::grid_rect_center(to.area());
  return stratum::direction8_from_vector(b.x - a.x, b.y - a.y);
}
// Compares by object identity. A null `wanted` gives false, so null entries in the list are never
// taken for a match.
bool holds_unit(const target_refs_t& units, const unit::unit_t* wanted) {
  return wanted != nullptr &&
         std::any_of(units.begin(), units.end(), [wanted](const unit_ref& u) { return u.get() == wanted; });
}
// The unit is held in no live hug and holds none.
bool free_of_hugs(const unit::unit_t& u) { return u.hold == nullptr && u.lock_held_by() == nullptr; }
// Null both when the unit holds nothing and when the held unit no longer exists, since the hug
// keeps only a weak reference.
unit_ref held_in_hug(const unit::unit_t& u) { return u.hold != nullptr ? u.hold->held.lock() : nullptr; }
unit_ref holder_of(const unit::unit_t& u) {
  const std::shared_ptr<unit::hug_t> hug = u.lock_held_by();
  return hug != nullptr ? hug->holder.lock() : nullptr;
}
// A unit without an info record counts as kind 0, so the kind tests below need no null check.
std::int32_t kind_of(const unit::unit_t& u) { return u.info != nullptr ? u.info->id() : 0; }

// Takes the units the test names out of the record, with the cells of their rectangles.
template <class Test>
void drop_record_units(target_area_t& record, Test test) {
  // The rectangles are collected while the units are being removed, because the cells can only be
  // matched to them afterwards. Null entries stay in the list.
  std::vector<h_rect_t<int>> dropped;
  std::erase_if(record.units, [&](const unit_ref& u) {
    if (u == nullptr || !test(*u)) return false;
    dropped.push_back(u->area());
    return true;
  });
  if (dropped.empty()) return;
  std::erase_if(record.cells, [&](const horizontal_t<int>& cell) {
    return std::any_of(dropped.begin(), dropped.end(), [&](const h_rect_t<int>& r) { return rect_holds(r, cell); });
  });
}

// State of a single search. It keeps references to the caller's search data, and run() moves
// remembered_ out, so an object serves for one run() only.
class search_run_t {
 public:
  explicit search_run_t(const target_search_t& search)
      : s_(search), unit_(search.unit), skill_(search.skill), effects_(skill_effect_list(search.skill)) {}

  target_choice_t run();

 private:
  bool target_filter(const unit::unit_t& t) const;
  bool in_view_filter(const unit::unit_t& t) const;
  bool passive121_matches(const unit::unit_t& t) const;
  bool passes_judge(const unit_ref& t);
  void evaluate_facings(target_groups_t& groups);
  void screen_records(evaluation_t& result);
  bool keep_record(const target_area_t& record) const;
  void filter_groups(target_groups_t& groups);
  bool cascade(target_groups_t& groups);
  // Chooses one unit of a list, or null when the list holds none; the sources and the end of run()
  // both settle their choice here.
  unit_ref final_pick(target_refs_t list, std::int32_t facing);
  // Needs a list that is not empty and has no null entries; final_pick() sees to both.
  unit_ref pick_from(const target_refs_t& list, std::int32_t facing, bool near_rule);

  using source_t = bool (search_run_t::*)(target_groups_t& groups);
  bool source_held(target_groups_t& groups);
  bool source_player(target_groups_t& groups);
  bool source_valets(target_groups_t& groups);
  bool source_flagged(target_groups_t& groups);
  bool source_foes(target_groups_t& groups);
  bool source_others(target_groups_t& groups);
  // Keeps the groups for which `pick` names a unit, remembering it; false when none is kept.
  template <class Pick>
  bool keep_groups(target_groups_t& groups, Pick pick);

  const target_search_t& s_;
  unit::npc_unit_t& unit_;
  const info::skillinf_t& skill_;
  effect_row_list_t effects_;
  unit::sight_t view_{};
  // Stays -1 when the unit has no system to look the room up in.
  std::int32_t room_ = -1;
  bool p121_ = false;
  bool switch116_ = false;
  bool switch130_ = false;
  bool hp_check_ = false;
  // Conditions of the skill's flagged effect rows; while it is empty, the resistance screen is
  // skipped.
  std::set<std::int32_t> condition_set_;
  // Taken from the first evaluated facing and then used for the whole search. It stays false when
  // a held partner replaces the evaluation.
  bool aims_unit_ = false;
  // Set when an evaluation did not depend on the facing; run() then turns the unit toward the
  // remembered target.
  bool facing_free_ = false;
  bool judge_flag_ = false;
  // Unit to aim at, by facing. The references are weak, so a lookup must lock them and allow for
  // null.
  remembered_t remembered_;
  unit_ref partner_;
  std::shared_ptr<std::int32_t> counter_;  // held so that a hidden unit counts as seen
};

bool search_run_t::passive121_matches(const unit::unit_t& t) const {
  const std::int32_t skill_id = skill_.id();
  const std::int32_t kind = kind_of(t);
  return unit_.test_passives(kind_121, [&](const info::passiveinf_t& entry) {
    // An entry concerns this skill only if its first parameter is the skill's id. The kinds it
    // names are spread over three integer parameters and three rates.
    if (entry.param(0) != skill_id) return false;
    for (int i = 1; i <= 3; ++i) {
      // An integer slot at the smallest value reads as 0, as a NaN rate does below. Rates are cut
      // to whole numbers, so 12.0 names kind 12.
      const std::int32_t v = entry.param(i) == std::numeric_limits<std::int32_t>::min() ? 0 : entry.param(i);
      if (v == kind) return true;
    }
    for (int i = 0; i < 3; ++i) {
      const float f = entry.rate(i);
      const std::int32_t v = std::isnan(f) ? 0 : static_cast<std::int32_t>(f);
      if (v == kind) return true;
    }
    return false;
  });
}

// The skill's bar on valets holds for every acting unit, while the later tests are lifted for a
// free walker. A valet may target neutral or held units unless its warp is free; other units may
// not. p121_ is already false for a free walker.
bool search_run_t::target_filter(const unit::unit_t& t) const {
  if (row_bit(skill_, 80, 0) && is_valet_unit(t)) return false;
  if (!s_.free_walker) {
    if (is_valet_unit(unit_)) {
      if (row_bit(skill_, 81, 6) && is_players_unit(t)) return false;
      if (s_.warp.free && is_neutral_or_held(t)) return false;
    } else if (is_neutral_or_held(t)) {
      return false;
    }
  }
  return !(p121_ && passive121_matches(t));
}

// The sight test is skipped when the view covers the whole floor. view_ and room_ must be filled
// first, which run() does before it evaluates anything.
bool search_run_t::in_view_filter(const unit::unit_t& t) const {
  return target_filter(t) && (view_.whole_floor || is_in_view(unit_, t, room_, view_));
}

// Every unit passes while no row's test applied to the groups; otherwise a unit passes when no
// row's single test applies to it, or one of them counted it.
bool search_run_t::passes_judge(const unit_ref& t) {
  if (!judge_flag_) return true;
  bool applied = false;
  for (const info::skillinf_t* const row : effects_) {
    if (row == nullptr) continue;
    // Each row starts from a mark of 0, so a mark other than 0 after the call means this row
    // counted the unit. No veto set is passed, because the facings were already judged in
    // filter_groups().
    single_target_t entry{t, 0};
    if (ai_can_use_effect_on(unit_, entry, *row, s_.memos[row], nullptr)) {
      if (entry.mark != 0) return true;
      applied = true;
    }
  }
  return !applied;
}

// Narrows the records of one facing step by step. Units are taken out first and whole records
// judged last, so keep_record() sees only the units and cells that are left.
void search_run_t::screen_records(evaluation_t& result) {
  target_area_list& records = result.records;
  const unit::unit_t* const self = &unit_;
  // A record with several units keeps those at the smallest gap, ties included: gaps 1, 1 and 3
  // leave the first two.
  if (aims_unit_) {
    for (target_area_t& record : records) {
      if (record.units.size() < 2) continue;
      std::int32_t nearest = std::numeric_limits<std::int32_t>::max();
      for (const unit_ref& u : record.units) {
        if (u != nullptr) nearest = std::min(nearest, rect_gap_distance(u->area(), unit_.area()));
      }
      drop_record_units(record, [&](const unit::unit_t& u) { return rect_gap_distance(u.area(), unit_.area()) != nearest; });
    }
  }
  if (is_valet_unit(unit_) && row_bit(skill_, 81, 6) && s_.player != nullptr) {
    const std::int32_t player_id = s_.player->id;
    for (target_area_t& record : records) drop_record_units(record, [&](const unit::unit_t& u) { return u.id == player_id; });
  }
  if (p121_) {
    for (target_area_t& record : records) drop_record_units(record, [&](const unit::unit_t& u) { return passive121_matches(u); });
  }
  const auto holds_self = [&] {
    return std::any_of(records.begin(), records.end(), [&](const target_area_t& r) { return holds_unit(r.units, self); });
  };
  // When the skill leaves out its user, the passive's chance below is not tried at all.
  if (row_bit(skill_, 81, 7)) {
    if (holds_self()) {
      for (target_area_t& record : records) drop_record_units(record, [&](const unit::unit_t& u) { return u.id == self->id; });
    }
  } else if (row_bit(skill_, 82, 4)) {
    // Of several entries for this skill the lowest rate counts: 30 and 10 give 10.
    std::optional<float> p;
    for (const auto& [entry, count] : unit_.collect_passives(kind_99)) {
      if (entry->param(0) == skill_.id()) p = p ? std::min(*p, entry->rate(0)) : entry->rate(0);
    }
    // The chance is tested before looking for the unit in the records, so generator 2 is used even
    // when no record holds it. Swapping the two tests would shift later draws. On success, the
    // records shrink to the unit and its own cells.
    if (p && Xorshift::xorshift_chance(s_.g2, *p) && holds_self()) {
      const h_rect_t<int> own = unit_.area();
      for (target_area_t& record : records) {
        std::erase_if(record.cells, [&](const horizontal_t<int>& c) { return !rect_holds(own, c); });
        std::erase_if(record.units, [&](const unit_ref& u) { return u.get() != self; });
      }
    }
  }
  // One unit free of hugs is enough to keep a record whole; otherwise it is emptied but stays in
  // the list, where keep_record() lets it through.
  if (row_bit(skill_, 87, 2)) {
    for (target_area_t& record : records) {
      const bool any_free = std::any_of(record.units.begin(), record.units.end(),
                                        [](const unit_ref& u) { return u != nullptr && free_of_hugs(*u); });
      if (!any_free) {
        record.units.clear();
        record.cells.clear();
      }
    }
  }
  // An exempt unit skips everything below, including the sight and target filter in keep_record().
  if (screens_exempt(unit_)) return;
  if (hp_check_) {
    for (target_area_t& record : records) {
      drop_record_units(record, [](const unit::unit_t& u) { return u.hp_now() >= u.max_hp(); });
    }
  }
  // A unit is dropped only if its entry lists all the collected conditions. With 5 and 7
  // collected, a list of 5, 7 and 9 drops it, while a list of 5 alone keeps it, since 7 can still
  // take hold.
  if (!condition_set_.empty() && s_.kind_conditions) {
    std::map<std::int32_t, bool> listed_by_kind;
    const auto listed = [&](const unit::unit_t& u) {
      const std::int32_t kind = kind_of(u);
      const auto found = listed_by_kind.find(kind);
      if (found != listed_by_kind.end()) return found->second;
      const std::set<std::int32_t>* const entry = s_.kind_conditions(u);
      const bool all = entry != nullptr && std::includes(entry->begin(), entry->end(), condition_set_.begin(),
                                                         condition_set_.end());
      return listed_by_kind.emplace(kind, all).first->second;
    };
    for (target_area_t& record : records) drop_record_units(record, listed);
  }
  if (switch116_) {
    // An entry names the skill in parameter 1 and a condition in parameter 0. With parameter 2 at
    // 0 it rules out units lacking the condition, otherwise units having it.
    const auto named = [&](const unit::unit_t& u) {
      return unit_.test_passives(kind_116, [&](const info::passiveinf_t& entry) {
        if (entry.param(1) != skill_.id()) return false;
        return entry.param(2) == 0 ? !u.has_condition(entry.param(0)) : u.has_condition(entry.param(0));
      });
    };
    for (target_area_t& record : records) drop_record_units(record, named);
  }
  if (switch130_) {
    // The reverse of the screen above: a unit stays only if some entry for the skill matches it.
    // switch130_ must guard this, since without such an entry every unit would be dropped.
    const auto unnamed = [&](const unit::unit_t& u) {
      return !unit_.test_passives(kind_130, [&](const info::passiveinf_t& entry) {
        if (entry.param(1) != skill_.id()) return false;
        return entry.param(2) == 0 ? !u.has_condition(entry.param(0)) : u.has_condition(entry.param(0));
      });
    };
    for (target_area_t& record : records) drop_record_units(record, unnamed);
  }
  std::erase_if(records, [this](const target_area_t& record) { return !keep_record(record); });
}

// An empty record passes, so that evaluate_facings() can decide about it. A lone unit must pass
// the filter itself. Among several, only units standing on a cell of the record are asked, and one
// that passes saves the whole record, including units that failed; if none is asked, the record
// stays.
bool search_run_t::keep_record(const target_area_t& record) const {
  if (record.units.empty()) return true;
  if (record.units.size() == 1) return record.units.front() != nullptr && in_view_filter(*record.units.front());
  bool any_passes = false;
  bool any_fails = false;
  for (const unit_ref& u : record.units) {
    if (u == nullptr) continue;
    const h_rect_t<int> area = u->area();
    if (!std::any_of(record.cells.begin(), record.cells.end(), [&](const horizontal_t<int>& c) { return rect_holds(area, c); })) {
      continue;
    }
    (in_view_filter(*u) ? any_passes : any_fails) = true;
  }
  return any_passes || !any_fails;
}

// Builds at most one group per facing, in the order of the facings. That order matters later,
// because run() takes the first group among equals.
void search_run_t::evaluate_facings(target_groups_t& groups) {
  const bool exempt = screens_exempt(unit_);
  hp_check_ = !exempt && is_ally_skill(skill_) && skill_.attack_kind() != every_unit_kind && !s_.free_walker &&
              std::any_of(effects_.begin(), effects_.end(), [](const info::skillinf_t* row) {
                return row != nullptr && row->effect_type() == 3 && row->effect_value2() == 23 && row_bit(*row, 85, 4);
              });
  // Gathered only if the unit has a resistance table, so that screen_records() has something to
  // compare with.
  if (!exempt && is_foe_skill(skill_) && !is_class_a(skill_) && !s_.free_walker && s_.kind_conditions &&
      skill_.effect_type() == 4) {
    for (const info::skillinf_t* const row : effects_) {
      if (row != nullptr && row_bit(*row, 85, 4)) condition_set_.insert(row->effect_value1());
    }
  }
  const target_spec_t spec = xorshift64_init(evaluated_target_kind(skill_));
  const bool aim_anyway = row_bit(skill_, 87, 6);
  const auto evaluate = [&](std::int32_t facing) {
    return evaluate_targets_at(skill_, spec, unit_, facing, aim_anyway, s_.free_walker);
  };
  std::vector<std::int32_t> facings = s_.facings;
  std::optional<evaluation_t> pre;
  // For an ally skill of a unit that may turn freely, the current facing moves to the front if its
  // area reaches the unit itself or the facing does not matter. It trades places with the first:
  // facings 0, 2, 4 with current 4 become 4, 2, 0.
  if (s_.turn_freely && is_ally_skill(skill_)) {
    pre = evaluate(unit_.dir);
    const bool touches = std::any_of(pre->records.begin(), pre->records.end(),
                                     [&](const target_area_t& r) { return rects_overlap(r.area, unit_.area()); });
    if (pre->facing_free || touches) {
      const auto own = std::find(facings.begin(), facings.end(), unit_.dir);
      if (own != facings.end() && own != facings.begin()) std::iter_swap(facings.begin(), own);
    }
  }
  bool aims_known = false;
  for (const std::int32_t facing : facings) {
    // The early result is copied, since screening changes it. While counter_ is held, the current
    // facing is evaluated again instead.
    evaluation_t result = facing == unit_.dir && pre && counter_ == nullptr ? *pre : evaluate(facing);
    // Must be set before screen_records(), which reads aims_unit_ to thin out the records.
    if (!aims_known) {
      aims_unit_ = result.aims_unit;
      aims_known = true;
    }
    screen_records(result);
    if (result.records.size() == 1) {
      if (!result.records.front().units.empty() || aim_anyway) {
        groups.push_back({facing, 0, std::move(result.records.front().units)});
      }
    } else if (result.records.size() > 1) {
      // Nulls are left out because the sort reads each unit's id. Sorting also puts repeats side
      // by side for std::unique: records with units 7, 3 and 3 merge to 3, 7.
      target_refs_t merged;
      for (target_area_t& record : result.records) {
        for (unit_ref& u : record.units) {
          if (u != nullptr) merged.push_back(std::move(u));
        }
      }
      // By unit id, so that a restored battle merges in the same order.
      std::stable_sort(merged.begin(), merged.end(), [](const unit_ref& a, const unit_ref& b) { return a->id < b->id; });
      merged.erase(std::unique(merged.begin(), merged.end(), [](const unit_ref& a, const unit_ref& b) { return a.get() == b.get(); }),
                   merged.end());
      if (!merged.empty() || aim_anyway) groups.push_back({facing, 0, std::move(merged)});
    }
    // Once such a result has left a group, other facings would add nothing, so the group is filed
    // under the current facing and the loop ends.
    if (result.facing_free && !groups.empty()) {
      groups.back().key = unit_.dir;
      facing_free_ = true;
      break;
    }
  }
}

// Trims the groups by warp, by current facing and by usability, in that order, so the effect tests
// see only groups that can still be chosen.
void search_run_t::filter_groups(target_groups_t& groups) {
  if (s_.warp.is_active()) {
    const std::int32_t warp_facing = s_.warp.to_edge.facing;
    std::erase_if(groups, [&](const target_group_t& g) { return g.key != warp_facing; });
  }
  if (row_bit(skill_, 78, 1)) {
    const auto facing_here = [&](const target_group_t& g) { return g.key == unit_.dir; };
    // With the second flag, other facings go even if no group remains. Without it, they go only
    // when the current facing has a group of its own.
    if (row_bit(skill_, 87, 6) || std::any_of(groups.begin(), groups.end(), facing_here)) {
      std::erase_if(groups, [&](const target_group_t& g) { return !facing_here(g); });
    }
  }
  if (groups.empty()) return;
  veto_set_t directions;
  // Every row must be asked, even after one has applied, since each may add to the scores and to
  // the vetoed facings.
  for (const info::skillinf_t* const row : effects_) {
    if (row != nullptr && ai_can_use_effect(unit_, *row, groups, s_.memos[row], &directions)) judge_flag_ = true;
  }
  // A vetoed facing loses its score whatever the rows gave it, and the last step then removes it
  // when scores are in use.
  for (target_group_t& g : groups) {
    if (directions.contains(g.key)) g.score = 0;
  }
  // Scores start at 0, so this may run only if some test applied; otherwise every group would go.
  if (judge_flag_ && !row_bit(skill_, 87, 6)) {
    std::erase_if(groups, [](const target_group_t& g) { return g.score < 1; });
  }
}

template <class Pick>
bool search_run_t::keep_groups(target_groups_t& groups, Pick pick) {
  remembered_t remembered;
  target_groups_t kept;
  for (target_group_t& g : groups) {
    if (unit_ref chosen = pick(g)) {
      remembered[g.key] = chosen;
      kept.push_back(g);
    }
  }
  if (kept.empty()) {
    remembered_.clear();
    return false;
  }
  remembered_ = std::move(remembered);
  groups = std::move(kept);
  return true;
}

// Tries the unit it holds before the unit that holds it. Each gets a full pass over the groups, so
// the holder matters only if the held unit is in no group or fails the judge.
bool search_run_t::source_held(target_groups_t& groups) {
  for (const unit_ref& x : {held_in_hug(unit_), holder_of(unit_)}) {
    if (x == nullptr) continue;
    if (keep_groups(groups, [&](const target_group_t& g) {
          return holds_unit(g.targets, x.get()) && passes_judge(x) ? x : nullptr;
        })) {
      return true;
    }
  }
  remembered_.clear();
  return false;
}

bool search_run_t::source_player(target_groups_t& groups) {
  // The player comes from the system here, not from the search data that screen_records() and
  // run() use.
  const unit_ref player = unit_.system != nullptr ? unit_.system->player() : nullptr;
  if (player == nullptr) {
    remembered_.clear();
    return false;
  }
  return keep_groups(groups, [&](const target_group_t& g) {
    return holds_unit(g.targets, player.get()) && passes_judge(player) ? player : nullptr;
  });
}

bool search_run_t::source_valets(target_groups_t& groups) {
  // Valets are preferred only while at least one guarded unit is alive; a reference to a unit that
  // is gone counts as dead.
  const bool watched_alive = unit_.system != nullptr &&
                             std::any_of(unit_.system->guarded_units.begin(), unit_.system->guarded_units.end(),
                                         [](const std::weak_ptr<unit::unit_t>& w) {
                                           const unit_ref u = w.lock();
                                           return u != nullptr && is_alive(*u);
                                         });
  if (!watched_alive) {
    remembered_.clear();
    return false;
  }
  return keep_groups(groups, [&](const target_group_t& g) -> unit_ref {
    target_refs_t list;
    std::int32_t gap = 0;
    for (const unit_ref& u : g.targets) {
      if (u == nullptr || !is_valet_unit(*u) || !passes_judge(u)) continue;
      const std::int32_t here = rect_gap_distance(u->area(), unit_.area());
      if (list.empty()) {
        gap = here;
      } else if (here != gap) {
        continue;
      }
      list.push_back(u);
    }
    return final_pick(std::move(list), g.key);
  });
}

bool search_run_t::source_flagged(target_groups_t& groups) {
  return keep_groups(groups, [&](const target_group_t& g) -> unit_ref {
    // Takes the first fitting unit in target order, so no random draw is spent here.
    for (const unit_ref& u : g.targets) {
      if (u != nullptr && is_flagged_enemy(*u) && passes_judge(u)) return u;
    }
    return nullptr;
  });
}

bool search_run_t::source_foes(target_groups_t& groups) {
  return keep_groups(groups, [&](const target_group_t& g) {
    target_refs_t list;
    for (const unit_ref& u : g.targets) {
      if (u != nullptr && enemy_byte(*u) != 0 && !is_neutral_or_held(*u) && passes_judge(u)) list.push_back(u);
    }
    // For an empty list final_pick() gives null, which makes keep_groups() drop the group.
    return final_pick(std::move(list), g.key);
  });
}

bool search_run_t::source_others(target_groups_t& groups) {
  return keep_groups(groups, [&](const target_group_t& g) {
    target_refs_t list;
    for (const unit_ref& u : g.targets) {
      if (u != nullptr && u.get() != &unit_ && passes_judge(u)) list.push_back(u);
    }
    return final_pick(std::move(list), g.key);
  });
}

// The sources by acting unit and skill class; false when the search ends without a facing.
bool search_run_t::cascade(target_groups_t& groups) {
  const bool valet = is_valet_unit(unit_);
  const bool foe_skill = is_foe_skill(skill_);
  const bool not_valets = row_bit(skill_, 80, 0);
  const auto first_keeping = [&](std::initializer_list<source_t> sources) {
    for (const source_t source : sources) {
      if (source != nullptr && (this->*source)(groups)) return true;
    }
    return false;
  };
  // A null source is passed over by first_keeping(), which lets the lists below keep a fixed order
  // whatever the flags.
  const source_t valets = not_valets ? nullptr : &search_run_t::source_valets;
  // The result is ignored on purpose: if no other unit fits, the groups remain and the skill goes
  // ahead without a remembered target.
  if (!valet && !foe_skill) {
    first_keeping({&search_run_t::source_others});
    return true;
  }
  if (!valet) {
    if (first_keeping({&search_run_t::source_held, &search_run_t::source_player, valets, &search_run_t::source_foes})) {
      return true;
    }
    // With no preferred target left, only an exempt unit or a flagged enemy with a skill that
    // allows it still acts.
    return screens_exempt(unit_) || (is_flagged_enemy(unit_) && row_bit(skill_, 78, 0));
  }
  if (!foe_skill) {
    const source_t player = row_bit(skill_, 81, 6) ? nullptr : &search_run_t::source_player;
    first_keeping({&search_run_t::source_held, player, valets, &search_run_t::source_foes});
    return true;
  }
  const info::floorinf_t* const floor = unit_.system != nullptr ? unit_.system->floor_record() : nullptr;
  const source_t flagged =
      floor != nullptr && floor->floor_kind() == hostile_floor_kind ? &search_run_t::source_flagged : nullptr;
  if (first_keeping({flagged, &search_run_t::source_foes})) return true;
  // During a warp a basic skill may go ahead without a target; otherwise only a skill that also
  // counts as an ally skill gets two more sources.
  if (s_.warp.is_active() && is_basic(skill_)) return true;
  return is_ally_skill(skill_) && first_keeping({&search_run_t::source_player, valets});
}

unit_ref search_run_t::pick_from(const target_refs_t& list, const std::int32_t facing, const bool near_rule) {
  if (near_rule && (is_valet_unit(unit_) || aims_unit_)) {
    const stratum::grid_fpoint own = stratum::grid_rect_center(unit_.area());
    // Smaller keys win, compared in order: passing the judge, lying in the facing, then the gap. A
    // judged unit off the facing at gap 5 (0, 1, 5) beats an unjudged one in it at gap 0 (1, 0,
    // 0). On a tie the earlier unit in the list stays.
    const auto key = [&](const unit_ref& u) {
      const stratum::grid_fpoint c = stratum::grid_rect_center(u->area());
      const bool toward = stratum::direction_of(static_cast<double>(c.x) - own.x, static_cast<double>(c.y) - own.y) == facing;
      return std::tuple{passes_judge(u) ? 0 : 1, toward ? 0 : 1, rect_gap_distance(u->area(), unit_.area())};
    };
    unit_ref best;
    std::tuple<int, int, std::int32_t> best_key{};
    for (const unit_ref& u : list) {
      const auto k = key(u);
      if (best == nullptr || k < best_key) {
        best = u;
        best_key = k;
      }
    }
    // If the unit itself comes out best, the choice falls to the random draw below.
    if (best.get() != &unit_) return best;
  }
  // The draw uses the unit's own second generator: word 7 with three units gives index 1. Lists
  // with a single candidate never get here and so use up no number.
  const std::uint32_t word = get_ai(unit_).randoms[1].next();
  return list[word % list.size()];
}

unit_ref search_run_t::final_pick(target_refs_t list, const std::int32_t facing) {
  std::erase(list, nullptr);
  if (list.empty()) return nullptr;
  if (list.size() == 1) return list.front();
  // Turned off for a free walker or a view of the whole floor; the choice is then purely random,
  // since the nearness rule goes with it.
  const bool group_rule = !s_.free_walker && !view_.whole_floor;
  if (group_rule) {
    const std::int32_t own = kind_group_of(kind_of(unit_));
    target_refs_t others;
    for (const unit_ref& u : list) {
      if (kind_group_of(kind_of(*u)) != own) others.push_back(u);
    }
    // Units of another kind group go first, if the list has both sorts. For a unit of kind 14
    // (group 1), kinds 12, 15 and 31 leave only 31, which is taken without a draw.
    if (!others.empty() && others.size() < list.size()) {
      return others.size() == 1 ? others.front() : pick_from(others, facing, true);
    }
  }
  return pick_from(list, facing, group_rule);
}

target_choice_t search_run_t::run() {
  target_choice_t out;
  // Must come before the evaluation and lasts as long as the search object, which keeps the
  // counter held throughout.
  if (is_ally_skill(skill_) && act::is_unit_free(unit_)) counter_ = unit_.shared_counter();
  unit_.sight(view_);
  if (unit_.system != nullptr) {
    const h_rect_t<int> area = unit_.area();
    room_ = stratum::room_index_of_cell(unit_.system->floor, stratum::grid_index({area.left, area.top}));
  }
  const std::int32_t skill_id = skill_.id();
  const auto names_skill = [skill_id](const info::passiveinf_t& entry) { return entry.param(1) == skill_id; };
  switch116_ = unit_.test_passives(kind_116, names_skill);
  switch130_ = unit_.test_passives(kind_130, names_skill);
  // Has to be set before the held unit is tested below, because target_filter() reads it.
  p121_ = !s_.free_walker && !view_.whole_floor && unit_.has_passive(kind_121);
  if (!s_.free_walker && is_basic(skill_)) {
    const unit_ref x = held_in_hug(unit_);
    // The held unit becomes the given target only if the two are on opposite sides and the filter
    // allows it.
    if (x != nullptr && target_filter(*x) &&
        ((party_byte(unit_) != 0 && enemy_byte(*x) != 0) || (enemy_byte(unit_) != 0 && party_byte(*x) != 0))) {
      partner_ = x;
    }
  }
  out.held_partner = partner_;
  // A directed search evaluates nothing. It gives -1 with a partner, else the forced facing, or
  // the current one when that is -1.
  if (s_.directed) {
    out.facing = partner_ != nullptr ? -1 : (s_.forced_facing != -1 ? s_.forced_facing : unit_.dir);
    return out;
  }
  target_groups_t groups;
  groups.reserve(8);
  if (partner_ != nullptr) {
    std::int32_t d = direction_between(unit_, *partner_);
    // Units sharing one area have no direction between them, so the current facing stands in.
    if (unit_.area() == partner_->area() || d == -1) d = unit_.dir;
    groups.push_back({d, 0, {partner_}});
  } else {
    evaluate_facings(groups);
  }
  filter_groups(groups);
  // The facing stays -1 here, although held_partner may already be set.
  if (groups.empty() || !cascade(groups) || groups.empty()) {
    out.remembered_targets = std::move(remembered_);
    return out;
  }
  if (groups.size() > 1) {
    const std::int32_t kind = target_kind_of(skill_);
    const auto has_units = [](const target_group_t& g) { return !g.targets.empty(); };
    if ((kind == 0 || kind == every_unit_kind || kind == aimed_units_kind) &&
        std::any_of(groups.begin(), groups.end(), has_units)) {
      std::erase_if(groups, [&](const target_group_t& g) { return !has_units(g); });
    } else if (!(kind == 0 || kind == every_unit_kind || kind == aimed_units_kind)) {
      // Groups of 2, 3 and 3 targets leave the two with 3. The stable sort keeps the order of the
      // facings, so the earlier of them is used.
      std::stable_sort(groups.begin(), groups.end(),
                       [](const target_group_t& a, const target_group_t& b) { return a.targets.size() > b.targets.size(); });
      const std::size_t most = groups.front().targets.size();
      std::erase_if(groups, [most](const target_group_t& g) { return g.targets.size() != most; });
    }
  }
  const target_group_t& chosen = groups.front();
  std::int32_t direction = chosen.key;
  // The group's key is only the current facing here, so the real one is worked out from the
  // remembered unit. That unit is filed again under the new facing, because aim() looks it up
  // there.
  if (facing_free_) {
    if (const unit_ref remembered = remembered_.contains(direction) ? remembered_[direction].lock() : nullptr) {
      std::int32_t d = direction_between(unit_, *remembered);
      if (d == -1) d = unit_.dir;
      remembered_[d] = remembered;
      direction = d;
    }
  }
  if (!s_.free_walker && !row_bit(skill_, 80, 0) && chosen.targets.size() > 1) {
    bool settled = false;
    // When an enemy has the player among its targets, a skill that aims at no single unit keeps
    // what is remembered; one that does forgets it and picks again among all targets.
    if (enemy_byte(unit_) != 0 && holds_unit(chosen.targets, s_.player)) {
      if (!aims_unit_) {
        settled = true;
      } else {
        remembered_.erase(direction);
      }
    }
    if (!settled) {
      const unit_ref remembered = remembered_.contains(direction) ? remembered_[direction].lock() : nullptr;
      // A remembered unit still among the targets is kept, which also saves a random draw.
      if (remembered == nullptr || !holds_unit(chosen.targets, remembered.get())) {
        remembered_[direction] = final_pick(chosen.targets, direction);
      }
    }
  }
  out.facing = direction;
  out.remembered_targets = std::move(remembered_);
  return out;
}

}  // namespace

// Null if the chosen facing has no entry, as with -1, or if the remembered unit is gone.
std::shared_ptr<unit::unit_t> target_choice_t::aim() const {
  const auto found = remembered_targets.find(facing);
  return found != remembered_targets.end() ? found->second.lock() : nullptr;
}

// Kinds from 300 up fold onto those 200 lower: 305 becomes 105 and lands in group 10 with 105
// itself, while 299 stays in group 29.
std::int32_t kind_group_of(const std::int32_t kind) { return (kind > 299 ? kind - 200 : kind) / 10; }

kind_conditions_t unit_kind_conditions(unit::npc_unit_t& unit) {
  std::shared_ptr<unit::npc_unit_t::complete_resist_passives_t> table = unit.complete_resist_passives();
  if (!table) return {};
  // The function owns a share of the table, so the sets it points to live at least as long as the
  // function does.
  return [table = std::move(table)](const unit::unit_t& target) -> const std::set<std::int32_t>* {
    const unit::npc_unit_t::resist_sets_t* const sets = unit::complete_resist_entry(*table, kind_of(target));
    return sets != nullptr ? &sets->a[static_cast<std::size_t>(unit_class(target))] : nullptr;
  };
}

target_choice_t search_target_and_facing(const target_search_t& search) { return search_run_t(search).run(); }

}  // namespace tovrane::battle::logic
