// The scene's input cursor: what menus and commands read of the keyboard, the pads and the
// mouse, refreshed by the scene core once per pass: directions in eight and four steps with
// key repeat from the arrows, the keypad and the sticks, a trigger axis, wheel notches and the
// mouse position in the view.
#pragma once

#include <cstdint>
#include <utility>

#include "core/input/direction.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::input_info {

class input_inf_t {
 public:
  // Something that refreshes one value on demand.
  template <class T>
  class updater_t {
   public:
    virtual void update() = 0;
    T value{};

   protected:
    ~updater_t() = default;
  };

  // The mouse position in client pixels (plus half a pixel) and whether it lies in the view.
  class cursor_t final : public updater_t<std::pair<D3DXVECTOR2, bool>> {
   public:
    explicit cursor_t(input_inf_t& owner) : owner_(owner) {}
    // Reads the system cursor; a change counts a new cursor revision of the owner.
    void update() override;

   private:
    input_inf_t& owner_;
  };

  input_inf_t() : cursor(*this) {}
  input_inf_t(const input_inf_t&) = delete;
  input_inf_t& operator=(const input_inf_t&) = delete;

  // Takes this pass's input state.
  void refresh();

  std::uint32_t update_count = 0;
  direction_t combined;      // keys or primary stick, whichever is in use
  direction_t keys;
  direction_t stick;         // the primary stick
  direction_t second_stick;
  std::int32_t trigger_state = -1;  // 2 while the trigger axis is beyond its dead zone
  float trigger_axis = 0.0f;        // -1 to 1: left trigger minus right trigger
  std::int64_t wheel_total = 0;
  std::int32_t wheel_remainder = 0x7FFFFFFF;  // not started
  std::int32_t wheel_notches = 0;
  std::uint32_t refresh_count = 0;
  std::uint32_t cursor_revision = 0;
  cursor_t cursor;

 private:
  void refresh_second_stick(const repeat_timing_t& timing);
  void refresh_wheel();
};

}  // namespace tovrane::input_info
