// The battle options menu: three on/off switches of the battle and the item-sorting mode,
// changed in place. A change is stored in the settings at once (and in the registry, unless it
// only confirms a default that was never stored) and the rows are rebuilt; changes made by the
// settings dialog while the menu is open rebuild it too. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/menu/menu_node.h"
#include "tlib/text/basic_string.h"

namespace tovrane::camp {

class any_config_menu_t : public menu_node_t {
 public:
  static constexpr std::int32_t kFontSize = 20;
  static constexpr std::int32_t kWidth = 350;
  static constexpr std::int32_t kDungeonRows = 8;
  static constexpr std::int32_t kCampRows = 9;
  // Row ids: the switches, the sorting heading, closing; a mode row carries -(mode + 1).
  static constexpr std::int32_t kSkip = 70;
  static constexpr std::int32_t kTexts = 71;
  static constexpr std::int32_t kExclamation = 72;
  static constexpr std::int32_t kSortHeading = 178;
  static constexpr std::int32_t kClose = 43;

  any_config_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path);
  ~any_config_menu_t() override;

  void build() override;
  void input(menu2::CMenu2Item* item, const any::CAny& data, const inputter::state_t& state,
             bool by_pointer) override;
  void describe(menu2::CMenu2Item* item, panel_list_t& panels) override;

  std::shared_ptr<void> balloon;
  menu_point_t position;
  // Held while the menu follows the settings dialog's changes.
  std::shared_ptr<int> refresh;

 private:
  void fill(widget_t& made);
  // Flips the named setting, stores it and rebuilds the rows.
  void toggle_battle_option(const WCHAR* name);
  void choose_sort_mode(std::int32_t mode);
};

// Opens the battle options beside `opener`; null when they could not be made.
std::shared_ptr<any_config_menu_t> make_any_config_menu(menu_node_t& opener);

// A row of the menu: icon 00 (two when indented), the text, and when ticked a further part
// with icon 20, the mark of the setting in force.
wstring_t format_option_row(const wstring_t& text, bool ticked, bool indented);

// The help of sorting mode 0-3 taken from option text 14: {title, body}. The body is "{00}"
// and the mode's description from the text's table lines, then (but for mode 2) the closing
// remark; line breaks show as "/{00}".
struct sort_mode_help_t {
  wstring_t title;
  wstring_t body;
};
sort_mode_help_t sort_mode_help(std::int32_t mode);

}  // namespace tovrane::camp
