// A scope in which texture stage 0 draws white minus its texture's colour (with the texture's
// alpha) and stage 1 modulates that by the vertex colour; the device layer's shader paths are
// off inside it.
#pragma once

#include <array>
#include <cstdint>

#include "core/graphic/saved_states.h"

namespace tovrane::graphic {

class auto_invert_texture01_t {
 public:
  auto_invert_texture01_t();
  ~auto_invert_texture01_t();
  auto_invert_texture01_t(const auto_invert_texture01_t&) = delete;
  auto_invert_texture01_t& operator=(const auto_invert_texture01_t&) = delete;

 private:
  std::array<saved_state_t, 14> stage_states_{};
  std::uint8_t shader_permission_ = 0;
};

}  // namespace tovrane::graphic
