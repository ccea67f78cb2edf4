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

// What a program's uniforms hold, in groups that change together; a group is sent again only
// when its values differ from what the program last received.
struct Uniforms {
  struct Transform {
    float world_view_projection[16], world_view[16], world[16], target_size[2], pixel_shift[2];
  } transform;
  struct Texture {
    float matrix[2][16];
  } texture;
  struct Clip {
    float planes[6][4];
  } clip;
  struct Fog {
    float range[4], colour[3];
  } fog;
  struct Lighting {
    float material[4][4], power, ambient[4];
    GLint type[8];
    float position[8][3], direction[8][3], attenuation[8][3], diffuse[8][4], specular[8][4], light_ambient[8][4];
    float range[8], falloff[8], cone[8][2];
  } lighting;
  struct Pixel {
    float factor[4], constant[8][4];
    GLuint alpha_ref;
  } pixel;
};

struct Program {
  GLuint name = 0;
  Uniforms last{};
  bool sent = false;  // whether `last` holds what the program received
  GLint world_view_projection, world_view, world, target_size, pixel_shift, texture_matrix, clip_plane;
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
  Program* Get(const ProgramKey& key);
  // Programs compiled so far.
  std::uint64_t compiled() const { return compiled_; }

 private:
  std::unordered_map<ProgramKey, std::unique_ptr<Program>, ProgramKeyHash> programs_;
  std::uint64_t compiled_ = 0;
};

}  // namespace platform::d3d9::gl
