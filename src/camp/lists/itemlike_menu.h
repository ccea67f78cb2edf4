// The one list menu behind every list of the camp. It owns a plug-in that configures it, builds
// its rows into a widget menu with a header row, an organize row, an empty-list row and a
// close row, and turns the player's choices into result codes that the menu base carries out.
// It also turns pages with left and right, answers the shortcut keys (register or choose a
// row) as an input node of its own, and shows the balloon help of the current row.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "camp/lists/itemlike.h"
#include "camp/lists/packed_plugins.h"
#include "camp/menu/buildup_flags.h"
#include "camp/menu/menu_node.h"
#include "core/node/inputter.h"

namespace tovrane::camp {

class balloon_viewer_t;

class itemlike_menu_t : public menu_node_t, public inputter::node_t, public organizable_t {
 public:
  using decide_row_t = std::function<io_t::result_id(itemlike_menu_t&, menu2::CMenu2Item&, const itemlike_data_t&,
                                                     const inputter::state_t&, bool)>;

  static constexpr std::int32_t kInputPriority = static_cast<std::int32_t>(0x80000007u);

  // A bare list (its owner sets the plug-in and builds it).
  itemlike_menu_t(const std::weak_ptr<camp::node_t>& self, system_t& system, const path_t& parent_path);
  // A list over the plug-in: takes the balloon, reads its position and builds.
  itemlike_menu_t(const std::weak_ptr<camp::node_t>& self, system_t& system, const path_t& parent_path,
                  std::unique_ptr<itemlike_plugin_t> plugin, decide_row_t on_decide_row);
  // The plug-in goes first, before the menu base lets its panels and widget go.
  ~itemlike_menu_t() override;

  void attach(bool first) override;
  double width(double left, double width, double offset) override;
  void build() override;
  menu2::Input_ID filter_input(menu2::Input_ID id, bool repeat, bool by_pointer) override;
  void input(menu2::CMenu2Item* item, const any::CAny& data, const inputter::state_t& state,
             bool by_pointer) override;
  void cancel(const inputter::state_t& state, bool by_pointer) override;
  void describe(menu2::CMenu2Item* item, panel_list_t& panels) override;
  void after_build(widget_t& made) override;
  void on_switch(std::int32_t player) override;
  // The shortcut keys.
  void input(const inputter::state_t& state) override;

  bool empty_label() override { return organized != 0; }
  std::vector<data::item_t>* organize_vector() override;
  // Sorts through the plug-in and rebuilds, keeping the scroll and putting the cursor on the
  // organize row.
  void organize() override;

  // The menu's flag of the menu base: the plug-in's `flag18`.
  bool flag2() const { return !plugin || plugin->flag18(); }
  // Handles a chosen payload (also the digit keys' choice).
  void decide_payload(menu2::CMenu2Item* item, const any::CAny& data, const inputter::state_t& state,
                      bool by_pointer);

  std::unique_ptr<itemlike_plugin_t> plugin;
  std::shared_ptr<void> balloon;
  decide_row_t on_decide_row;
  menu_point_t position;
  std::uint8_t organized = 1;
  std::uint8_t reset_view = 0;

 private:
  bool organize_row_wanted();
  void fill(widget_t& made, menu_position_t& store, bool show_organize, bool header);
  void add_empty_row(widget_t& made, bool header, bool close_row_shown);
  void add_close_command(widget_t& made);
  // The plug-in's initial row; else, for a list shown for the first time, the organize row. A
  // list shown again (a child closed) keeps the row it remembered.
  void place_cursor(widget_t& made, const menu_position_t& store, bool show_organize, bool header);
  void finish_result(io_t::result_id result, const inputter::state_t& state, bool row_decided);
  organizable_t* organizable_plugin() const;

  std::uint8_t input_listed_ = 0;
};

// The list's hold on the balloon while it is open: the show token, and in the dungeon together
// with the balloon's blur-and-dim pair.
std::shared_ptr<void> take_balloon(balloon_viewer_t& viewer, bool in_dungeon);

// The usual row handling: the row's own decide.
io_t::result_id decide_row(itemlike_menu_t& menu, menu2::CMenu2Item& item, const itemlike_data_t& row,
                           const inputter::state_t& state, bool by_pointer);

// Opens a list as a child of `opener` with the usual row handling: the opener remembers it, the
// input is used and "se001" plays when its widget exists; otherwise "se003". The list or null.
std::shared_ptr<itemlike_menu_t> open_item_list(menu_node_t& opener, std::unique_ptr<itemlike_plugin_t> plugin,
                                                const inputter::state_t& state);

}  // namespace tovrane::camp
