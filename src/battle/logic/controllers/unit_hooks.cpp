// The bodies of the unit classes' hooks that read or change controller state: the actor updates,
// the player's flag and the planned cells.
#include <vector>

#include "battle/logic/controllers/controller_services.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/stratum/grid.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/player_unit.h"

namespace tovrane::battle::logic {
namespace {

void hand_visual_to_actor(const unit::object_t& object, const std::shared_ptr<const unit::visual_t>& visual) {
  if (visual && object.system != nullptr && object.system->presentation != nullptr) {
    object.system->presentation->append_actor_visual(object.id, visual);
  }
}

}  // namespace

void controller_services::apply_visual_to_actor(unit::object_t& object) const {
  hand_visual_to_actor(object, object.visual);
}

void controller_services::update_player_actor(unit::player_unit_t& player) const {
  hand_visual_to_actor(player, get_pc(player).attachment);
  hand_visual_to_actor(player, player.visual);
}

std::vector<horizontal_t<int>> controller_services::planned_cells(const unit::npc_unit_t& unit) const {
  // The controller is the unit's lazily made state: asking for the plan makes it.
  const ai_t& ai = logic::get_ai(const_cast<unit::npc_unit_t&>(unit));
  std::vector<horizontal_t<int>> cells;
  cells.reserve(ai.exit_memory.size());
  for (const std::int32_t index : ai.exit_memory) cells.push_back(stratum::grid_cell_from_index(index));
  return cells;
}

bool player_is_flagged(unit::player_unit_t& player) {
  pc_t& pc = get_pc(player);
  if (pc.extra_turn && !player.has_passive(extra_turn_passive)) pc.extra_turn = false;
  return pc.extra_turn;
}

}  // namespace tovrane::battle::logic
