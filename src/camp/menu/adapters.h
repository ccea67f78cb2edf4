// The small callables the camp hands to the menu toolkit and to the 3D layer host. Each holds
// the object that should react and forwards the event to it; those of a menu also hold a weak
// reference to it, lock it for the call (the lock is dropped before returning) and do nothing,
// answering their neutral result, once the menu is gone. Copies share the weak reference.
// Main thread only.
#pragma once

#include <memory>

#include <functional>

#include "core/node/inputter.h"
#include "core/scene3d/has_3d.h"
#include "data/bridge/io_interface.h"
#include "gui/any/any.h"
#include "gui/menu2/menu/menu2.h"

namespace tovrane::camp {

class node_t;
class menu_node_t;
class itemlike_menu_t;
class camp_holder3d_t;

// What every menu adapter holds: the menu and a weak reference to it.
struct menu_adapter_base_t {
  menu_node_t* node;
  std::weak_ptr<node_t> self;
};

// Cursor moved: the menu's cursor handling.
struct menu_cursor_adapter_t : menu_adapter_base_t {
  void operator()(menu2::CMenu2& control, const menu2::CMenu2::grid_t& at) const;
};

// Cancel: the menu's cancel; always handled.
struct menu_cancel_adapter_t : menu_adapter_base_t {
  bool operator()(const inputter::state_t& state, menu2::CMenu2Item* item, const any::CAny* data,
                  bool by_pointer) const;
};

// Decide: a row with a value goes to the menu's input; a decide without one cancels only when
// the widget's control has its decide-empty-cancels flag. Always handled.
struct menu_decide_adapter_t : menu_adapter_base_t {
  bool operator()(const inputter::state_t& state, menu2::CMenu2Item* item, const any::CAny* data,
                  bool by_pointer) const;
};

// Raw input: the menu's replacement, else the widget's own mapping (`fallback`; empty: the
// toolkit's built-in one, which None asks for). None when the menu is gone or while dragging.
struct menu_input_adapter_t : menu_adapter_base_t {
  std::function<menu2::Input_ID(menu2::CMenu2&, menu2::Input_ID, bool, bool, bool)> fallback;
  menu2::Input_ID operator()(menu2::CMenu2& control, menu2::Input_ID id, bool repeat, bool by_pointer,
                             bool dragging) const;
};

// Shown or hidden: the menu's activation handling.
struct menu_shown_adapter_t : menu_adapter_base_t {
  bool operator()(const menu2::CMenu2& control, bool active) const;
};

// The camp 3D holder's layer callbacks: a layer is drawn by the holder; the call before the
// layers does nothing.
struct holder_layer_adapter_t {
  camp_holder3d_t* holder;
  void operator()(core::has_3d_t::LAYER layer) const;
  void operator()() const {}
};

// Shows the held menu again (nothing once it is gone).
struct reshow_adapter_t {
  std::weak_ptr<node_t> node;
  void operator()() const;
};

// An item list's row decided: the row's own decide.
struct row_adapter_t {
  template <class Row>
  io_t::result_id operator()(itemlike_menu_t& menu, menu2::CMenu2Item& item, const Row& row,
                             const inputter::state_t& state, bool by_pointer) const {
    return row.decide(menu, item, state, by_pointer);
  }
};

}  // namespace tovrane::camp
