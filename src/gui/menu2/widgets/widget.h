// The menu toolkit's widgets: the abstract widget, the widget base every menu control derives
// from, and the two mix-ins (objects advanced every frame, and widgets that choose the mouse
// pointer's shape). A widget joins the widget registry in its constructor and leaves it in its
// destructor: it is drawn and fed input exactly while it lives. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "gui/menu2/widgets/input_event.h"

namespace menu2 {

class CBaseWidget {
 public:
  virtual ~CBaseWidget() = default;
  virtual bool IsVisible() const = 0;
  virtual bool IsEnabled() const = 0;
  virtual bool IsTop() const = 0;
  virtual bool IsGroupTop() const = 0;
  virtual bool IsFocused() const = 0;
  virtual std::uint32_t GetGroup() const = 0;
  virtual bool UsesLongCancel() const { return false; }
};

// Warp requests: move the pointer onto the widget's cursor.
inline constexpr std::int32_t kWarpNone = 0;
inline constexpr std::int32_t kWarpToCursor = 1;
inline constexpr std::int32_t kWarpForced = 2;

class CWidget : public CBaseWidget, public std::enable_shared_from_this<CWidget> {
 public:
  class CLongCancel;
  // Orders the registry: group descending (the sort is stable, so newest first in a group).
  struct GroupSortFunc {
    bool operator()(const CWidget* a, const CWidget* b) const { return a->group > b->group; }
  };

  // position: two floats, copied.
  explicit CWidget(const float* position);
  ~CWidget() override;
  CWidget(const CWidget&) = delete;
  CWidget& operator=(const CWidget&) = delete;

  bool IsVisible() const override { return visible != 0; }
  bool IsEnabled() const override { return enabled != 0; }
  bool IsTop() const override;
  bool IsGroupTop() const override;
  bool IsFocused() const override { return focused != 0; }
  std::uint32_t GetGroup() const override { return group; }

  // Moves the pointer onto the widget's cursor; true when it did.
  virtual bool WarpPointer(bool force, bool always);
  virtual void Draw(bool mask_only) = 0;
  // Returns the state word after this widget (input_event.h).
  virtual std::uint32_t Input(const input_event_t& event, std::uint32_t state) = 0;
  virtual void OnFocusChanged(bool focused_now);
  virtual void OnActiveChanged(bool active);
  // Whether keyboard focus moves (FocusNext, FocusPrev) may land on this widget: only menu
  // controls answer true.
  virtual bool IsMenuControl() const { return false; }

  void SetEnabled(bool on);
  // False when disabled; else the widget moves to the front of the registry.
  bool Activate();
  // mode kWarpToCursor or kWarpForced; the registry serves it in the next two drawn frames.
  void RequestPointerWarp(std::int32_t mode, bool always);

  std::uint32_t id;
  std::uint32_t flags = 0xFFFFFFFF;  // the owner's dirty bits
  std::uint8_t visible = 1;
  std::uint8_t enabled = 1;
  std::int32_t warp_request = kWarpToCursor;
  std::uint8_t warp_always = 0;  // warp even with automatic pointer moving switched off
  float position[2];
  std::uint32_t group;
  std::uint8_t focused = 0;       // the widget belongs to the top group
  std::uint32_t last_drawn = 0;   // the registry's frame stamp at the widget's last Draw
};

// Objects the registry advances every frame; the deriving class registers itself at the end of
// its constructor (CAdvancables::Add), and the destructor takes it out.
class CAdvancable {
 public:
  virtual void advance(double seconds) = 0;
  virtual ~CAdvancable();
};

// Widgets that set the mouse pointer's shape themselves: the hook is called with true while the
// pointer is over the widget and with false when it leaves, and answers true when it has set the
// shape.
class CHasChangeMouseCursor {
 public:
  virtual ~CHasChangeMouseCursor() = default;
  std::function<bool(bool)> cursor_hook;
};

}  // namespace menu2
