// The generated fixed-function programs, compiled once per key and kept for the context's life,
// with the places of their uniforms.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/d3d9/gl/program_key.h"

namespace platform::d3d9::gl {

struct Program {
  GLuint name = 0;
  GLint world_view_projection, world_view, world, normal_matrix, target_size, pixel_shift, texture_matrix, clip_plane;
  GLint fog, fog_color, material_diffuse, material_ambient, material_specular, material_emissive, power, ambient;
  GLint light_type, light_position, light_direction, light_attenuation, light_diffuse, light_specular, light_ambient;
  GLint light_range, light_falloff, light_cone;
  GLint factor, constant, alpha_ref;
};

class Programs {
 public:
  Programs() = default;
  ~Programs();
  Programs(const Programs&) = delete;
  Programs& operator=(const Programs&) = delete;

  // The program of a key, compiled on first use; null when it does not compile (logged once).
  const Program* Get(const ProgramKey& key);
  // Programs compiled so far.
  std::uint64_t compiled() const { return compiled_; }

 private:
  std::unordered_map<ProgramKey, std::unique_ptr<Program>, ProgramKeyHash> programs_;
  std::uint64_t compiled_ = 0;
};

}  // namespace platform::d3d9::gl
