// Taking the kind-4 floor objects away.
#include "battle/logic/floor/cleanup.h"

#include "battle/logic/orders/effect_orders.h"
#include "battle/logic/orders/unit_state_orders.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"

namespace tovrane::battle::logic {

std::vector<gameid::UNIT_ID> take_out_kind4_objects(system_t& system) {
  std::vector<gameid::UNIT_ID> ids;
  for (const unit::cell_entry& entry : system.cells.entries()) {
    // Entries can have no object, so the null test must come before the dereference.
    if (entry.object && unit::lower_kind(*entry.object) == cleanup_object_kind) {
      ids.push_back(static_cast<gameid::UNIT_ID>(entry.object->id));
    }
  }
  // Erasing waits until the walk is over, so the loop above never runs over a list that is
  // changing; the ids were copied out because they are needed after the objects have gone.
  for (const gameid::UNIT_ID id : ids) system.cells.erase_id(id);
  if (!ids.empty()) system.cells.bump();
  return ids;
}

std::vector<gameid::UNIT_ID> take_out_kind4_objects(system_t& system, order_list& orders) {
  std::vector<gameid::UNIT_ID> ids = take_out_kind4_objects(system);
  // The objects have already left the floor list here, so each order carries just an id; two ids
  // append two orders, in the same sequence.
  for (const gameid::UNIT_ID id : ids) orders.push_back(make_del_unit_actor(id));
  return ids;
}

std::vector<gameid::UNIT_ID> take_out_kind4_objects(system_t& system, act::action_t& action) {
  std::vector<gameid::UNIT_ID> ids = take_out_kind4_objects(system);
  // The suborder gets its own copy, because `ids` is still returned to the caller.
  if (!ids.empty()) push_erase_actors_moved(action, std::vector<gameid::UNIT_ID>(ids));
  return ids;
}

void push_footer_update(act::action_t& action, const gameid::UNIT_ID figure, const wstring_t& text) {
  push_footer_so(action, figure, text);
}

}  // namespace tovrane::battle::logic
