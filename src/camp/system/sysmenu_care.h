// The camp's care for the system menu: while it lives, the camp hears when the top-level menus
// close and puts "Camp" back on top (with the system menu above it while that still runs),
// refreshing the active camp menu's description. The camp system keeps one. Main thread only.
#pragma once

#include <cstdint>

#include "tlib/noncopyable.h"

namespace tovrane::camp {

class sysmenu_care_t : noncopyable {
 public:
  sysmenu_care_t();
  ~sysmenu_care_t();

  std::uint8_t registered = 0;
};

// The top-level menu listener: acts when the menus have closed normally (`opened` and `final`
// false) for a live care object (`user`).
void camp_end_callback(bool opened, bool final, void* user);

}  // namespace tovrane::camp
