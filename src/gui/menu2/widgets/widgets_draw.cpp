// The registry's Draw: widgets from the lowest group up. With a stencil buffer and more than
// one group on screen, a mask pass first writes each widget's covered pixels into the stencil
// (higher groups get higher references, the focused group the highest), and the colour pass
// then draws each widget of a lower group only where nothing higher covers it.
#include <algorithm>

#include "device/d3d/d3d_application.h"
#include "gui/menu2/base/device_states.h"
#include "gui/menu2/base/draw_scopes.h"
#include "gui/menu2/base/global_lock.h"
#include "gui/menu2/test_controls.h"
#include "gui/menu2/widgets/widgets.h"

namespace menu2 {
namespace {

// The stencil's largest value for a depth-stencil format, or 0 when it has none we use.
std::int32_t StencilMaximum(const D3DFORMAT format) {
  switch (format) {
    case D3DFMT_D15S1: return 1;
    case D3DFMT_D24S8: return 255;
    case D3DFMT_D24X4S4: return 15;
    default: return 0;
  }
}

void ClearStencil(IDirect3DDevice9* const device) { device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0); }

}  // namespace

void CWidgets::Draw() {
  IDirect3DDevice9* const device = tovrane::GetD3DDevice();
  if (!device) return;
  if (entries.empty()) {
    DrawShownBalloon();
    return;
  }
  {
    const global_lock_scope_t lock;
    const draw_2d_scope_t scope(false);
    ProbeStencil();
    const int groups = stencil_state == 1 ? CountDrawnGroups() : 0;
    if (groups > 1) {
      DrawLayered(groups);
      return;
    }
    DrawPlain();
  }
  // Plain drawing: the balloon comes after the 2D scope and the lock have ended.
  DrawShownBalloon();
}

void CWidgets::ProbeStencil() {
  if (stencil_state != 0) return;
  stencil_state = -1;
  stencil_maximum = 0;
  IDirect3DSurface9* surface = nullptr;
  if (FAILED(tovrane::GetD3DDevice()->GetDepthStencilSurface(&surface)) || !surface) return;
  D3DSURFACE_DESC desc{};
  const HRESULT hr = surface->GetDesc(&desc);
  surface->Release();
  const std::int32_t maximum = SUCCEEDED(hr) ? StencilMaximum(desc.Format) : 0;
  if (maximum == 0) return;
  stencil_state = 1;
  stencil_maximum = maximum;
}

bool CWidgets::IsDrawable(const CWidget* const w) const {
  return w->last_drawn != frame_stamp && w->IsVisible() && w->group >= draw_floor_group;
}

int CWidgets::CountDrawnGroups() const {
  int changes = 0;
  bool first = true;
  std::uint32_t group = 0;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const CWidget* const w = it->item;
    if (!w || !IsDrawable(w)) continue;
    if (first || w->group != group) ++changes;
    first = false;
    group = w->group;
  }
  return changes;
}

void CWidgets::DrawLayered(const int group_changes) {
  IDirect3DDevice9* const device = tovrane::GetD3DDevice();
  ClearStencil(device);
  {
    const hold_alpha_test_t alpha_test(TRUE);
    const hold_alpha_func_t alpha_func(D3DCMP_GREATER);
    const hold_alpha_ref_t alpha_ref(0);
    const hold_z_enable_t z_enable(TRUE);
    const hold_z_write_t z_write;
    const hold_z_func_t z_func(D3DCMP_NEVER);
    const hold_stencil_enable_t stencil(TRUE);
    const hold_stencil_mask_t mask;
    const hold_stencil_write_mask_t write_mask;
    const hold_stencil_func_t func;
    const hold_stencil_fail_t fail;
    const hold_stencil_zfail_t zfail(D3DSTENCILOP_REPLACE);
    const hold_stencil_pass_t pass;
    const hold_stencil_ref_t ref;

    const std::int32_t maximum = stencil_maximum;
    const std::int32_t top = std::max(maximum - 1, 0);
    // Walks the drawable widgets from the lowest up with the reference of their group.
    auto each = [&](auto&& draw) {
      std::int32_t r = std::max(maximum - group_changes, 1);
      bool first = true;
      std::uint32_t group = 0;
      Walk(true, [&](CWidget* const w) {
        if (!IsDrawable(w)) return true;
        if (first || w->group != group) r = std::min(r + 1, top);
        first = false;
        group = w->group;
        const std::shared_ptr<CWidget> hold = w->weak_from_this().lock();
        draw(w, r);
        return true;
      });
    };
    each([&](CWidget* const w, const std::int32_t r) {
      device->SetRenderState(D3DRS_STENCILREF, static_cast<DWORD>(w->IsFocused() ? maximum : r));
      w->last_drawn = frame_stamp;
      w->Draw(true);
      --w->last_drawn;  // drawn again by the colour pass
    });
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    each([&](CWidget* const w, const std::int32_t r) {
      if (w->IsFocused()) {
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
      } else {
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_GREATEREQUAL);
        device->SetRenderState(D3DRS_STENCILREF, static_cast<DWORD>(r));
      }
      w->last_drawn = frame_stamp;
      w->Draw(false);
    });
    ClearStencil(device);
    DrawShownBalloon();
  }
}

void CWidgets::DrawPlain() {
  Walk(true, [&](CWidget* const w) {
    if (!IsDrawable(w)) return true;
    const std::shared_ptr<CWidget> hold = w->weak_from_this().lock();
    w->last_drawn = frame_stamp;
    w->Draw(false);
    return true;
  });
}

namespace {
std::function<void()>& BalloonDrawProbe() {
  static std::function<void()> probe;
  return probe;
}
}  // namespace

void CWidgets::DrawShownBalloon() {
  if (!shown_balloon) return;
  if (BalloonDrawProbe()) BalloonDrawProbe()();
  const hold_z_enable_t z_enable(FALSE);
  const hold_z_write_t z_write;
  const hold_z_func_t z_func(D3DCMP_LESSEQUAL);
  const hold_alpha_test_t alpha_test(TRUE);
  const hold_alpha_func_t alpha_func(D3DCMP_GREATER);
  const hold_alpha_ref_t alpha_ref(0);
  // The balloon sets its own addressing and blending; they come back too.
  const hold_address_u_t address_u(D3DTADDRESS_WRAP);
  const hold_address_v_t address_v(D3DTADDRESS_WRAP);
  const hold_alpha_blend_t alpha_blend;
  const hold_src_blend_t src_blend;
  const hold_dest_blend_t dest_blend(D3DBLEND_INVSRCALPHA);
  const texture_filter_holder_t filter(D3DTEXF_POINT);
  const depth_2d_holder_t depth(0.0f);
  CBalloon::Draw(shown_balloon.get());
}

namespace test {
void SetBalloonDrawProbe(std::function<void()> probe) { BalloonDrawProbe() = std::move(probe); }

void ResetStencilProbe() {
  CWidgets& registry = CWidgets::instance();
  registry.stencil_state = 0;
  registry.stencil_maximum = 0;
}
}  // namespace test

}  // namespace menu2
