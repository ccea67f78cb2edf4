// The target and facing search of one candidate skill of a computer-controlled unit's action
// choice: the facing it acts in (-1: not with this skill), the unit it aims at per facing and, for
// a unit that holds a foe in its hug, the given target. It evaluates the skill's targets per
// facing, screens the candidate records by the unit's passives and the skill's flags, judges the
// groups with the usability test and walks the preferred targets in a fixed order.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/logic/npc/usability_judges.h"
#include "data/info/skill_records.h"
#include "data/random/xorshift.h"

namespace tovrane::battle::unit {
class npc_unit_t;
}

namespace tovrane::battle::logic {

class warpable_t;

// The verdict memos of one action choice, by effect row.
using usability_memos_t = std::map<const info::skillinf_t*, verdict_cache_t>;
// The condition ids the unit-kind condition table lists for the target's kind (its info record
// id) in the column of its unit class; null for a kind without an entry. An empty function is an
// acting unit without the table.
using kind_conditions_t = std::function<const std::set<std::int32_t>*(const unit::unit_t& target)>;

// The acting unit's unit-kind condition table: its complete-resistance table, which lists for each
// unit kind of the acting unit's tens the conditions that kind resists completely; an empty
// function for a unit kind without one.
kind_conditions_t unit_kind_conditions(unit::npc_unit_t& unit);

// What the action choice hands the search for one candidate.
struct target_search_t {
  unit::npc_unit_t& unit;
  const info::skillinf_t& skill;
  unit::unit_t* player = nullptr;  // the player's unit as the turn hands it down
  const warpable_t& warp;
  bool directed = false;
  bool free_walker = false;
  bool turn_freely = false;
  std::int32_t forced_facing = -1;  // the options' facing; -1 none
  std::vector<std::int32_t> facings;
  Xorshift::xorshift_t<64>& g2;  // the choice's working copy of generator 2
  usability_memos_t& memos;
  kind_conditions_t kind_conditions;
};

struct target_choice_t {
  std::int32_t facing = -1;
  std::map<std::int32_t, std::weak_ptr<unit::unit_t>> remembered_targets;
  std::shared_ptr<unit::unit_t> held_partner;  // the resolver's given target when set

  // The unit remembered for the chosen facing, or none.
  std::shared_ptr<unit::unit_t> aim() const;
};

target_choice_t search_target_and_facing(const target_search_t& search);

// The kind group of a unit kind: the id (less 200 above 299) divided by 10.
std::int32_t kind_group_of(std::int32_t kind);

}  // namespace tovrane::battle::logic
