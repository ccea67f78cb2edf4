// The base of every camp menu: a camp node with a widget menu. It makes the widget with the
// camp's settings and callbacks, remembers the widget's scroll and cursor when the menu is shown
// again, keeps the panels that describe the current row, and turns the data bridge's action
// results into closing rules (this menu, back to the command menu, or the whole chain). The
// active-menu stack remembers which menus were activated, the newest last. Main thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "camp/menu/node.h"
#include "core/node/inputter.h"
#include "core/node/suicider.h"
#include "gui/any/any.h"
#include "gui/menu2/menu/menu2.h"
#include "gui/widget/menu/widget_menu.h"

namespace tovrane::camp {

// A menu that wants to hear when the active party member changes.
class on_switch_player_t {
 public:
  virtual ~on_switch_player_t() = default;
  virtual void on_switch(std::int32_t player) = 0;
  virtual bool enabled() { return true; }
};

// A widget's remembered position: scroll NaN and cursor INT_MIN mean none; low and high are an
// item list's quantity bounds.
struct menu_position_t {
  double scroll = std::numeric_limits<double>::quiet_NaN();
  std::int32_t cursor = INT_MIN;
  std::int32_t low = 0;
  std::int32_t high = 1;
};

// A screen position in whole units; INT_MIN: not given.
struct menu_point_t {
  std::int32_t x = INT_MIN;
  std::int32_t y = INT_MIN;
};

using panel_list_t = std::vector<std::shared_ptr<void>>;

class menu_node_t : public node_t, public on_switch_player_t, public suicider::has_on_suicide {
 public:
  using widget_t = widget::menu::menu_t;
  // Adds the rows to a new widget; it may change the position that will be restored.
  using fill_t = std::function<void(widget_t&, menu_position_t&)>;

  static constexpr std::int32_t kMenuDrawPriority = 0x7fffff81;
  static constexpr std::int32_t kDefaultInputPriority = 25;

  menu_node_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path);
  ~menu_node_t() override;

  // Registers the widget with the camp core's draw and input lists, then attaches the node.
  void attach(bool first) override;
  // Remembers the widget's position (forgetting the widget when it has no cursor) and builds.
  void show() override;
  // Re-sends the current cursor to the cursor handling.
  void refresh_selection() override;
  virtual double width(double left, double width, double offset) { return left + width + offset; }
  virtual void build() = 0;
  // A replacement for a raw input of the widget; None: the widget's own mapping.
  virtual menu2::Input_ID filter_input(menu2::Input_ID /*id*/, bool /*repeat*/, bool /*by_pointer*/) {
    return menu2::None;
  }
  virtual void hook() {}
  // A row with a value was decided.
  virtual void input(menu2::CMenu2Item* item, const any::CAny& data, const inputter::state_t& state,
                     bool by_pointer) = 0;
  // Plays the cancel sound, takes the input and removes the menu.
  virtual void cancel(const inputter::state_t& state, bool by_pointer);
  // Appends the panels that describe the row under the cursor (null: no row).
  virtual void describe(menu2::CMenu2Item* /*item*/, panel_list_t& /*panels*/) {}
  virtual void after_build(widget_t& /*widget*/) {}

  void on_switch(std::int32_t player) override;
  // The end hook: the shown panels go to the deferred-release list and the widget is released.
  void on_suicide(bool owner_gone) override;

  // Codes 0 to 6 of an action result (the input is taken first); false for any other code,
  // with the input left as it was.
  bool apply_result(std::int32_t code, const inputter::state_t& state);
  // Where a child menu opens: beside the nearest menu of the path with a widget, overlapping
  // its right edge by 7 units, at y 133; {INT_MIN, INT_MIN} when no menu has a widget.
  menu_point_t child_position();
  // The row under the widget's cursor, null without a widget or row.
  menu2::CMenu2Item* current_row_data();

  // Makes the menu's widget (the previous one is released), restores the remembered position
  // and attaches the menu; null when no widget could be made.
  std::shared_ptr<widget_t> make_widget_menu(std::int32_t input_priority, menu_point_t position, std::int32_t rows,
                                             std::int32_t width, bool two_columns, const fill_t& fill);
  std::shared_ptr<widget_t> make_widget_menu(std::int32_t input_priority, menu_point_t position, const fill_t& fill);
  std::shared_ptr<widget_t> make_widget_menu(const fill_t& fill);

  // Keeps the widget's position to restore when the menu regains control from a child.
  void remember_position();
  // Keeps a position taken earlier (before a child was made) in the same way.
  void keep_position(const menu_position_t& position);
  // Makes this menu the newest of the active-menu stack (nothing when it already is).
  void push_active();
  // The cursor handling: describes the row (a two-column widget first moves to its last column).
  void cursor_moved(menu2::CMenu2& control, const menu2::CMenu2::grid_t& at);
  // The widget became active (raise and, inside a camp frame with a remembered cursor, rebuild)
  // or inactive (its panels are let go).
  void activation_changed(bool active);
  // Hands the shown panels to the camp core's deferred-release list and empties the list.
  void release_panels();

  std::uint8_t listen_for_switches = 1;
  std::shared_ptr<widget_t> widget;
  double saved_scroll = std::numeric_limits<double>::quiet_NaN();
  std::int32_t saved_cursor = INT_MIN;
  std::int32_t saved_low = 0;
  std::int32_t saved_high = 1;
  panel_list_t shown_panels;

 private:
  void restore_position(widget_t& made, const menu_position_t& taken);
  void install_callbacks(widget_t& made);
};

// The position of a menu's widget as it would be restored ({NaN, -1, 0, 1} without a widget).
menu_position_t menu_position_get(const menu_node_t& menu, widget::menu::menu_t* widget);
// The screen position beside the parent's current row, halves to even; {INT_MIN, INT_MIN}
// when the parent has no widget.
menu_point_t submenu_position(const menu_node_t& parent, std::int32_t dx, std::int32_t dy);

// Camp menus in the order they became active, the newest last (weak references).
std::vector<std::weak_ptr<menu_node_t>>& active_menu_stack();
// Refreshes the newest live menu of the stack, popping expired ones from its top.
void refresh_active_menu();

}  // namespace tovrane::camp
