// The camp menu base: the widget's making and callbacks, its remembered position, the shown
// panels, the closing rules and the active-menu stack.
#include "camp/menu/menu_node.h"

#include <algorithm>
#include <cmath>

#include "camp/menu/adapters.h"
#include "camp/commands/command_menu.h"
#include "camp/lists/itemlike_menu.h"
#include "camp/system/system.h"
#include "core/sound/sound_effect.h"
#include "tlib/rounding.h"

namespace tovrane::camp {
namespace {

// Builds a camp menu's widget, keeps its place across rebuilds and closes menus along the path. A
// rebuild goes from show() through the derived build() to make_widget_menu, which takes the saved
// position, creates a fresh widget, installs the adapters, lets the caller add rows and only then
// restores scroll and cursor. Cursor events come back through cursor_moved, which swaps the
// description panels; activation raises the menu on the shared stack and may rebuild it. Panels
// that are let go move to the system's graveyard list.
constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
constexpr std::int32_t kChildTop = 133;
constexpr double kChildOverlap = -7.0;

// The row a cursor setting stands for: unset is the control's cursor row, a negative setting
// counts back from the item count as the widget does.
std::int32_t cursor_row_of(widget::menu::menu_t& widget) {
  const std::int32_t setting = widget.pending_row;
  if (setting == widget::menu::menu_t::kNoRow) return widget.control().GetCursor().y;
  return setting >= 0 ? setting : widget.item_count() - setting;
}

// A screen coordinate to the nearest integer, halves to even; one that is no finite number (a
// widget not measured yet) or does not fit stays unset, so the toolkit places the menu itself.
std::int32_t point_coordinate(const double value) {
  // INT_MIN itself is shut out because it marks a coordinate that was not given. Halves go to the
  // even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
  if (!std::isfinite(value) || value < INT_MIN + 1.0 || value > INT_MAX) return INT_MIN;
  return static_cast<std::int32_t>(round_even_double(value));
}

bool is_command_menu(const node_t* node) { return dynamic_cast<const command_menu_t*>(node) != nullptr; }

}  // namespace

std::vector<std::weak_ptr<menu_node_t>>& active_menu_stack() {
  static std::vector<std::weak_ptr<menu_node_t>> stack;
  return stack;
}

void refresh_active_menu() {
  auto& stack = active_menu_stack();
  while (!stack.empty()) {
    // Only the newest live menu is refreshed; expired entries above it are dropped on the way, and
    // an empty stack does nothing.
    if (const std::shared_ptr<menu_node_t> menu = stack.back().lock()) {
      menu->refresh_selection();
      return;
    }
    stack.pop_back();
  }
}

menu_node_t::menu_node_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path)
    : node_t(self, system, parent_path) {}

menu_node_t::~menu_node_t() {
  // Repeats the work of on_suicide for a menu destroyed without it; after on_suicide both steps
  // find nothing left to release.
  release_panels();
  widget.reset();
}

void menu_node_t::attach(const bool first) {
  // Each build makes a new widget, so the widget is registered on every call; only the base's part
  // is limited to the first.
  if (widget) {
    system->draw_list().add(widget);
    system->input_list().add(widget);
  }
  node_t::attach(first);
}

void menu_node_t::show() {
  if (widget) {
    // The position must be read before build() replaces the widget. Without a widget nothing is
    // read, so a position stored earlier by keep_position survives.
    remember_position();
    if (saved_cursor == INT_MIN) widget.reset();
  }
  build();
}

void menu_node_t::refresh_selection() {
  if (!widget) return;
  menu2::CMenu2& control = widget->control();
  if (!control.on_cursor) return;
  const menu2::CMenu2::grid_t at = control.GetCursor();
  control.on_cursor(control, at);
}

void menu_node_t::on_switch(std::int32_t /*player*/) { refresh_selection(); }

void menu_node_t::cancel(const inputter::state_t& state, bool /*by_pointer*/) {
  PlaySoundEffect(u"se002");
  widget::menu::consume(state);
  suicide();
}

void menu_node_t::on_suicide(bool /*owner_gone*/) {
  release_panels();
  widget.reset();
}

