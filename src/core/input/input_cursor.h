// The scene's input cursor: what menus and commands read of the keyboard, the pads and the
// mouse, refreshed by the scene core once per pass.
#pragma once

#include <cstdint>

namespace tovrane::input_info {

class input_inf_t {
 public:
  // Takes this pass's input state.
  void refresh() {}
};

}  // namespace tovrane::input_info
