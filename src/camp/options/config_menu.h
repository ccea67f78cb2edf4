// The options menu the command menu opens: the way to the key configuration, the battle
// options, the program's system menu, the operation guide, and closing. It holds no settings of
// its own. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/menu/menu_node.h"

namespace tovrane::camp {

class config_menu_t : public menu_node_t {
 public:
  static constexpr std::int32_t kFontSize = 20;
  // Row ids (their battle texts are the row texts).
  static constexpr std::int32_t kCaption = 69;
  static constexpr std::int32_t kKeys = 63;
  static constexpr std::int32_t kBattleOptions = 68;
  static constexpr std::int32_t kSystemMenu = 82;
  static constexpr std::int32_t kOperationGuide = 74;
  static constexpr std::int32_t kClose = 43;
  // The main window's command that opens its system menu.
  static constexpr std::uint32_t kSystemMenuCommand = 41020;

  config_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path);

  void build() override;
  void input(menu2::CMenu2Item* item, const any::CAny& data, const inputter::state_t& state,
             bool by_pointer) override;
  void describe(menu2::CMenu2Item* item, panel_list_t& panels) override;

  std::shared_ptr<void> balloon;
  menu_point_t position;

 private:
  void fill(widget_t& made);
  void operation_guide(const inputter::state_t& state, bool by_pointer);
};

// Opens the options menu beside `opener`; null when it could not be made.
std::shared_ptr<config_menu_t> make_config_menu(menu_node_t& opener);

}  // namespace tovrane::camp