void menu_node_t::release_panels() {
  std::vector<std::shared_ptr<void>>& graveyard = system->graveyard();
  for (std::shared_ptr<void>& panel : shown_panels) {
    // Moving the pointer out leaves a null behind, so the clear() below destroys no panel.
    if (panel) graveyard.push_back(std::move(panel));
  }
  shown_panels.clear();
}

// ---- Closing rules ----------------------------------------------------------------------------------

bool menu_node_t::apply_result(const std::int32_t code, const inputter::state_t& state) {
  // An unknown code returns before consume(), so the caller can still act on the input.
  if (code < 0 || code > 6) return false;
  widget::menu::consume(state);
  const std::shared_ptr<node_t> hold = weak_this_.lock();  // this menu may end on the way
  // Code 0 only takes the input and 1 shows the menu again. For a path of command menu, A, B and
  // this menu: 2 closes this one, 3 also closes B, 4 closes this and B but keeps A, 5 closes down
  // to the command menu, and 6 closes the command menu too.
  switch (code) {
    case 0: break;
    case 1: show(); break;
    case 2: suicide(); break;
    case 3: {
      suicide();
      // The parent: the last live entry of the path before this menu.
      for (auto entry = path.rbegin(); entry != path.rend(); ++entry) {
        const std::shared_ptr<node_t> node = entry->lock();
        // This menu is the last entry of its own path, so it has to be passed over to reach the
        // parent.
        if (!node || node.get() == this) continue;
        node->suicide();
        break;
      }
      break;
    }
    case 4:
    case 5: {
      suicide();
      // Handled entries are popped, so path.back() is the deepest one still to do; expired ones
      // are popped without further action. A path without a command menu is closed down to its
      // root.
      while (!path.empty()) {
        const std::shared_ptr<node_t> node = path.back().lock();
        if (node && node.get() != this) {
          if (is_command_menu(node.get())) break;
          // The size test guards the look at the entry before this one. When that entry is the
          // command menu, code 4 leaves the current node open.
          if (code == 4 && path.size() >= 2 && is_command_menu(path[path.size() - 2].lock().get())) break;
          node->suicide();
        }
        path.pop_back();
      }
      break;
    }
    case 6: close_chain(); break;
  }
  return true;
}

// ---- Positions ----------------------------------------------------------------------------------

menu_point_t menu_node_t::child_position() {
  for (auto entry = path.rbegin(); entry != path.rend(); ++entry) {
    const std::shared_ptr<node_t> node = entry->lock();
    auto* const menu = dynamic_cast<menu_node_t*>(node.get());
    // A menu still in its constructor has no widget yet, so the search passes over it and goes on
    // to its opener.
    if (!menu || !menu->widget) continue;
    const widget_t& parent = *menu->widget;
    // With the parent's left edge at 100 and a laid-out width of 200, the default width() gives
    // 100 + 200 - 7 = 293. The call is virtual on the parent menu, so a derived parent can place
    // its children differently.
    const double x = menu->width(parent.position().x, parent.laid_out_width(), kChildOverlap);
    const std::int32_t left = point_coordinate(x);
    // An unusable x leaves y unset as well, so the child is not pinned on one axis only.
    return {left, left == INT_MIN ? INT_MIN : kChildTop};
  }
  return {};
}

menu2::CMenu2Item* menu_node_t::current_row_data() {
  if (!widget) return nullptr;
  return widget->control().GetItemAt(0, cursor_row_of(*widget));
}

menu_position_t menu_position_get(const menu_node_t& menu, widget::menu::menu_t* const widget) {
  // The NaN scroll makes restore_position return at once, so the cursor of -1 is not applied to a
  // later widget.
  if (!widget) return {std::numeric_limits<double>::quiet_NaN(), -1, 0, 1};
  menu_position_t position;
  // Without a pending scroll the control is laid out first, so that the scroll read next matches
  // its current rows.
  if (std::isnan(widget->pending_scroll)) widget->control().MeasureAndLayout();
  position.scroll = widget->get_scroll_y();
  position.cursor = cursor_row_of(*widget);
  // Menus that are not item lists, and lists without a plug-in, keep the default bounds 0 and 1.
  if (const auto* const list = dynamic_cast<const itemlike_menu_t*>(&menu); list && list->plugin) {
    position.low = list->plugin->quantity_min();
    position.high = list->plugin->quantity_max();
  }
  return position;
}

