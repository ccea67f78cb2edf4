// The widget registry: every live menu widget in one process-wide order (group descending,
// newest first within a group). Once a frame the frame loop calls Advance, which turns the
// keyboard, mouse, pad and wheel into input events for the widgets of the top group, keeps the
// pointer's shape in step with the widget under it, times the hover balloon and advances the
// advancing objects; and Draw, which paints the widgets from the lowest group up, layered with
// the stencil buffer so that no lower group shows through a higher one. Every operation takes
// the global lock. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "device/ui/balloon.h"
#include "gui/menu2/widgets/base_container.h"
#include "gui/menu2/widgets/input_event.h"
#include "gui/menu2/widgets/widget.h"

namespace menu2 {

struct CBalloonDeleter {
  void operator()(CBalloon* balloon) const { delete balloon; }
};
using balloon_ptr = std::unique_ptr<CBalloon, CBalloonDeleter>;

struct balloon_style_t {
  std::int32_t font_role;
  std::int32_t placement;  // 0 automatic, 1 tail at the top, 2 tail at the bottom
  std::uint8_t plain;
};

struct balloon_request_t {
  std::uint32_t id;
  std::function<balloon_ptr(long, long)> factory;
  float position[2];
  double delay;  // seconds left
};

// Key states of an input id.
inline constexpr std::int32_t kKeyUnset = 0;
inline constexpr std::int32_t kKeyUp = 1;
inline constexpr std::int32_t kKeyHeld = 2;

class CWidgets : public CBaseContainer<CWidget*, CWidget::GroupSortFunc> {
 public:
  static CWidgets& instance();

  // The first entry (sorting first), or null.
  CWidget* GetTop();
  // False for a disabled widget that is registered and not first; true otherwise.
  bool MoveToFront(CWidget* w);
  void PromoteFirstEnabled();
  // w's whole group takes a new top group number; w moves to the front when enabled.
  void RaiseGroup(CWidget* w);
  // w alone takes a new top group number.
  void NewTopGroup(CWidget* w);
  void JoinGroup(CWidget* w, const CWidget* other);
  // The next (previous) menu control of w's group by id, wrapping; w itself when there is no
  // other; null for an empty registry. The result moves to the front.
  CWidget* FocusNext(CWidget* w);
  CWidget* FocusPrev(CWidget* w);
  void Refresh();
  void UpdateFocus();

  // A hover balloon shown after "BalloonTime"; its id, or 0 when none is requested.
  std::uint32_t ShowBalloon(const std::u16string& text, const float position[2], const balloon_style_t& style);
  void CloseBalloon();

  void Advance(double seconds);
  void Draw();
  // After Draw: the previous stamp takes the current one, which moves on (skipping 0).
  void NextFrameStamp();

  // Called by CWidget's constructor and destructor.
  void Register(CWidget* w);
  void Unregister(CWidget* w);

  // ---- Fields other code reads or writes directly ---------------------------------------------
  std::uint32_t group_counter = 1;
  CWidget* active_widget = nullptr;
  std::uint32_t draw_floor_group = 0;  // groups below it are neither drawn nor fed
  std::deque<input_event_t> event_queue;
  std::uint8_t input_active = 1;
  std::int32_t wheel_accumulator = 0;
  std::int32_t key_states[kInputIdCount] = {};  // index id - 1
  double next_repeat[kInputIdCount] = {};
  std::int32_t last_pointer[2] = {kNoPointer, kNoPointer};
  std::weak_ptr<CHasChangeMouseCursor> cursor_owner;
  std::uint8_t hovered = 0;
  std::uint8_t force_pointer_event = 0;
  std::int32_t auto_move_countdown = 0;
  std::int32_t warp_phase = 0;
  // The user's hand is on the pointer: set by a press of a pointer button or a wheel step, cleared
  // by the press of a key or a pad button. While it is set no menu glides the pointer.
  std::uint8_t pointer_in_hand = 0;
  std::int32_t stencil_state = 0;  // 0 not probed, -1 none, 1 available
  std::int32_t stencil_maximum = 0;
  std::uint32_t frame_stamp = 2;
  std::uint32_t previous_frame_stamp = 1;
  std::unique_ptr<balloon_request_t> balloon_request;
  balloon_ptr shown_balloon;
  std::uint32_t shown_balloon_id = 0;
  std::uint32_t balloon_change_stamp = 0;

 protected:
  void OnErase() override { Refresh(); }
  void OnReorder() override { UpdateFocus(); }

 private:
  CWidgets() = default;
  void MoveEntryToFront(std::size_t index);
  CWidget* FocusStep(CWidget* w, bool forward);

  // Advance's steps.
  void ResetInput();
  void ServeWarpRequests();
  void QueuePointerEvent(std::uint32_t word);
  void QueueKeyEvents(std::uint32_t word);
  void QueueWheelEvents(std::uint32_t word);
  void NoteInputHand();
  bool ProcessLongCancel(CWidget::CLongCancel& cancel, const bool* down, std::uint32_t word);
  void DispatchQueue();
  void DispatchEvent(const input_event_t& event, std::uint32_t top_group,
                     std::shared_ptr<CHasChangeMouseCursor>& owner);
  void SetCursorOwner(const std::shared_ptr<CHasChangeMouseCursor>& owner);
  void ReleaseCursor();
  void TimeBalloon(double seconds);

  // Draw's steps.
  void ProbeStencil();
  bool IsDrawable(const CWidget* w) const;
  int CountDrawnGroups() const;
  void DrawLayered(int group_changes);
  void DrawPlain();
  void DrawShownBalloon();

  int pointer_x_ = kNoPointer, pointer_y_ = kNoPointer;  // this frame's pointer
};

// Objects advanced every frame, newest first; never reordered.
class CAdvancables : public CBaseContainer<CAdvancable*, no_operate_t> {
 public:
  static CAdvancables& instance();
  // False for null or an object already registered.
  bool Add(CAdvancable* p);
  void Remove(CAdvancable* p);
  void AdvanceAll(double seconds);

 private:
  CAdvancables() = default;
};

}  // namespace menu2
