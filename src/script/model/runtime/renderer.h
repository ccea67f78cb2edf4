// Drawing a core model on a Direct3D 9 device without shaders: each drawable as pre-transformed
// textured triangles through the model-view-projection matrix into the current viewport, and
// the offscreen frames a model may be drawn into before it is composed onto the screen.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "script/model/runtime/matrices.h"
#include "script/model/runtime/model.h"

namespace tovrane::charmodel {

// Texture slots a model can bind; a drawable naming another slot draws nothing.
inline constexpr std::int32_t kTextureSlots = 32;

class Renderer {
 public:
  // The renderer set-up on the device the models draw on (the buffer sets are kept for the
  // clipping masks our models do not have).
  static void set_up(IDirect3DDevice9* device, std::int32_t buffer_sets);
  static IDirect3DDevice9* device() { return device_; }
  // Drops what every renderer holds of the device (before a device reset or at the end).
  static void drop_device_objects();

  // One renderer per model; `mask_buffers` is asked for and not needed.
  Renderer(const Model& model, std::int32_t mask_buffers);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void begin_frame(IDirect3DDevice9* device, std::int32_t width, std::int32_t height);
  void end_frame();
  void set_mvp(const Matrix44& matrix) { mvp_ = matrix; }
  const Matrix44& mvp() const { return mvp_; }
  // Binds a texture (one reference kept) to a slot; null unbinds it.
  void bind_texture(std::int32_t slot, IDirect3DTexture9* texture);
  IDirect3DTexture9* bound_texture(std::int32_t slot) const;
  // A factor on the model's opacity for the draws that follow (1 unless set).
  void set_opacity_factor(float factor) { opacity_factor_ = factor; }
  void set_premultiplied_alpha(bool on) { premultiplied_alpha_ = on; }
  bool premultiplied_alpha() const { return premultiplied_alpha_; }
  // Draws every drawable in render order whose render opacity is above 0 into the current
  // target and viewport, with alpha = render opacity x the model's opacity (x the factor).
  void draw_model();

  // The pixels of the viewport the last draw_model covered (empty when it drew nothing).
  struct PixelRect {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    bool empty() const { return !(right > left && bottom > top); }
  };
  const PixelRect& drawn_rect() const { return drawn_; }

  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
  };
  static constexpr DWORD kVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

 private:
  static IDirect3DDevice9* device_;
  const Model& model_;
  IDirect3DDevice9* frame_device_ = nullptr;
  Matrix44 mvp_;
  std::array<IDirect3DTexture9*, kTextureSlots> textures_{};
  bool premultiplied_alpha_ = false;
  float opacity_factor_ = 1.0f;
  std::vector<Vertex> vertices_;  // one drawable's, kept between draws
  PixelRect drawn_;
};

// A render-target picture of its own size that draws can be redirected into.
class OffscreenFrame {
 public:
  OffscreenFrame() = default;
  ~OffscreenFrame() { destroy(); }
  OffscreenFrame(const OffscreenFrame&) = delete;
  OffscreenFrame& operator=(const OffscreenFrame&) = delete;

  // An A8R8G8B8 render-target texture of width x height in the default pool; false when the
  // device cannot make it (the frame is then not valid).
  bool create(IDirect3DDevice9* device, std::uint32_t width, std::uint32_t height);
  bool valid() const { return texture_ != nullptr; }
  // Makes the frame the render target with no depth buffer (the screen's may be smaller than the
  // frame) and a viewport at its top left of the current viewport's size, so what is drawn lands
  // one pixel for one pixel of the screen (the whole frame when the current viewport is larger);
  // the current target, depth buffer and viewport are kept for `end`.
  void begin();
  // Clears the frame to the colour. Only what was drawn since the last clear of the same colour
  // is cleared again: the rest still holds it.
  void clear(float r, float g, float b, float a);
  // Notes pixels of the frame that draws changed.
  void mark_drawn(const Renderer::PixelRect& rect);
  // What draws changed since the last clear, in pixels of the frame.
  const D3DRECT& drawn_since_clear() const { return dirty_; }
  // Puts the kept target, depth buffer and viewport back.
  void end();
  void destroy();
  IDirect3DTexture9* texture() const { return texture_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  // The viewport the last `begin` drew into, from the frame's top left.
  std::uint32_t used_width() const { return used_width_; }
  std::uint32_t used_height() const { return used_height_; }

 private:
  IDirect3DDevice9* device_ = nullptr;
  IDirect3DTexture9* texture_ = nullptr;
  IDirect3DSurface9* surface_ = nullptr;
  IDirect3DSurface9* kept_target_ = nullptr;
  IDirect3DSurface9* kept_depth_ = nullptr;
  D3DVIEWPORT9 kept_viewport_{};
  bool drawing_ = false;
  std::uint32_t width_ = 0, height_ = 0;
  std::uint32_t used_width_ = 0, used_height_ = 0;
  bool cleared_ = false;  // the whole frame held `clear_colour_` apart from `dirty_`
  D3DCOLOR clear_colour_ = 0;
  D3DRECT dirty_{0, 0, 0, 0};
};

}  // namespace tovrane::charmodel