menu_point_t submenu_position(const menu_node_t& parent, const std::int32_t dx, const std::int32_t dy) {
  if (!parent.widget) return {};
  widget::menu::menu_t& widget = *parent.widget;
  const double left = widget.position().x, top = widget.position().y;
  const double x = left + widget.laid_out_width() - 7.0 + dx;
  // dx counts screen units but dy counts rows. With top 40, row height 20, cursor row 3 and dy -1,
  // y is 40 + 2 * 20 = 80.
  const double y = top + static_cast<double>(widget.control().GetCursor().y + dy) * widget.row_height();
  return {point_coordinate(x), point_coordinate(y)};
}

// ---- The widget ---------------------------------------------------------------------------------

std::shared_ptr<menu_node_t::widget_t> menu_node_t::make_widget_menu(const fill_t& fill) {
  return make_widget_menu(kDefaultInputPriority, menu_point_t{}, -1, -1, false, fill);
}

std::shared_ptr<menu_node_t::widget_t> menu_node_t::make_widget_menu(const std::int32_t input_priority,
                                                                      const menu_point_t position,
                                                                      const fill_t& fill) {
  return make_widget_menu(input_priority, position, -1, -1, false, fill);
}

std::shared_ptr<menu_node_t::widget_t> menu_node_t::make_widget_menu(const std::int32_t input_priority,
                                                                      const menu_point_t position,
                                                                      const std::int32_t rows, const std::int32_t width,
                                                                      const bool two_columns, const fill_t& fill) {
  if (listen_for_switches) {
    // Cleared before registering, so that later rebuilds do not add the menu to the listeners
    // again.
    listen_for_switches = 0;
    if (const std::shared_ptr<node_t> self = weak_this_.lock()) {
      system->switch_player_listeners.push_back(std::shared_ptr<on_switch_player_t>(self, this));
    }
  }
  // The saved position is taken and reset before the widget is made. An activation during the
  // build then finds no remembered cursor, so activation_changed does not start a second build
  // inside this one.
  menu_position_t taken{saved_scroll, saved_cursor, saved_low, saved_high};
  saved_scroll = std::numeric_limits<double>::quiet_NaN();
  saved_cursor = INT_MIN;
  saved_low = 0;
  saved_high = 1;

  const bool x_set = position.x != INT_MIN, y_set = position.y != INT_MIN;
  const float at[2] = {x_set ? static_cast<float>(position.x) : kNaNf, y_set ? static_cast<float>(position.y) : kNaNf};
  // A coordinate given places the menu's edge there; one left open centres the menu on that axis.
  const std::int32_t align[2] = {x_set ? -1 : 0, y_set ? -1 : 0};
  const float made_width = width >= 0 ? static_cast<float>(width) : kNaNf;
  widget = std::make_shared<widget_t>(input_priority, input_priority, two_columns, at, made_width, rows, align);
  const std::shared_ptr<widget_t> made = widget;  // the callbacks below may release the member
  made->set_priority(made->depth(), kMenuDrawPriority);
  made->set_icon_sheet(to_basic_string_t(u"battle\\bt_icons16"));
  made->outline_color = 0xff000000;
  push_active();
  install_callbacks(*made);
  // The rows go in before the position is restored, since the restored row refers to them and the
  // fill function may still change `taken`.
  if (fill) fill(*made, taken);
  restore_position(*made, taken);
  // Only the first build passes true, which hands the node to the holder list; later builds just
  // register the new widget.
  attach(attached == 0);
  attached = 1;
  after_build(*made);
  menu2::CMenu2& control = made->control();
  // The starting cursor is reported by hand, so the first row gets its panels without waiting for
  // a cursor move.
  if (control.on_cursor) {
    const menu2::CMenu2::grid_t cursor = control.GetCursor();
    control.on_cursor(control, cursor);
  }
  return made;
}

