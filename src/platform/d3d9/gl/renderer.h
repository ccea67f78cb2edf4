// Drawing through OpenGL: one resolved draw call under the device's state (its program from the
// cache, uniforms, fixed GL state, textures and samplers, vertices and indices through one
// streaming vertex and index buffer), and clears of the bound targets.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "platform/d3d9/device_state.h"
#include "platform/d3d9/objects.h"
#include "platform/d3d9/raster/state.h"

namespace platform::d3d9::gl {

class Images;
class Programs;

// The vertices of one call: `bytes` holds vertex 0 of the index space, `available` vertices of
// `layout.stride` bytes may be read; vertices [first, first + count) are drawn, or the indices.
struct VertexRange {
  const BYTE* bytes = nullptr;
  UINT available = 0;
  UINT first = 0, count = 0;
  const void* indices = nullptr;
  bool indices32 = false;
};

class Renderer {
 public:
  Renderer(Images& images, Programs& programs);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws a call of `primitive_count` primitives; false when there is nothing to draw into.
  bool Draw(const DeviceState& state, D3DPRIMITIVETYPE type, UINT primitive_count, const raster::VertexLayout& layout,
            const VertexRange& range);
  // Clears the rectangles of the bound colour target and depth buffer (flags as Clear's).
  bool Clear(const DeviceState& state, const std::vector<RECT>& parts, DWORD flags, D3DCOLOR color, float z,
             DWORD stencil);
  // Fills a rectangle of a colour surface.
  bool Fill(Surface* surface, const RECT& rect, D3DCOLOR color);
  // Copies a rectangle of one colour surface onto one of another, scaled with a point or linear
  // filter.
  bool Blit(Surface* source, const RECT& from, Surface* dest, const RECT& to, bool linear);

 private:
  // Copies bytes into the streaming buffer bound to `target`; the offset they start at.
  GLintptr Stream(GLenum target, const void* data, std::size_t size, std::size_t alignment);
  void ApplyFixedState(const raster::PipelineState& p, const DeviceState& state, bool pretransformed,
                       const D3DSURFACE_DESC& target);
  void BindTextures(const raster::PipelineState& p, const DeviceState& state, const std::uint8_t samples[8]);

  Images& images_;
  Programs& programs_;
  GLuint vertex_array_ = 0;
  struct StreamBuffer {
    GLuint name = 0;
    std::size_t size = 0, used = 0;
  } vertex_stream_, index_stream_;
  GLuint samplers_[raster::kMaxStages] = {};
  // What each sampler object was last given: its parameters are sent again only when they change.
  struct SamplerSettings {
    raster::SamplerState state;
    DWORD anisotropy;
    bool operator==(const SamplerSettings& other) const;
  };
  SamplerSettings sampler_settings_[raster::kMaxStages] = {};
  bool sampler_set_[raster::kMaxStages] = {};
  bool anisotropy_ = false;
};

// State values the GL device does not implement, counted (each logged once) since the process
// started.
void CountUnimplemented(const char* what, DWORD value);

}  // namespace platform::d3d9::gl
