// Holders of single device states for one drawing step of the menu toolkit: a holder reads the
// state when it is made, sets its value (also when the read failed) and, when it ends, writes
// back what it read (nothing when the read failed). Holders end in the reverse order of their
// making, so nested changes of one state unwind correctly, also by exception.
#pragma once

#include "platform/d3d9/d3d9.h"

namespace menu2 {

// One render or sampler-0 state. `set` false makes a restore-only holder.
class held_state_t {
 public:
  enum class kind_t { render, sampler };

  held_state_t(kind_t kind, DWORD type, bool set, DWORD value);
  ~held_state_t();
  held_state_t(const held_state_t&) = delete;
  held_state_t& operator=(const held_state_t&) = delete;

  bool saved() const { return saved_; }
  DWORD saved_value() const { return value_; }

 private:
  kind_t kind_;
  DWORD type_;
  DWORD value_ = 0;
  bool saved_ = false;
};

// A render state whose new value the maker gives.
template <D3DRENDERSTATETYPE State>
class given_render_state_t : public held_state_t {
 public:
  explicit given_render_state_t(const DWORD value) : held_state_t(kind_t::render, State, true, value) {}
};

// A render state that always takes one value.
template <D3DRENDERSTATETYPE State, DWORD Value>
class fixed_render_state_t : public held_state_t {
 public:
  fixed_render_state_t() : held_state_t(kind_t::render, State, true, Value) {}
};

// A render state that another holder sets; this one only puts it back.
template <D3DRENDERSTATETYPE State>
class restored_render_state_t : public held_state_t {
 public:
  restored_render_state_t() : held_state_t(kind_t::render, State, false, 0) {}
};

template <D3DSAMPLERSTATETYPE Type>
class given_sampler_state_t : public held_state_t {
 public:
  explicit given_sampler_state_t(const DWORD value) : held_state_t(kind_t::sampler, Type, true, value) {}
};

template <D3DSAMPLERSTATETYPE Type>
class restored_sampler_state_t : public held_state_t {
 public:
  restored_sampler_state_t() : held_state_t(kind_t::sampler, Type, false, 0) {}
};

using hold_address_u_t = given_sampler_state_t<D3DSAMP_ADDRESSU>;
using hold_address_v_t = given_sampler_state_t<D3DSAMP_ADDRESSV>;
using hold_mag_filter_t = restored_sampler_state_t<D3DSAMP_MAGFILTER>;
using hold_min_filter_t = restored_sampler_state_t<D3DSAMP_MINFILTER>;
using hold_stencil_enable_t = given_render_state_t<D3DRS_STENCILENABLE>;
using hold_stencil_fail_t = fixed_render_state_t<D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP>;
using hold_stencil_zfail_t = given_render_state_t<D3DRS_STENCILZFAIL>;
using hold_stencil_pass_t = fixed_render_state_t<D3DRS_STENCILPASS, D3DSTENCILOP_KEEP>;
using hold_stencil_func_t = fixed_render_state_t<D3DRS_STENCILFUNC, D3DCMP_ALWAYS>;
using hold_stencil_ref_t = restored_render_state_t<D3DRS_STENCILREF>;
using hold_stencil_mask_t = fixed_render_state_t<D3DRS_STENCILMASK, 0xFFFFFFFF>;
using hold_stencil_write_mask_t = fixed_render_state_t<D3DRS_STENCILWRITEMASK, 0xFFFFFFFF>;
using hold_scissor_test_t = given_render_state_t<D3DRS_SCISSORTESTENABLE>;
using hold_alpha_ref_t = given_render_state_t<D3DRS_ALPHAREF>;
using hold_alpha_func_t = given_render_state_t<D3DRS_ALPHAFUNC>;
using hold_alpha_test_t = given_render_state_t<D3DRS_ALPHATESTENABLE>;
using hold_alpha_blend_t = fixed_render_state_t<D3DRS_ALPHABLENDENABLE, TRUE>;
using hold_blend_op_t = fixed_render_state_t<D3DRS_BLENDOP, D3DBLENDOP_ADD>;
using hold_src_blend_t = fixed_render_state_t<D3DRS_SRCBLEND, D3DBLEND_SRCALPHA>;
using hold_dest_blend_t = given_render_state_t<D3DRS_DESTBLEND>;
using hold_z_enable_t = given_render_state_t<D3DRS_ZENABLE>;
using hold_z_write_t = fixed_render_state_t<D3DRS_ZWRITEENABLE, FALSE>;
using hold_z_func_t = given_render_state_t<D3DRS_ZFUNC>;
using hold_lighting_t = fixed_render_state_t<D3DRS_LIGHTING, FALSE>;
using hold_cull_mode_t = given_render_state_t<D3DRS_CULLMODE>;

// The texture of stage 0: read (with a reference) and put back at the end; `set` also binds
// `texture` for the step.
class hold_texture_t {
 public:
  hold_texture_t();
  explicit hold_texture_t(IDirect3DBaseTexture9* texture);
  ~hold_texture_t();
  hold_texture_t(const hold_texture_t&) = delete;
  hold_texture_t& operator=(const hold_texture_t&) = delete;

 private:
  IDirect3DBaseTexture9* saved_ = nullptr;
  bool was_saved_ = false;
};

// Stream source 0: read (with a reference); `clear` unbinds it for the step.
class hold_stream_source_t {
 public:
  explicit hold_stream_source_t(bool clear);
  ~hold_stream_source_t();
  hold_stream_source_t(const hold_stream_source_t&) = delete;
  hold_stream_source_t& operator=(const hold_stream_source_t&) = delete;

 private:
  IDirect3DVertexBuffer9* buffer_ = nullptr;
  UINT offset_ = 0;
  UINT stride_ = 0;
  bool was_saved_ = false;
};

}  // namespace menu2
