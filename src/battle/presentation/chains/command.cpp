// Moment and sustained commands joining and leaving the scene's lists.
#include "battle/presentation/chains/command.h"

#include "battle/presentation/facade/interface.h"
#include "core/node/draw_node.h"
#include "core/node/render_node.h"
#include "core/scene/core.h"
#include "core/scene3d/has_3d.h"

namespace tovrane::Interface {

// The action runs to its end before the node finishes, so an action that takes time holds up the
// step it runs in.
void moment_command_t::on_start() {
  action();
  lock_and_finish();
}

void sustained_command_t::on_start() {
  // The casts go sideways from the driver base to sibling bases of the same object and give null
  // where the class lacks that base. Each makes a pointer of its own, so moving it into a list
  // leaves `self` intact.
  const std::shared_ptr<driver::node_t> self = shared_from_this();
  if (auto node = std::dynamic_pointer_cast<advancer::node_t>(self)) owner->core->advance_list().add(std::move(node));
  if (auto node = std::dynamic_pointer_cast<draw::node_t>(self)) owner->core->draw_list().add(std::move(node));
  if (auto node = std::dynamic_pointer_cast<render::node_t>(self)) {
    owner->scene3d->part().render_nodes().add(std::move(node));
  }
}

void sustained_command_t::on_finish() {
  // Repeats the casts of the start, so each list joined there is left here.
  if (auto* const node = dynamic_cast<advancer::node_t*>(this)) owner->core->advance_list().reset_entries_of(node);
  if (auto* const node = dynamic_cast<draw::node_t*>(this)) owner->core->draw_list().reset_entries_of(node);
  if (auto* const node = dynamic_cast<render::node_t*>(this)) owner->scene3d->part().render_nodes().reset_entries_of(node);
}

}  // namespace tovrane::Interface
