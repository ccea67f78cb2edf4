// The menu of what lies at the player's feet in the dungeon: the first item of the cell with
// what can be done with it (use or equip, throw, pick up, swap), or else the first other thing
// (a trap) with its handling, and the close button. Opened by the command menu over the lists
// the facility took from the cell. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/facilities/facilitator.h"
#include "camp/menu/menu_node.h"
#include "data/item/record/item_record.h"

namespace tovrane::camp {

class lower_menu_t : public menu_node_t {
 public:
  static constexpr std::int32_t kInputPriority = 25;

  // Takes a copy of the first item of `pending`, or else its first other thing, and builds
  // beside the opener.
  lower_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path,
               const pending_lists_t& pending);

  void build() override;
  void input(menu2::CMenu2Item* item, const any::CAny& data, const inputter::state_t& state,
             bool by_pointer) override;
  void describe(menu2::CMenu2Item* item, panel_list_t& panels) override;
  // The rows follow the active character: the menu is built again.
  void on_switch(std::int32_t player) override;

  std::shared_ptr<data::item_t> item;
  const info::unitinf_t* thing = nullptr;
  menu_point_t position;
  // Set by every build; cleared when the item's equip command is offered.
  std::uint8_t rebuild = 1;

 private:
  void fill(widget_t& made);
  // Opens the swap list (91) or the target list of the tool at the feet (83); false when the
  // command opens no list.
  bool open_item_target_list(std::int32_t id, const inputter::state_t& state);
};

}  // namespace tovrane::camp
