// A slot item's texts as one premultiplied picture: made onto a clear render target, drawn ONE /
// INVSRCALPHA.
#include "frontend/menus/slot_text_cache.h"

#include <algorithm>
#include <climits>

#include "device/d3d/d3d_application.h"
#include "device/d3d/scoped_states.h"
#include "gui/menu2/base/device_states.h"

namespace tovrane::frontend {
namespace {

// Room around a field's measured box for its outline copies (two pixels) and glyphs reaching past it.
constexpr int kTextRoom = 4;

// Keeps a slot's texts drawn into one texture, so that a frame with an unchanged look draws a
// single rectangle. Draw compares the wanted look with the stored one and calls Make when they
// differ or nothing is made yet; Make fits a render target around the fields, clears it and lets
// draw_texts paint with a shifted origin. The texture is in the default pool and cannot outlive a
// device reset, so a callback registered for the object's whole life releases it and the next Draw
// makes it again.
void ReleaseSurfaceIfAny(IDirect3DSurface9* const surface) {
  if (surface) surface->Release();
}

// The render target, depth buffer and viewport of the screen, put back when the scope ends.
class kept_target_t {
 public:
  explicit kept_target_t(IDirect3DDevice9Ex* device) : device_(device) {
    // The getters add a reference to each surface, which the destructor gives back. A failure,
    // such as no depth buffer being set, is kept as null.
    if (FAILED(device_->GetRenderTarget(0, &target_))) target_ = nullptr;
    if (FAILED(device_->GetDepthStencilSurface(&depth_))) depth_ = nullptr;
    device_->GetViewport(&viewport_);
  }
  ~kept_target_t() {
    // Target 0 cannot be set to null, so a missing one is skipped; for the depth buffer null is
    // valid and means none.
    if (target_) device_->SetRenderTarget(0, target_);
    device_->SetDepthStencilSurface(depth_);
    // Comes after the target, because SetRenderTarget resets the viewport to the whole surface.
    device_->SetViewport(&viewport_);
    ReleaseSurfaceIfAny(target_);
    ReleaseSurfaceIfAny(depth_);
  }
  // A copy would release the same surfaces twice.
  kept_target_t(const kept_target_t&) = delete;
  kept_target_t& operator=(const kept_target_t&) = delete;

 private:
  IDirect3DDevice9Ex* device_;
  IDirect3DSurface9* target_ = nullptr;
  IDirect3DSurface9* depth_ = nullptr;
  D3DVIEWPORT9 viewport_{};
};

}  // namespace

slot_text_cache_t::slot_text_cache_t() { D3DApplication::AddResetCallback(OnReset, this); }

slot_text_cache_t::~slot_text_cache_t() {
  // The callback holds a bare pointer to this object and must be gone before the object is.
  D3DApplication::RemoveResetCallback(OnReset, this);
  Release();
}

void slot_text_cache_t::OnReset(int, int, void* const self) { static_cast<slot_text_cache_t*>(self)->Release(); }

void slot_text_cache_t::Release() {
  if (texture_) texture_->Release();
  texture_ = nullptr;
  made_ = false;
}

bool slot_text_cache_t::Draw(const int x, const int y, const slot_text_look_t& look,
                             const std::function<void(int, int)>& draw_texts) {
  if (!made_ || !(look == look_)) {
    made_ = Make(look, draw_texts);
    if (!made_) return false;
    // Stored only after success, so a failed Make is tried again at the next Draw.
    look_ = look;
  }
  if (width_ <= 0 || height_ <= 0) return true;  // no text
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device || !texture_) return false;
  // The picture is drawn at its own size on whole pixels, so point filtering keeps the glyphs
  // sharp.
  const menu2::given_sampler_state_t<D3DSAMP_MINFILTER> min(D3DTEXF_POINT);
  const menu2::given_sampler_state_t<D3DSAMP_MAGFILTER> mag(D3DTEXF_POINT);
  const menu2::hold_address_u_t address_u(D3DTADDRESS_CLAMP);
  const menu2::hold_address_v_t address_v(D3DTADDRESS_CLAMP);
  const menu2::hold_alpha_blend_t blend;
  const menu2::given_render_state_t<D3DRS_SEPARATEALPHABLENDENABLE> separate(FALSE);
  // The colours already carry their alpha: white at half coverage is stored as about 128 in all
  // four channels, and multiplying by alpha again would darken it to 64.
  const menu2::given_render_state_t<D3DRS_SRCBLEND> source(D3DBLEND_ONE);
  const menu2::hold_dest_blend_t dest(D3DBLEND_INVSRCALPHA);
  const menu2::hold_z_write_t z_write;
  const menu2::hold_texture_t texture;
  const menu2::hold_fvf_t fvf;
  const RECT area{x + left_, y + top_, x + left_ + width_, y + top_ + height_};
  D3D_SetTextureRect(texture_, &area, nullptr, 0xFFFFFFFF, 0.0f);
  return true;
}

