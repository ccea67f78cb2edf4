// The camp's adapters: each locks what it serves for the call and does nothing once it is gone.
#include "camp/menu/adapters.h"

#include "camp/menu/menu_node.h"
#include "camp/system/holder3d.h"

namespace tovrane::camp {

// Passes toolkit events on to the camp menu that an adapter was made for. The raw `node` pointer
// is used only after `self` has been locked, because the lock both proves that the menu is alive
// and keeps it so while the handler runs, even if that handler closes the menu. Cancel, decide and
// shown answer true whether or not the menu still exists. The layer adapter takes no lock, so its
// holder must be alive whenever it is called.
void menu_cursor_adapter_t::operator()(menu2::CMenu2& control, const menu2::CMenu2::grid_t& at) const {
  const std::shared_ptr<node_t> hold = self.lock();
  if (!hold) return;
  node->cursor_moved(control, at);
}

bool menu_cancel_adapter_t::operator()(const inputter::state_t& state, menu2::CMenu2Item*, const any::CAny*,
                                       const bool by_pointer) const {
  const std::shared_ptr<node_t> hold = self.lock();
  if (hold) node->cancel(state, by_pointer);
  return true;
}

bool menu_decide_adapter_t::operator()(const inputter::state_t& state, menu2::CMenu2Item* item,
                                       const any::CAny* data, const bool by_pointer) const {
  const std::shared_ptr<node_t> hold = self.lock();
  if (!hold) return true;
  // Null data and an empty value are treated alike: neither reaches input().
  if (data && !data->empty()) {
    node->input(item, *data, state, by_pointer);
  } else if (node->widget && node->widget->control().decide_empty_cancels) {
    node->cancel(state, by_pointer);
  }
  return true;
}

menu2::Input_ID menu_input_adapter_t::operator()(menu2::CMenu2& control, const menu2::Input_ID id,
                                                 const bool repeat, const bool by_pointer,
                                                 const bool dragging) const {
  if (dragging) return menu2::None;
  menu2::Input_ID answer = menu2::None;
  {
    // The inner block ends the lock before the fallback runs, so the widget's own mapping is
    // called without this adapter holding the menu.
    const std::shared_ptr<node_t> hold = self.lock();
    if (!hold) return menu2::None;
    answer = node->filter_input(id, repeat, by_pointer);
  }
  if (answer != menu2::None) return answer;
  return fallback ? fallback(control, id, repeat, by_pointer, false) : menu2::None;
}

bool menu_shown_adapter_t::operator()(const menu2::CMenu2&, const bool active) const {
  const std::shared_ptr<node_t> hold = self.lock();
  if (hold) node->activation_changed(active);
  return true;
}

void holder_layer_adapter_t::operator()(const core::has_3d_t::LAYER layer) const { holder->draw_layer(layer); }

void reshow_adapter_t::operator()() const {
  if (const std::shared_ptr<node_t> held = node.lock()) held->show();
}

}  // namespace tovrane::camp
