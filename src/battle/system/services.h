// The interfaces through which the data bridge and the turn operations reach the parts of the
// battle above the floor model: the presentation (scene, HUD, actors), the battle logic (ranges,
// effects) and the battle system's own lists. The battle system sets them on `system_t`; a null
// interface answers as without a player. Tests use recording doubles.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "battle/logic/skill_seed.h"
#include "battle/stratum/grid_types.h"
#include "data/info/skill_records.h"
#include "data/progress/skill_lists.h"
#include "platform/d3dx/d3dx9_math_types.h"

namespace tovrane::core {
class has_3d_t;
}

namespace tovrane::battle::unit {
class unit_t;
struct attack_summary_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle {

using cell_list = std::vector<horizontal_t<int>>;

// Cells in row order (y, then x): the order of every cell set the range overlays keep.
struct cell_order {
  bool operator()(const horizontal_t<int>& a, const horizontal_t<int>& b) const {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  }
};
using cell_set = std::set<horizontal_t<int>, cell_order>;

// One way an action could go: the cells it covers and the units it reaches.
struct target_candidate_t {
  cell_list cells;
  std::vector<std::shared_ptr<unit::unit_t>> units;
};

// What a range evaluation offers; `single`: only one candidate is to be chosen.
struct target_evaluation_t {
  std::vector<target_candidate_t> candidates;
  bool single = false;
};

// What a target evaluation evaluates: the player's attack or a skill record (one of the two).
struct target_query_t {
  const unit::attack_summary_t* attack = nullptr;
  const info::skillinf_t* skill = nullptr;
  std::int32_t facing = 0;
  bool flag = false;  // bit 6 of the skill's byte 84
  logic::xorshift64_init_t seed;
};

// The presentation's operations the bridge uses (scene, HUD and actors).
class presentation_services_t {
 public:
  virtual ~presentation_services_t() = default;
  // The 3D holder menus draw over.
  virtual core::has_3d_t* scene_3d() = 0;
  // The HUD radar widget's display mode; 1 when the HUD has no radar widget.
  virtual std::int32_t radar_mode() = 0;
  // The HUD's shared squeeze counter, made when none lives (making it squeezes the youkai panel).
  virtual std::shared_ptr<int> shared_counter_setup() = 0;
  virtual void rebuild_radar(std::int32_t mode) = 0;
  // Whether the unit's actor exists and is fading out.
  virtual bool is_actor_fading(std::int32_t unit_id) = 0;
  // A throw arrow between two world points, kept alive by the token.
  virtual std::shared_ptr<void const> make_arrow(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float width,
                                                 float arc, float size) = 0;
};

// The battle logic's range operations.
class logic_services_t {
 public:
  virtual ~logic_services_t() = default;
  // The targets of the player's attack or of a skill from the unit's position.
  virtual target_evaluation_t evaluate_targets(unit::unit_t& unit, const target_query_t& query) = 0;
  // Where a throw from the unit's position in the facing would land.
  virtual target_evaluation_t evaluate_throw_reach(unit::unit_t& unit, std::int32_t facing,
                                                   const info::skillinf_t* effect) = 0;
  // Whether the target lies within the unit's view from the room (-1 a passage) with the sight.
  virtual bool is_in_view(unit::unit_t& unit, std::int32_t room, std::int32_t sight_value, bool sight_flag,
                          const unit::unit_t& target) = 0;
  // The extra cells an effect of type 55 adds; false when it adds none.
  virtual bool extra_cells_of_skill(const info::skillinf_t& skill, cell_set& out) = 0;
};

// The battle system's own lists.
class system_services_t {
 public:
  virtual ~system_services_t() = default;
  // The devil list: {skill row, word, enabled} per deviltry record the allies allow.
  virtual std::vector<data::skill_slot_t> devil_list() = 0;
};

}  // namespace tovrane::battle