// The picture over every field's box, the texts drawn onto it clear: their colour over what
// lies below, their coverage added up as a premultiplied picture's alpha.
bool slot_text_cache_t::Make(const slot_text_look_t& look, const std::function<void(int, int)>& draw_texts) {
  // Starts inside out, so the first field with text sets all four edges; if no field has any, left
  // stays greater than right.
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (int field = 0; field < kFieldCount; ++field) {
    if (look.text[field].empty()) continue;
    // A field at x = 10 with width 100 reaches from 6 to 114 with the room added, 108 pixels in
    // all.
    left = std::min(left, look.x[field] - kTextRoom);
    top = std::min(top, look.y[field] - kTextRoom);
    right = std::max(right, look.x[field] + look.width[field] + kTextRoom);
    bottom = std::max(bottom, look.y[field] + look.height[field] + kTextRoom);
  }
  if (left > right) {
    // No text is a success: the zero size makes Draw return true without drawing, and an existing
    // texture is kept for later.
    width_ = height_ = 0;
    return true;
  }
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device) return false;
  const int width = right - left, height = bottom - top;
  // A texture large enough in both directions is used again; otherwise it is replaced.
  if (!texture_ || static_cast<int>(texture_->used_width) < width || static_cast<int>(texture_->used_height) < height) {
    Release();
    if (FAILED(D3D_CreateTexture(&texture_, static_cast<UINT>(width), static_cast<UINT>(height), D3DUSAGE_RENDERTARGET,
                                 D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT)) ||
        !texture_ || !texture_->Plain()) {
      Release();
      return false;
    }
    texture_->SetFileName(u"Slot texts");
  }
  left_ = left;
  top_ = top;
  // The whole texture's size, not the box's, so Draw maps it without scaling; what lies beyond the
  // box stays clear.
  width_ = static_cast<int>(texture_->used_width);
  height_ = static_cast<int>(texture_->used_height);
  IDirect3DSurface9* level = nullptr;
  if (FAILED(texture_->Plain()->GetSurfaceLevel(0, &level)) || !level) return false;
  // Made before the target changes, so that it records the screen's state and puts it back on
  // every return below.
  const kept_target_t kept(device);
  const bool target = SUCCEEDED(device->SetRenderTarget(0, level));
  // The device holds its own reference to a target that is set, so this one can go at once.
  level->Release();
  if (!target) return false;
  // The screen's depth buffer may be smaller than the texture or differ in multisampling, which
  // would make drawing fail; the texts need none.
  device->SetDepthStencilSurface(nullptr);
  const D3DVIEWPORT9 viewport{0, 0, static_cast<DWORD>(width_), static_cast<DWORD>(height_), 0.0f, 1.0f};
  device->SetViewport(&viewport);
  if (FAILED(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0))) return false;
  const scoped_render_state_t blend(D3DRS_ALPHABLENDENABLE, TRUE);
  const scoped_render_state_t source(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  const scoped_render_state_t dest(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  const scoped_render_state_t op(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  const scoped_render_state_t separate(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
  // With SRCALPHA here coverage would be squared, 0.5 becoming 0.25. With ONE it stays 0.5, and a
  // second layer of 0.5 over it gives 0.5 + 0.5 * 0.5 = 0.75.
  const scoped_render_state_t source_alpha(D3DRS_SRCBLENDALPHA, D3DBLEND_ONE);
  const scoped_render_state_t dest_alpha(D3DRS_DESTBLENDALPHA, D3DBLEND_INVSRCALPHA);
  const scoped_render_state_t op_alpha(D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD);
  const scoped_render_state_t depth(D3DRS_ZENABLE, D3DZB_FALSE);
  const scoped_render_state_t scissor(D3DRS_SCISSORTESTENABLE, FALSE);
  const scoped_render_state_t stencil(D3DRS_STENCILENABLE, FALSE);
  // Shifts the box's top left corner to the texture's origin: with left = -2 the texts are drawn 2
  // pixels further right, and Draw takes the shift back through left_ and top_.
  draw_texts(-left, -top);
  return true;
}

}  // namespace tovrane::frontend
