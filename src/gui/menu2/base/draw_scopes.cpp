// The 2D drawing scope, the clip scope and the restore holders.
#include "gui/menu2/base/draw_scopes.h"

#include "device/d3d/d3d_application.h"
#include "device/d3d/texture.h"

namespace menu2 {

// Changes device states and device-layer globals for the life of a scope and puts them back at its
// end. Most classes here read in the constructor and write in the destructor. The clip scope does
// more: it saves scissor and viewport up front, Apply picks one of them to limit drawing, and
// SetRect goes back to the saved state before applying another rectangle.
texture_filter_holder_t::texture_filter_holder_t(const D3DTEXTUREFILTERTYPE filter) : min_(filter), mag_(filter) {}

divisor_holder_t::divisor_holder_t(const bool hold_at_one) : saved_(tovrane::GetTextureSizeDivisor()) {
  if (hold_at_one) tovrane::SetTextureSizeDivisor(1);
}

divisor_holder_t::~divisor_holder_t() { tovrane::SetTextureSizeDivisor(saved_ == 0 ? 1 : saved_); }

depth_2d_holder_t::depth_2d_holder_t() : saved_(tovrane::GetDraw2DDepth()) {}

// Delegating first saves the old depth before the new one replaces it.
depth_2d_holder_t::depth_2d_holder_t(const float depth) : depth_2d_holder_t() { tovrane::SetDraw2DDepth(depth); }

depth_2d_holder_t::~depth_2d_holder_t() { tovrane::SetDraw2DDepth(saved_); }

scissor_rect_holder_t::scissor_rect_holder_t() {
  if (IDirect3DDevice9* const device = tovrane::GetD3DDevice())
    was_saved_ = SUCCEEDED(device->GetScissorRect(&saved_));
}

scissor_rect_holder_t::~scissor_rect_holder_t() {
  IDirect3DDevice9* const device = tovrane::GetD3DDevice();
  if (device && was_saved_) device->SetScissorRect(&saved_);
}

hold_index_buffer_t::hold_index_buffer_t() {
  IDirect3DDevice9* const device = tovrane::GetD3DDevice();
  if (!device) return;
  was_saved_ = SUCCEEDED(device->GetIndices(&saved_));
  // Unbinds even when the read failed; in that case the destructor leaves the buffer unbound.
  device->SetIndices(nullptr);
}

hold_index_buffer_t::~hold_index_buffer_t() {
  IDirect3DDevice9* const device = tovrane::GetD3DDevice();
  if (device && was_saved_) device->SetIndices(saved_);
  if (saved_) saved_->Release();
}

hold_fvf_t::hold_fvf_t() {
  if (IDirect3DDevice9* const device = tovrane::GetD3DDevice()) was_saved_ = SUCCEEDED(device->GetFVF(&saved_));
}

hold_fvf_t::~hold_fvf_t() {
  IDirect3DDevice9* const device = tovrane::GetD3DDevice();
  if (device && was_saved_) device->SetFVF(saved_);
}

draw_2d_scope_t::draw_2d_scope_t(const bool linear) : filter_(linear ? D3DTEXF_LINEAR : D3DTEXF_POINT) {}

namespace {

bool DeviceHasScissorTest() {
  const tovrane::D3DApplication* const app = tovrane::GetD3DApplication();
  return app && (app->caps.RasterCaps & D3DPRASTERCAPS_SCISSORTEST) != 0;
}

}  // namespace

clip_scope_t::clip_scope_t(const RECT* const rect) : rect_(rect) {
  IDirect3DDevice9* const device = tovrane::GetD3DDevice();
  if (!device) return;
  // Without the capability both saved marks stay false, which sends Apply to the viewport.
  if (DeviceHasScissorTest()) {
    scissor_test_saved_ = SUCCEEDED(device->GetRenderState(D3DRS_SCISSORTESTENABLE, &saved_scissor_test_));
    scissor_rect_saved_ = SUCCEEDED(device->GetScissorRect(&saved_scissor_));
  }
  // Saved even when the scissor test is available, because Apply falls back to the viewport if a
  // scissor call fails.
  viewport_saved_ = SUCCEEDED(device->GetViewport(&saved_viewport_));
  Apply();
}

clip_scope_t::~clip_scope_t() { Restore(); }

void clip_scope_t::SetRect(const RECT* const rect) {
  // Restoring first makes the new rectangle replace the old one. With a null rectangle Apply does
  // nothing, so the states found at construction stay in force.
  Restore();
  rect_ = rect;
  pending_ = -1;
  Apply();
}

void clip_scope_t::Apply() {
  IDirect3DDevice9* const device = tovrane::GetD3DDevice();
  if (!device || !rect_ || pending_ == 0) return;
  // Marked before the attempt, so one rectangle is tried once whatever the outcome; SetRect resets
  // the mark.
  pending_ = 0;
  // The rectangle is set before the test is enabled, so the test does not start with an old
  // rectangle. The saved marks are required because a scissor state that could not be read could
  // not be put back.
  if (scissor_test_saved_ && scissor_rect_saved_ && SUCCEEDED(device->SetScissorRect(rect_)) &&
      SUCCEEDED(device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE))) {
    scissor_applied_ = true;
    if (viewport_applied_) RestoreViewport();
    return;
  }
  if (!viewport_saved_) return;
  D3DVIEWPORT9 viewport{};
  // The viewport takes a size instead of far edges: left 100, top 50, right 300, bottom 200
  // becomes 200 by 150 at (100, 50).
  viewport.X = static_cast<DWORD>(rect_->left);
  viewport.Y = static_cast<DWORD>(rect_->top);
  viewport.Width = static_cast<DWORD>(rect_->right - rect_->left);
  viewport.Height = static_cast<DWORD>(rect_->bottom - rect_->top);
  viewport.MinZ = 0.0f;
  viewport.MaxZ = 1000.0f;
  if (SUCCEEDED(device->SetViewport(&viewport))) {
    viewport_applied_ = true;
    if (scissor_applied_) RestoreScissor();
  }
}

void clip_scope_t::RestoreScissor() {
  IDirect3DDevice9* const device = tovrane::GetD3DDevice();
  if (!device) return;
  // Goes by what was saved, not by scissor_applied_, so a rectangle that was set before enabling
  // the test failed is put back as well.
  if (scissor_rect_saved_) device->SetScissorRect(&saved_scissor_);
  if (scissor_test_saved_) device->SetRenderState(D3DRS_SCISSORTESTENABLE, saved_scissor_test_);
  scissor_applied_ = false;
}

void clip_scope_t::RestoreViewport() {
  IDirect3DDevice9* const device = tovrane::GetD3DDevice();
  if (device && viewport_saved_) device->SetViewport(&saved_viewport_);
  viewport_applied_ = false;
}

void clip_scope_t::Restore() {
  RestoreScissor();
  RestoreViewport();
}

}  // namespace menu2
