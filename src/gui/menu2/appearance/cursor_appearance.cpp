// The standard blinking cursor.
#include "gui/menu2/appearance/cursor_appearance.h"

#include <algorithm>
#include <cmath>

#include "device/d3d/d3d_application.h"
#include "gui/menu2/base/device_states.h"
#include "gui/menu2/widgets/widgets.h"

namespace menu2 {

// Draws the cursor highlight as one untextured quad whose opacity follows a clock. SetSize marks
// the geometry dirty on a change, Update turns the size into local corners, and Draw projects and
// colours them. Draw does not call Update, so the owner runs UpdateIfDirty first. The clock grows
// in advance and returns to zero in OnCursorMoved.
void CCursorAppearance::SetSize(const float value[2]) {
  if (dirty || value[0] != size[0] || value[1] != size[1]) dirty = 1;
  size[0] = value[0];
  size[1] = value[1];
}

CStandardCursorAppearance::CStandardCursorAppearance() {
  for (D3DCOLOR& c : quad_colors) c = colors[0];
  CAdvancables::instance().Add(this);
}

void CStandardCursorAppearance::Update() {
  // A width of 20.3 gives a right edge of 19.5, which with the left edge at -0.5 covers exactly 20
  // pixels.
  const float right = std::trunc(size[0] + 0.5f) - 0.5f, bottom = std::trunc(size[1] + 0.5f) - 0.5f;
  positions[0] = D3DXVECTOR3(-0.5f, -0.5f, 0.0f);
  positions[1] = D3DXVECTOR3(right, -0.5f, 0.0f);
  positions[2] = D3DXVECTOR3(right, bottom, 0.0f);
  positions[3] = D3DXVECTOR3(-0.5f, bottom, 0.0f);
}

void CStandardCursorAppearance::OnCursorMoved() {
  // At time zero the cosine is 1, so a cursor that has just moved shows at full strength.
  blink_time = 0.0;
  const std::uint32_t color = colors[std::clamp(state, 0, 2)];
  for (D3DCOLOR& c : quad_colors) c = color;
}

std::uint32_t CStandardCursorAppearance::BlinkAlpha(const std::uint32_t alpha, const double t) {
  const double blinked = std::trunc(alpha / 255.0 * std::fabs(std::cos(2.0 * t)) * 255.0 + 0.5);
  return static_cast<std::uint32_t>(std::clamp(blinked, 0.0, 255.0));
}

void CStandardCursorAppearance::Draw(draw_param_t& param) {
  const std::uint32_t color = colors[std::clamp(state, 0, 2)];
  // The default colours of states 1 and 2 have zero alpha, so the cursor is not drawn in them.
  if (!(param.alpha > 0.0f) || (color >> 24) == 0) return;
  D3DCOLOR drawn[4];
  for (int k = 0; k < 4; ++k) {
    drawn[k] = quad_colors[k];
    if (!no_blink) drawn[k] = (BlinkAlpha(color >> 24, blink_time) << 24) | (color & 0x00FFFFFF);
  }
  if ((drawn[0] >> 24) == 0) return;
  IDirect3DDevice9* const device = tovrane::GetD3DDevice();
  if (!device) return;
  const hold_dest_blend_t blend(static_cast<DWORD>(dest_blend));
  const hold_texture_t texture(nullptr);
  const D3DXMATRIX* const m = param.GetTransform();
  for (int k = 0; k < 4; ++k) {
    D3DXVECTOR3 p;
    D3DXVec3TransformCoord(&p, &positions[k], m);
    // The owner's opacity multiplies the blinked alpha: 128 at opacity 0.5 is drawn as 64.
    vertices[k] = {p.x, p.y, 0.0f, 1.0f, ScaleAlpha(drawn[k], param.alpha)};
  }
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices, sizeof(vertex_t));
}

std::shared_ptr<CStandardCursorAppearance> make_standard_cursor_appearance() {
  return std::make_shared<CStandardCursorAppearance>();
}

}  // namespace menu2