void menu_node_t::install_callbacks(widget_t& made) {
  const menu_adapter_base_t base{this, weak_this_};
  menu2::CMenu2& control = made.control();
  // The camp's menus stack up, each new one in front: only the front one follows the pointer
  // and takes its clicks.
  control.pointer_only_on_top = 1;
  control.on_cursor = menu_cursor_adapter_t{base};
  control.on_active = menu_shown_adapter_t{base};
  // The right side is evaluated first, so the control's own mapping is moved into the adapter as
  // its fallback before the adapter takes its place.
  control.input_map = menu_input_adapter_t{base, std::move(control.input_map)};
  made.on_decide = menu_decide_adapter_t{base};
  made.on_cancel = menu_cancel_adapter_t{base};
}

void menu_node_t::restore_position(widget_t& made, const menu_position_t& taken) {
  // NaN means that nothing was remembered. A negative scroll is refused too, and the widget then
  // keeps its own starting place.
  if (std::isnan(taken.scroll) || taken.scroll < 0.0) return;
  auto* const list = dynamic_cast<itemlike_menu_t*>(this);
  if (!list) {
    made.pending_scroll = static_cast<float>(taken.scroll);
    made.pending_row = taken.cursor;
    return;
  }
  itemlike_plugin_t* const plugin = list->plugin.get();
  if (plugin && plugin->has_quantity()) {
    const std::int32_t low = plugin->quantity_min(), high = plugin->quantity_max();
    // True when both bounds have dropped by one since the position was saved and now lie one
    // apart, such as 3 and 4 saved against 2 and 3 now. The row is then asked for as on a first
    // build; a negative answer falls through to the usual restore.
    if (high + 1 == taken.high && low + 1 == taken.low && low + 1 == high) {
      const std::int32_t row = plugin->cursor_row_for(*list, true, -1);
      if (row >= 0) {
        made.pending_scroll = 0.0f;
        made.pending_row = row;
        return;
      }
    }
  }
  made.pending_scroll = static_cast<float>(taken.scroll);
  // The lower limit of 0 matters because a negative pending row is not read as a plain row number.
  made.pending_row = std::max(0, plugin ? plugin->cursor_row_for(*list, false, taken.cursor) : taken.cursor);
}

void menu_node_t::remember_position() { keep_position(menu_position_get(*this, widget.get())); }

void menu_node_t::keep_position(const menu_position_t& position) {
  saved_scroll = position.scroll;
  saved_cursor = position.cursor;
  saved_low = position.low;
  saved_high = position.high;
}

void menu_node_t::push_active() {
  const std::shared_ptr<node_t> self = weak_this_.lock();
  if (!self) return;
  auto& stack = active_menu_stack();
  if (!stack.empty() && stack.back().lock().get() == this) return;
  // Removes this menu's older entry together with the expired ones, so a menu is listed at most
  // once and ends up on top.
  std::erase_if(stack, [this](const std::weak_ptr<menu_node_t>& entry) {
    const std::shared_ptr<menu_node_t> menu = entry.lock();
    return !menu || menu.get() == this;
  });
  stack.push_back(std::shared_ptr<menu_node_t>(self, this));
}

// ---- Callbacks ----------------------------------------------------------------------------------

void menu_node_t::cursor_moved(menu2::CMenu2& control, const menu2::CMenu2::grid_t& at) {
  const int last = control.GroupCount() - 1;
  if (control.GroupCount() < 2 || at.x == last) {
    // The old panels go first, or those of the previous row would stay in the list beside the new
    // ones.
    release_panels();
    describe(control.GetItemAt(0, at.y), shown_panels);
    return;
  }
  control.SetCursorPos({last, at.y}, true);
}

void menu_node_t::activation_changed(const bool active) {
  if (!active) {
    release_panels();
    return;
  }
  push_active();
  // Regaining control rebuilds only if a cursor was saved by show() or keep_position. The build
  // uses that position up, so the next activation alone does not build again.
  if (system->started() && saved_cursor != INT_MIN) build();
}

}  // namespace tovrane::camp
