// The widget menu's input: the queueing of the control's inputs, the input pass and the reports.
#include "device/input/input_state.h"
#include "gui/widget/menu/aux_button.h"
#include "gui/widget/menu/widget_menu.h"

namespace tovrane::widget::menu {
namespace {

// Also the answer for an input that was queued, so a caller of queue_input cannot tell a dropped
// input from a stored one.
constexpr auto kDropped = static_cast<menu2::Input_ID>(-1);

// DirectInput sets the high bit of a button's byte while it is down, hence the 0x80 mask.
bool pad_button_held(const DIApplication& input, const int button) {
  return (input.pad.joy.rgbButtons[button] & 0x80) != 0;
}

// In pad mode, whether a pad button that makes the input is held.
bool made_by_held_pad_button(const menu2::Input_ID id) {
  const DIApplication* const input = DIApplication::Instance();
  if (!input || input->GetPadMode() == 0) return false;
  switch (id) {
    case menu2::PageUp: return pad_button_held(*input, 4);
    case menu2::PageDown: return pad_button_held(*input, 5);
    case menu2::Decide: return pad_button_held(*input, 0) || pad_button_held(*input, 3);
    case menu2::Cancel: return pad_button_held(*input, 1) || pad_button_held(*input, 2);
    default: return false;
  }
}

}  // namespace

// The scene core owns the pass's state; a node that takes the input clears its accepts-input flag.
void consume(const inputter::state_t& state) { const_cast<inputter::state_t&>(state).accepts_input = false; }

// An input that did not come from the pointer is dropped while a pad button that makes the same
// input is held. That test comes before the dragging test, so it wins when both apply. Nothing
// runs here: stored entries wait for the next input pass.
menu2::Input_ID menu_t::queue_input(const menu2::Input_ID id, const bool repeat, const bool by_pointer,
                                    const bool dragging) {
  if (!by_pointer && made_by_held_pad_button(id)) return kDropped;
  if (dragging) return menu2::None;
  pending_inputs_.push_back({id, repeat, by_pointer});
  return kDropped;
}

bool menu_t::dispatch_reports(const inputter::state_t& state) {
  if (!on_decide && !on_cancel) {
    reports_.clear();
    return false;
  }
  bool taken = false;
  while (!reports_.empty()) {
    const report_t report = reports_.front();
    // The report is copied and popped before its callback runs, so the callback may add reports;
    // the loop delivers those in the same call.
    reports_.pop_front();
    menu2::CMenu2Item* const item = report.row >= 0 ? control_->GetItemAt(0, report.row) : nullptr;
    const any::CAny* const payload = get_payload(item);
    const report_callback_t callback = report.decided ? on_decide : on_cancel;
    if (callback) callback(state, item, payload, report.by_pointer);
    // Counts as taken even when the callback for this kind of report is not set, as long as the
    // other one is.
    taken = true;
  }
  return taken;
}

void menu_t::input(const inputter::state_t& state) {
  if (!state.accepts_input) {
    pending_inputs_.clear();
    reports_.clear();
    return;
  }
  if (!pending_inputs_.empty()) {
    reset_buttons();
    // Reports left from before this pass go out ahead of the ones the queued inputs below will
    // cause.
    bool taken = dispatch_reports(state);
    while (!pending_inputs_.empty()) {
      const pending_input_t entry = pending_inputs_.front();
      pending_inputs_.pop_front();
      menu2::Input_ID id = entry.id;
      bool repeat = entry.repeat, by_pointer = entry.by_pointer;
      if (input_filter && input_filter(state, *control_, id, repeat, by_pointer)) taken = true;
      // A filter that leaves None in id does not cancel the input: the queued id is put back and
      // executed. Its true result does not skip ExecuteInput either; it only marks the pass as
      // taken.
      if (id == menu2::None) id = entry.id;
      if (control_->ExecuteInput(id, repeat, by_pointer)) taken = true;
      if (dispatch_reports(state)) taken = true;
    }
    if (taken) consume(state);
    return;
  }
  if (!scripted_inputs_.empty()) {
    reset_buttons();
    scripted_input_t& front = scripted_inputs_.front();
    // A scripted entry with a row takes several passes. The first hands the row to pending_row, a
    // later one queues the id once prepare has moved the cursor and reset pending_row, and the
    // pass after that executes it.
    if (front.row != kNoRow) {
      pending_row = front.row;
      front.row = kNoRow;
    } else if (pending_row == kNoRow) {
      pending_inputs_.push_back({front.id, false, false});
      scripted_inputs_.pop_front();
    }
    return;
  }
  const auto close = [this](const inputter::state_t& s, menu2::CMenu2Item* item, const any::CAny* payload,
                            const bool repeated, const bool by_pointer) {
    // A close button whose menu has no cancel callback does nothing; the fire still counts.
    if (!repeated && on_cancel) on_cancel(s, item, payload, by_pointer);
    return true;
  };
  // The buttons are reached only when both queues are empty, because each branch above returns.
  if (close_button) close_button->input(state, close);
  if (left_button) left_button->input(state, left_action);
  if (right_button) right_button->input(state, right_action);
}

}  // namespace tovrane::widget::menu
