// The base of the camp's facilities (the camp itself, the shop, the refinery, the storage, the
// delivery counter, the barn, the shortcut registration): the panels it gives the camp system,
// the opening of its command menu, and the two flags that choose what goes on behind the camp.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "tlib/text/basic_string.h"

namespace tovrane::camp {

class system_t;
class status_viewer_t;
class money_viewer_t;
class balloon_viewer_t;

class facilitator_t {
 public:
  virtual ~facilitator_t() = default;

  // The facility's panels, asked once each by the camp system while it is built; null: none.
  virtual std::shared_ptr<status_viewer_t> make_status_panel(system_t& /*system*/) { return nullptr; }
  virtual std::shared_ptr<money_viewer_t> make_amount_panel(system_t& /*system*/) { return nullptr; }
  virtual std::shared_ptr<balloon_viewer_t> make_balloon_panel(system_t& /*system*/) { return nullptr; }
  // Opens the facility's command menu; false when the facility refuses (the system then plays
  // the refusal sound and the camp ends with no menu).
  virtual bool activate(system_t& system) = 0;
  virtual bool allows_close() { return true; }

  // The facility draws its own background: the scene behind the camp does not advance.
  std::uint8_t own_background = 0;
  // Opened over a story scene: that scene keeps animating while its script waits.
  std::uint8_t over_script = 0;
  // Opened by the script's camp call rather than from the dungeon menu (the status panel then
  // shows the best level).
  std::uint8_t opened_by_script = 0;
};

// A facility that shows a picture of its own behind the camp's menus.
class has_bg_name_t {
 public:
  virtual const wstring_t& bg_name() const = 0;

 protected:
  ~has_bg_name_t() = default;
};

}  // namespace tovrane::camp
