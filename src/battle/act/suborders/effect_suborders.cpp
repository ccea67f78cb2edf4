// The sound, shake and effect suborders and the item pop-up at a moment.
#include <vector>

#include "battle/act/action.h"
#include "battle/act/suborders/suborders.h"
#include "battle/act/timing.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/effects/trajectory.h"
#include "battle/presentation/facade/interface.h"
#include "battle/stratum/grid.h"

namespace tovrane::battle::act {

// The shake starts ahead of its moment by `lead` times its own length: with lead 0.5 and duration
// 0.4 it begins 0.2 s before moment 3, or before moment 4 when `late`.
void shake_so::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  const double moment = late ? timing.moment4 : timing.moment3;
  ctx.wait(ctx.a, moment - lead * duration)
      ->push(Interface::make_shake_callback(*iface.impl, static_cast<float>(strength), duration));
}

void singly_so::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  const double moment = late ? timing.moment7 : timing.moment3;
  ctx.wait(ctx.a, moment + offset)->push(iface.effect(effect_id, origin, figure, target));
}

void sound_so::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  // A suborder without a sound name leaves before it asks for a wait node, so it adds nothing to
  // track A.
  if (sound.empty()) return;
  ctx.wait(ctx.a, late ? timing.moment4 : timing.moment3)
      ->push(Interface::make_sound_callback(*iface.impl, sound_name_of(sound), volume));
}

void effect_so::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  const double moment = late ? timing.moment7 : timing.moment3;
  Interface::node_handle_t& at = ctx.wait(ctx.a, moment + offset);
  // The centre of the area is the single point aimed at: it fills both candidate lists, and the
  // cell it falls in is the single target cell.
  const stratum::grid_fpoint aim = stratum::grid_rect_center(area);
  // Holds the address of the local `aim`, so the pointers in this list are good only until run()
  // returns.
  const std::vector<const stratum::grid_fpoint*> candidates{&aim};
  const std::vector<horizontal_t<int>> cells{stratum::float_to_grid_point(aim)};
  Interface::effect_origin_t origin;
  origin.rect = area;
  origin.race = race;
  origin.status = status;
  at->push(iface.effect_to_targets(effect_id, origin, direction, candidates, candidates, cells, {}));
}

// A burnt item pops in style 2, others in style 1, the plain style stage_item_pops uses.
void burn_item_t<0>::work(Interface::interface_t& iface, Interface::node_handle_t& at) {
  at->push(iface.pop_item(item, cell, burnt != 0 ? 2 : 1));
}

template class burn_item_t<3>;
template class burn_item_t<6>;

}  // namespace tovrane::battle::act
