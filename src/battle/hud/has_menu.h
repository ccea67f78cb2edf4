// The base of the HUD's menu nodes (the notice and query boxes, the log window): a self-removing
// node of a scene core that holds one widget menu. The menu joins the core's draw and input
// lists while the node lives; when the node ends, its menu waits in the core's graveyard until
// the core's next advance or draw, so a menu that ends its node from its own callback is not
// destroyed under that callback. Main thread only.
#pragma once

#include <memory>

#include "core/node/suicider.h"
#include "core/scene/core.h"
#include "gui/widget/menu/widget_menu.h"

namespace tovrane::Interface {

class has_menu_t : public suicider::node_t {
 public:
  explicit has_menu_t(core::core_t& core) : core(&core) {}

  core::core_t* core;
  std::shared_ptr<widget::menu::menu_t> menu;

 protected:
  // Lists the menu with the core's draw and input lists and hands this node to the core's
  // holder list.
  template <class Self>
  void join_core(const std::shared_ptr<Self>& self) {
    core->draw_list().add(std::static_pointer_cast<draw::node_t>(menu));
    core->input_list().add(std::static_pointer_cast<inputter::node_t>(menu));
    suicider::adopt(core->holder_list(), self);
  }
  // The menu leaves with the node (its lists hold it weakly), through the graveyard.
  void bury_menu() {
    if (menu) core->graveyard().push_back(std::move(menu));
    menu.reset();
  }
};

}  // namespace tovrane::Interface
