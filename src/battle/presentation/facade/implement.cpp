// The facade's making, its containers and the implementation's construction and advance.
#include <utility>

#include "battle/presentation/facade/hud_link.h"
#include "battle/presentation/facade/interface.h"
#include "battle/system/main.h"
#include "battle/system/system.h"
#include "core/scene/core.h"

namespace tovrane::Interface {

// The aliasing constructor pairs the ownership count of `owner` with the address of the container,
// which the implementation holds through `root_owner`; a holder thus keeps the whole object alive,
// not just the container.
std::shared_ptr<driver::container_t> interface_t::root() const {
  return std::shared_ptr<driver::container_t>(owner, root_container);
}

std::shared_ptr<driver::container_t> interface_t::pre_root() const {
  return std::shared_ptr<driver::container_t>(owner, pre_root_container);
}

void make_interface(interface_t& facade, battle::system_t& system, core::core_t& core, core::has_3d_t& scene3d,
                    battle::battle_queue_t& queue, battle::presentation_aux_t* const aux) {
  // Construction comes first, so this function has not yet filled the facade's fields while the
  // constructor and `make_cockpit` run.
  std::shared_ptr<implement_t> made = pre_shared::make<implement_t>(system, core, scene3d, queue, aux, facade);
  facade.impl = made.get();
  facade.core = &core;
  facade.scene3d = &scene3d;
  facade.aux = aux;
  facade.pre_root_container = made->pre_root;
  facade.root_container = made->root;
  // Comes last because the move empties `made`, which the lines above still read.
  facade.owner = std::move(made);
}

// Members initialise in the class's declaration order, so `make_cockpit` receives an object whose
// `facade`, `pre_root`, `root` and `cockpit` are not yet set; it may keep the reference but must
// not read those.
implement_t::implement_t(const std::weak_ptr<implement_t>& self, battle::system_t& system, core::core_t& core,
                         core::has_3d_t& scene3d, battle::battle_queue_t& queue,
                         battle::presentation_aux_t* const aux, interface_t& facade)
    : advancer::node_t(implement_priority),
      system(&system),
      core(&core),
      scene3d(&scene3d),
      battle_queue(&queue),
      aux(aux),
      pre_root_owner(std::make_shared<driver::container_t>(core.advance_list(), pre_root_priority)),
      root_owner(std::make_shared<driver::container_t>(core.advance_list(), root_priority)),
      cockpit_owner(make_cockpit(*this)),
      residua_owner(std::make_shared<std::map<gameid::UNIT_ID, residuum_t>>()),
      facade(&facade),
      pre_root(pre_root_owner.get()),
      root(root_owner.get()),
      cockpit(cockpit_owner.get()),
      residua(residua_owner.get()) {
  // Joining the advance list is the last step, so a failure above leaves nothing listed.
  core.advance_list().add(self.lock());
}

implement_t::~implement_t() = default;

void implement_t::advance(const advancer::state_t& /*state*/) { regard_step(); }

const battle::unit_record_t* implement_t::unit_record(const gameid::UNIT_ID unit) const {
  // The lock lasts only for this call, so the pointer returned does not keep the battle alive;
  // fetch it again rather than store it.
  const std::shared_ptr<battle::main_t> running = system->main.lock();
  return running ? running->unit_record(unit) : nullptr;
}

}  // namespace tovrane::Interface
