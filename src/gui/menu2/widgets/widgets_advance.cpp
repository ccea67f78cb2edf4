// The registry's Advance: pending pointer warps, input events from the input device, their
// delivery to the top group, the pointer's shape, the hover balloon's timing and the advancing
// objects.
#include <cmath>
#include <limits>

#include "app/cursor_glide.h"
#include "app/settings/settings_values.h"
#include "app/shell_calls.h"
#include "device/d3d/shell_globals.h"
#include "gui/menu2/base/global_lock.h"
#include "gui/menu2/widgets/input_keys.h"
#include "gui/menu2/widgets/long_cancel.h"
#include "gui/menu2/widgets/widgets.h"
#include "platform/windows/cursor.h"
#include "platform/windows/window.h"
#include "tlib/sys/clock.h"

namespace menu2 {
namespace {

constexpr int kShapeNormal = 1;
constexpr int kShapeChoosable = 2;
constexpr double kLongPressSeconds = 0.5;

bool GlideHasTarget() { return tovrane::CursorGlide().target_x >= 0; }

// Ids count from 1, so the id must lie between 1 and kInputIdCount; 0 would index before the
// array.
std::int32_t& KeyState(std::int32_t* const states, const int id) { return states[id - 1]; }

}  // namespace

// Warps are served before the pointer is read, so a pointer moved at once is seen in its new place
// in the same frame. The modifier word is read once and shared by the events queued from it. The
// balloon and the advancing objects run even with no widgets or no input device.
void CWidgets::Advance(const double seconds) {
  const tovrane::SettingsRecord& settings = tovrane::Settings();
  if (settings.CursorAutoMove && GlideHasTarget()) auto_move_countdown = 2;
  if (entries.empty()) {
    ResetInput();
  } else if (const tovrane::DIApplication* const in = tovrane::DIApplication::Instance()) {
    const global_lock_scope_t lock;
    input_active = 1;
    ServeWarpRequests();
    const std::uint32_t word = ModifierWord(*in);
    QueuePointerEvent(word);
    QueueKeyEvents(word);
    QueueWheelEvents(word);
    NoteInputHand();
    DispatchQueue();
  }
  TimeBalloon(seconds);
  if (!CAdvancables::instance().empty()) CAdvancables::instance().AdvanceAll(seconds);
  // The countdown is held at 2 while a glide has a target, then runs out over the following frames
  // (2, 1, 0).
  if (auto_move_countdown > 0 && (!settings.CursorAutoMove || !GlideHasTarget())) --auto_move_countdown;
}

// Runs once when the registry becomes empty; input_active blocks repeats until a frame with
// widgets sets it again.
void CWidgets::ResetInput() {
  if (!input_active) return;
  const global_lock_scope_t lock;
  input_active = 0;
  const tovrane::DIApplication* const in = tovrane::DIApplication::Instance();
  wheel_accumulator = in ? in->wheel_offset : 0;
  // Unset differs from up: a key still held when the next menu opens stays silent until it has
  // been released once.
  for (std::int32_t& state : key_states) state = kKeyUnset;
  event_queue.clear();
  // The next menu gets a pointer event even if the mouse has not moved, so it can find what lies
  // under it.
  force_pointer_event = 1;
  if (hovered) {
    hovered = 0;
    if (tovrane::GetCursorShape() == kShapeChoosable) ReleaseCursor();
  }
}

void CWidgets::ServeWarpRequests() {
  if (warp_phase <= 0) return;
  if (entries.empty()) {
    warp_phase = 0;
    return;
  }
  const std::uint32_t top_group = GetTop()->group;
  bool looking = true, drawn = false, served = false;
  Walk(false, [&](CWidget* const w) {
    // NextFrameStamp runs after Draw, so a match with the previous stamp means the widget was
    // painted in the latest Draw.
    if (!looking || w->last_drawn != previous_frame_stamp) return true;
    drawn = true;
    if (w->warp_request != kWarpNone && w->IsEnabled() && w->group == top_group) {
      served = true;
      // A widget that declines lets the next one try, but the first success ends the asking.
      if (w->WarpPointer(w->warp_request == kWarpForced, w->warp_always != 0)) looking = false;
    }
    return true;
  });
  // Any widget asked ends the phase. Frames that drew widgets but found no request to serve use it
  // up (2, 1, 0), while frames in which nothing was drawn cost nothing.
  if (served) warp_phase = 0;
  else if (drawn) --warp_phase;
  // Leftover requests are dropped here, or they would fire when some later request restarts the
  // phase.
  if (warp_phase <= 0)
    for (const entry_t& e : entries)
      if (e.item) e.item->warp_request = kWarpNone;
}

void CWidgets::QueuePointerEvent(const std::uint32_t word) {
  // While the window is not active the position is kNoPointer, so leaving it queues one move that
  // clears the hover.
  POINT at{kNoPointer, kNoPointer};
  const HWND window = tovrane::ShellGlobals().MainWindow;
  if (window && GetActiveWindow() == window) {
    GetCursorPos(&at);
    ScreenToClient(window, &at);
  }
  pointer_x_ = at.x;
  pointer_y_ = at.y;
  if (at.x != last_pointer[0] || at.y != last_pointer[1]) {
    last_pointer[0] = at.x;
    last_pointer[1] = at.y;
    event_queue.push_back({PointerMove, word, at.x, at.y});
    // Hover is cleared only when a move is queued, since its delivery sets the flag again; a
    // pointer at rest keeps its last answer.
    hovered = 0;
  } else if (force_pointer_event) {
    event_queue.push_back({PointerMove, word | kEventUnmoved, at.x, at.y});
    hovered = 0;
  }
  force_pointer_event = 0;
}

void CWidgets::QueueKeyEvents(const std::uint32_t word) {
  const tovrane::DIApplication& in = *tovrane::DIApplication::Instance();
  const down_flags_t down = DownFlags(in);
  bool long_press = false;
  if (const std::shared_ptr<CWidget::CLongCancel> cancel = CWidget::CLongCancel::Live())
    long_press = ProcessLongCancel(*cancel, down.data(), word);
  // Releases are queued ahead of this frame's ordinary presses, so swapping one key for another
  // ends the first before the second begins. A key that was unset becomes up without an event.
  for (int id = 1; id <= WheelDown; ++id) {
    std::int32_t& state = KeyState(key_states, id);
    if (down[static_cast<std::size_t>(id - 1)] || state == kKeyUp) continue;
    if (state == kKeyHeld) {
      // With long press in use, the press of Cancel was held back, so its release is delivered as
      // the press.
      const std::uint32_t press = id == Cancel && long_press ? kEventPress : 0;
      event_queue.push_back({id, word | press, pointer_x_, pointer_y_});
    }
    state = kKeyUp;
  }
  const double now = GetHighResolutionTime();
  for (int id = 1; id <= WheelDown; ++id) {
    if (!down[static_cast<std::size_t>(id - 1)]) continue;
    std::int32_t& state = KeyState(key_states, id);
    double& next = next_repeat[id - 1];
    if (id == Cancel && long_press) {
      // The key is only marked held here; the event waits for the release, or for
      // ProcessLongCancel when the deadline passes.
      if (state == kKeyUp) state = kKeyHeld;
    } else if (state == kKeyUp) {
      state = kKeyHeld;
      // The first repeat is due repeat_delay after the press. After that, with an interval of
      // 0.05, a repeat due at 10.00 but reached at 10.04 puts the next at 10.07, and a key repeats
      // at most once a frame.
      next = now + in.repeat_delay;
      event_queue.push_back({id, word | kEventPress, pointer_x_, pointer_y_});
    } else if (state == kKeyHeld && now >= next) {
      // A late frame schedules the next repeat half-way between its due time and now.
      next = next + in.repeat_interval + (now - next) * 0.5;
      event_queue.push_back({id, word | kEventRepeat, pointer_x_, pointer_y_});
    }
  }
}

// The result tells QueueKeyEvents to hold back Cancel's ordinary press. It is worked out before
// the state changes below, so the frame of the release still reports true and the short press is
// delivered. After Disarm it is false, and the release is an ordinary one.
bool CWidgets::ProcessLongCancel(CWidget::CLongCancel& cancel, const bool* const down, const std::uint32_t word) {
  CWidget* const top = GetTop();
  bool long_press = false;
  if (top && top->UsesLongCancel())
    long_press = !(cancel.state > 0 && (std::isinf(cancel.deadline) || std::isnan(cancel.deadline)));
  const bool cancel_down = down[Cancel - 1], pointer_right_down = down[PointerRight - 1];
  if (!top || (!cancel_down && !pointer_right_down)) {
    if (cancel.state > 0) cancel.deadline = std::numeric_limits<double>::infinity();
    cancel.state = -1;
    return long_press;
  }
  const double now = GetHighResolutionTime();
  // Timing starts only from idle. A press at 20.0 sets the deadline to 20.5; a frame at 20.3 does
  // nothing, and every frame from 20.5 on fires while the button stays down, as the deadline is
  // not moved.
  if (cancel.state < 0) cancel.deadline = now + kLongPressSeconds;
  cancel.state = 1;
  if (now < cancel.deadline) return long_press;
  if (cancel_down) {
    event_queue.push_back({Cancel, word | kEventPress, pointer_x_, pointer_y_});
  } else {
    event_queue.push_back({PointerRight, word | kEventPress, pointer_x_, pointer_y_});
    event_queue.push_back({PointerRight, word, pointer_x_, pointer_y_});
  }
  // Unset silences both buttons in the loops that follow: holding adds no press or repeat, and
  // letting go queues no release.
  KeyState(key_states, Cancel) = kKeyUnset;
  KeyState(key_states, PointerRight) = kKeyUnset;
  return long_press;
}

void CWidgets::QueueWheelEvents(const std::uint32_t word) {
  const tovrane::DIApplication& in = *tovrane::DIApplication::Instance();
  if (!tovrane::Settings().WheelEnable || in.wheel_threshold <= 0) return;
  const std::int32_t threshold = in.wheel_threshold, reset = in.wheel_offset;
  auto step = [&](const int id) {
    // If a key has this id held already, its press was delivered, so the wheel step counts as a
    // repeat of it.
    if (KeyState(key_states, id) == kKeyHeld) {
      event_queue.push_back({id, word | kEventRepeat, pointer_x_, pointer_y_});
    } else {
      event_queue.push_back({id, word | kEventPress, pointer_x_, pointer_y_});
      event_queue.push_back({id, word, pointer_x_, pointer_y_});
    }
  };
  wheel_accumulator += in.mouse_state.wheel;
  // The total must pass the threshold, not just reach it. With a threshold of 100 and an offset of
  // 0, two frames of 60 give 60 and then 120, which makes one step and returns to 0; the excess 20
  // is dropped.
  if (wheel_accumulator < -threshold) {
    wheel_accumulator = reset;
    step(WheelDown);
  }
  if (wheel_accumulator > threshold) {
    wheel_accumulator = -reset;
    step(WheelUp);
  }
}

// Who moves the cursors now: the frame's first presses. A pointer button or the wheel puts the
// pointer in the user's hand: a glide under way ends before the press is hit-tested (so it decides
// what lies under the pointer) and no glide starts until a key or a pad button is pressed.
void CWidgets::NoteInputHand() {
  bool glide_ended = false;
  std::uint32_t word = 0;
  for (const input_event_t& event : event_queue) {
    // The repeat mask covers the press bit too, so only first presses pass; repeats and releases
    // are skipped.
    if ((event.flags & kEventRepeat) != kEventPress) continue;
    if (event.id >= PointerLeft && event.id <= WheelDown) {
      pointer_in_hand = 1;
      if (!glide_ended && GlideHasTarget()) {
        tovrane::EndCursorGlide();
        glide_ended = true;
        // The modifier bits are kept and the press bit is removed, as the word goes into a move
        // event.
        word = event.flags & ~kEventRepeat;
      }
    } else if (event.id >= Up && event.id <= Cancel) {
      pointer_in_hand = 0;
    }
  }
  // The glide kept the menus from following the pointer: they follow it now, before the press.
  if (glide_ended) event_queue.push_front({PointerMove, word, pointer_x_, pointer_y_});
}

void CWidgets::DispatchQueue() {
  std::shared_ptr<CHasChangeMouseCursor> owner;
  if (!event_queue.empty()) {
    // The top group is read once: if a handler opens a higher group, the rest of this frame's
    // events do not spill into the new menu.
    const std::uint32_t top_group = GetTop()->group;
    while (!event_queue.empty()) {
      const input_event_t event = event_queue.front();
      // The event is copied and removed before delivery, so a handler that changes the queue
      // cannot disturb it.
      event_queue.pop_front();
      DispatchEvent(event, top_group, owner);
    }
  }
  if (hovered) SetCursorOwner(owner);
  else ReleaseCursor();
}

void CWidgets::DispatchEvent(const input_event_t& event, const std::uint32_t top_group,
                             std::shared_ptr<CHasChangeMouseCursor>& owner) {
  std::uint32_t state = 0;
  Walk(false, [&](CWidget* const w) {
    // This reference keeps a shared widget alive if its own Input drops the last other one. A
    // widget without a shared owner gives an empty pointer and cannot become the cursor owner.
    const std::shared_ptr<CWidget> hold = w->weak_from_this().lock();
    // Disabled widgets, other groups and widgets not painted in the latest Draw are passed over,
    // so input reaches only what the user could see.
    if (w->IsEnabled() && w->group == top_group && w->last_drawn == previous_frame_stamp)
      state = w->Input(event, state) | kStateDeliveredAbove;
    if (state & kStatePointerOver) {
      hovered = 1;
      if (!owner && hold) {
        std::shared_ptr<CHasChangeMouseCursor> candidate = std::dynamic_pointer_cast<CHasChangeMouseCursor>(hold);
        if (candidate && candidate->cursor_hook) owner = std::move(candidate);
      }
    }
    return (state & kStateTaken) == 0;
  });
}

void CWidgets::SetCursorOwner(const std::shared_ptr<CHasChangeMouseCursor>& owner) {
  const std::shared_ptr<CHasChangeMouseCursor> recorded = cursor_owner.lock();
  // No owner came up this frame, for instance because the pointer did not move, so the recorded
  // one is asked again before the choosable shape is used.
  if (!owner) {
    if (recorded && recorded->cursor_hook && recorded->cursor_hook(true)) return;
    tovrane::SetCursorShape(kShapeChoosable);
    return;
  }
  // The former owner is told first and its answer is ignored, because the new owner or the
  // fallback sets the shape next.
  if (recorded && recorded != owner && recorded->cursor_hook) recorded->cursor_hook(false);
  cursor_owner.reset();
  if (owner->cursor_hook) {
    cursor_owner = owner;
    if (owner->cursor_hook(true)) return;
  }
  tovrane::SetCursorShape(kShapeChoosable);
}

void CWidgets::ReleaseCursor() {
  const std::shared_ptr<CHasChangeMouseCursor> former = cursor_owner.lock();
  // This runs in every dispatched frame without hover; forgetting the owner first means its hook
  // hears false only once.
  cursor_owner.reset();
  if (former && former->cursor_hook && former->cursor_hook(false)) return;
  tovrane::SetCursorShape(kShapeNormal);
}

}  // namespace menu2
