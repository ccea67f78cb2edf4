// Drawing through OpenGL: one resolved draw call under the device's state (its program from the
// cache, uniforms, fixed GL state, textures and samplers, vertices and indices through one
// streaming vertex and index buffer), and clears of the bound targets.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "platform/d3d9/device_state.h"
#include "platform/d3d9/gl/program_key.h"
#include "platform/d3d9/gl/programs.h"
#include "platform/d3d9/objects.h"
#include "platform/d3d9/raster/state.h"

namespace platform::d3d9::gl {

class Images;

// The vertices of one call: `bytes` holds vertex 0 of the index space, `available` vertices of
// `layout.stride` bytes may be read; vertices [first, first + count) are drawn, or the indices.
struct VertexRange {
  const BYTE* bytes = nullptr;
  UINT available = 0;
  UINT first = 0, count = 0;
  const void* indices = nullptr;
  bool indices32 = false;
};

// The fixed GL state of a draw, from the pipeline state: words and floats only, so that two
// draws' states compare as bytes.
struct FixedState {
  DWORD cull, wireframe;
  DWORD depth_test, depth_func, depth_write;
  float depth_bias, slope_bias;
  DWORD stencil, stencil_func, stencil_ref, stencil_mask, stencil_write_mask, stencil_fail, stencil_zfail, stencil_pass;
  DWORD blend, separate, source, dest, op, source_alpha, dest_alpha, op_alpha, factor;
  DWORD write_mask;
  LONG scissor[4];
  DWORD pretransformed;
  float viewport[6];
  DWORD target_width, target_height;
  DWORD clip_planes;
  float point_size;
};

// What one sampler object is given.
struct SamplerSettings {
  raster::SamplerState state;
  DWORD anisotropy;
};

// Everything a draw sends to the GL but its vertices: draws of one signature in a row are sent
// as one (text drawn glyph after glyph, a floor drawn tile after tile).
struct Signature {
  const void* target;
  const void* depth;
  ProgramKey key;
  Uniforms uniforms;
  FixedState fixed;
  GLuint textures[raster::kMaxStages];
  SamplerSettings samplers[raster::kMaxStages];
  int layout[12];
  GLenum mode;
};

class Renderer {
 public:
  Renderer(Images& images, Programs& programs);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws a call of `primitive_count` primitives (joining the draws before it when it has their
  // signature); false when there is nothing to draw into.
  bool Draw(const DeviceState& state, D3DPRIMITIVETYPE type, UINT primitive_count, const raster::VertexLayout& layout,
            const VertexRange& range);
  // Sends the joined draws to the GL; before anything else reaches the GL or surface memory.
  void Flush();
  // Clears the rectangles of the bound colour target and depth buffer (flags as Clear's).
  bool Clear(const DeviceState& state, const std::vector<RECT>& parts, DWORD flags, D3DCOLOR color, float z,
             DWORD stencil);
  // Fills a rectangle of a colour surface.
  bool Fill(Surface* surface, const RECT& rect, D3DCOLOR color);
  // Copies a rectangle of one colour surface onto one of another, scaled with a point or linear
  // filter.
  bool Blit(Surface* source, const RECT& from, Surface* dest, const RECT& to, bool linear);
  // GL draw calls made so far (for tests: joined draws are one).
  std::uint64_t draw_calls() const { return draw_calls_; }

 private:
  // Copies bytes into the streaming buffer bound to `target`; the offset they start at.
  GLintptr Stream(GLenum target, const void* data, std::size_t size, std::size_t alignment);
  void BindSamplers(const Signature& signature);

  Images& images_;
  Programs& programs_;
  GLuint vertex_array_ = 0;
  struct StreamBuffer {
    GLuint name = 0;
    std::size_t size = 0, used = 0;
  } vertex_stream_, index_stream_;
  GLuint samplers_[raster::kMaxStages] = {};
  // What each sampler object was last given: its parameters are sent again only when they change.
  SamplerSettings sampler_settings_[raster::kMaxStages] = {};
  bool sampler_set_[raster::kMaxStages] = {};
  bool anisotropy_ = false;
  // The draws joined so far under one signature; its target and depth buffer are held.
  struct Batch {
    bool open = false;
    Signature signature;
    Program* program = nullptr;
    Surface* target = nullptr;
    Surface* depth = nullptr;
    std::vector<BYTE> vertices;
    UINT vertex_count = 0;
    std::vector<std::uint32_t> indices;
  } batch_;
  Signature next_;
  std::uint64_t draw_calls_ = 0;
};

// State values the GL device does not implement, counted (each logged once) since the process
// started.
void CountUnimplemented(const char* what, DWORD value);

}  // namespace platform::d3d9::gl
