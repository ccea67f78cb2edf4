// The toolkit's drawing scopes: the 2D drawing scope that puts the device into the toolkit's
// 2D state for one drawing step, the texture filter holder, the clip scope that limits drawing
// to a rectangle (scissor test where the device has it, else a viewport), and the restore
// holders of three drawing globals of the device layer. Main thread only.
#pragma once

#include "gui/menu2/base/device_states.h"
#include "platform/d3d9/d3d9.h"

namespace menu2 {

// Sampler 0's minification and magnification filters set to one filter; each is put back
// when its read succeeded.
class texture_filter_holder_t {
 public:
  explicit texture_filter_holder_t(D3DTEXTUREFILTERTYPE filter);

 private:
  given_sampler_state_t<D3DSAMP_MINFILTER> min_;
  given_sampler_state_t<D3DSAMP_MAGFILTER> mag_;
};

// Writes back the texture size divisor it found (a saved 0 as 1); `hold_at_one` sets 1 for
// the scope.
class divisor_holder_t {
 public:
  explicit divisor_holder_t(bool hold_at_one = false);
  ~divisor_holder_t();
  divisor_holder_t(const divisor_holder_t&) = delete;
  divisor_holder_t& operator=(const divisor_holder_t&) = delete;

 private:
  UINT saved_;
};

// Writes back the device layer's 2D drawing depth; `depth` is set for the scope when given.
class depth_2d_holder_t {
 public:
  depth_2d_holder_t();
  explicit depth_2d_holder_t(float depth);
  ~depth_2d_holder_t();
  depth_2d_holder_t(const depth_2d_holder_t&) = delete;
  depth_2d_holder_t& operator=(const depth_2d_holder_t&) = delete;

 private:
  float saved_;
};

// Writes back the scissor rectangle when it could be read.
class scissor_rect_holder_t {
 public:
  scissor_rect_holder_t();
  ~scissor_rect_holder_t();
  scissor_rect_holder_t(const scissor_rect_holder_t&) = delete;
  scissor_rect_holder_t& operator=(const scissor_rect_holder_t&) = delete;

 private:
  RECT saved_{};
  bool was_saved_ = false;
};

// The index buffer: read (with a reference) and unbound for the step.
class hold_index_buffer_t {
 public:
  hold_index_buffer_t();
  ~hold_index_buffer_t();
  hold_index_buffer_t(const hold_index_buffer_t&) = delete;
  hold_index_buffer_t& operator=(const hold_index_buffer_t&) = delete;

 private:
  IDirect3DIndexBuffer9* saved_ = nullptr;
  bool was_saved_ = false;
};

// The flexible vertex format: read and put back (not changed).
class hold_fvf_t {
 public:
  hold_fvf_t();
  ~hold_fvf_t();
  hold_fvf_t(const hold_fvf_t&) = delete;
  hold_fvf_t& operator=(const hold_fvf_t&) = delete;

 private:
  DWORD saved_ = 0;
  bool was_saved_ = false;
};

// The toolkit's 2D state: no culling of clockwise quads, no lighting, depth test always
// passing without depth writes, source-alpha blending, no alpha, scissor or stencil test,
// wrapped addressing, point or linear filtering, nothing bound to stream 0 or the indices,
// the texture size divisor at 1. The members are made in this order and end in reverse.
class draw_2d_scope_t {
 public:
  explicit draw_2d_scope_t(bool linear);

 private:
  hold_cull_mode_t cull_{D3DCULL_CCW};
  hold_lighting_t lighting_;
  hold_z_enable_t z_enable_{TRUE};
  hold_z_write_t z_write_;
  hold_z_func_t z_func_{D3DCMP_ALWAYS};
  hold_src_blend_t src_blend_;
  hold_dest_blend_t dest_blend_{D3DBLEND_INVSRCALPHA};
  hold_blend_op_t blend_op_;
  hold_alpha_blend_t alpha_blend_;
  hold_alpha_test_t alpha_test_{FALSE};
  hold_alpha_func_t alpha_func_{D3DCMP_GREATEREQUAL};
  hold_alpha_ref_t alpha_ref_{0};
  hold_scissor_test_t scissor_test_{FALSE};
  hold_stencil_enable_t stencil_enable_{FALSE};
  given_render_state_t<D3DRS_STENCILREF> stencil_ref_{0};
  hold_stencil_mask_t stencil_mask_;
  hold_stencil_write_mask_t stencil_write_mask_;
  hold_stencil_func_t stencil_func_;
  hold_stencil_fail_t stencil_fail_;
  hold_stencil_zfail_t stencil_zfail_{D3DSTENCILOP_KEEP};
  hold_stencil_pass_t stencil_pass_;
  hold_address_u_t address_u_{D3DTADDRESS_WRAP};
  hold_address_v_t address_v_{D3DTADDRESS_WRAP};
  texture_filter_holder_t filter_;
  hold_stream_source_t stream_{true};
  hold_index_buffer_t indices_;
  hold_texture_t texture_;
  hold_fvf_t fvf_;
  divisor_holder_t divisor_{true};
};

// Limits drawing to a rectangle of screen pixels: by the scissor test when the device's caps
// have it, else by a viewport. SetRect puts the device back first, then applies the new one.
class clip_scope_t {
 public:
  explicit clip_scope_t(const RECT* rect);
  ~clip_scope_t();
  clip_scope_t(const clip_scope_t&) = delete;
  clip_scope_t& operator=(const clip_scope_t&) = delete;

  void SetRect(const RECT* rect);
  bool scissor_applied() const { return scissor_applied_; }
  bool viewport_applied() const { return viewport_applied_; }

 private:
  void Apply();
  void Restore();
  void RestoreScissor();
  void RestoreViewport();

  DWORD saved_scissor_test_ = 0;
  bool scissor_test_saved_ = false;
  bool scissor_applied_ = false;
  RECT saved_scissor_{};
  bool scissor_rect_saved_ = false;
  D3DVIEWPORT9 saved_viewport_{};
  bool viewport_saved_ = false;
  bool viewport_applied_ = false;
  const RECT* rect_;
  int pending_ = -1;
};

}  // namespace menu2
