// The 3D drawing scope: saves what a 3D drawer changes (stage-0 bindings, depth, alpha test
// and blend, fog, the stage filters, the blend, light 0), sets the known 3D state with the
// settings' texture filters on stage 0, and puts everything back when it ends.
#pragma once

#include <array>
#include <optional>

#include "core/graphic/blend.h"
#include "core/graphic/saved_states.h"

namespace tovrane::graphic {

class scoped_3d_state_t {
 public:
  scoped_3d_state_t();
  ~scoped_3d_state_t();
  scoped_3d_state_t(const scoped_3d_state_t&) = delete;
  scoped_3d_state_t& operator=(const scoped_3d_state_t&) = delete;

 private:
  saved_bindings_t bindings_;
  std::array<saved_state_t, 20> render_states_{};
  std::array<saved_state_t, 12> sampler_states_{};
  std::optional<blend_restorer_t<raw_blend_ex_t>> blend_;  // captured last, put back first
  D3DLIGHT9 light_{};
  bool light_read_ = false;
  BOOL light_enabled_ = FALSE;
  bool light_enable_read_ = false;
};

}  // namespace tovrane::graphic
