// The facility's command menu, the root of the camp's menu tree: the closing rules keep it when
// they close back to it. Its rows and their actions belong to the command menu's own code.
#pragma once

#include "camp/menu/menu_node.h"

namespace tovrane::camp {

class command_menu_t : public menu_node_t {
 public:
  using menu_node_t::menu_node_t;
};

}  // namespace tovrane::camp
