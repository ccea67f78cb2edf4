// The 2D drawing scope: saves everything a 2D drawer changes, sets the known 2D state
// (pre-transformed coloured vertices, no depth test, alpha test and blend, the 2D filter on
// stage 0, extended blend preset 1) and puts everything back when it ends.
#pragma once

#include <array>
#include <optional>

#include "core/graphic/blend.h"
#include "core/graphic/saved_states.h"

namespace tovrane::graphic {

class scoped_state_t {
 public:
  scoped_state_t();
  ~scoped_state_t();
  scoped_state_t(const scoped_state_t&) = delete;
  scoped_state_t& operator=(const scoped_state_t&) = delete;

 private:
  std::optional<scoped_fvf_t> fvf_;
  saved_bindings_t bindings_;
  std::array<saved_state_t, 13> render_states_{};
  std::array<saved_state_t, 20> sampler_states_{};
  std::optional<blend_restorer_t<raw_blend_ex_t>> blend_;  // captured last, put back first
};

}  // namespace tovrane::graphic
