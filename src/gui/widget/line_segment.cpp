// The antialiased line drawer and the line segment.
#include "gui/widget/line_segment.h"

#include "device/d3d/d3d_application.h"
#include "gui/widget/widget_draw.h"
#include "tlib/rounding.h"

namespace tovrane::widget {

// Draws a line through a D3DX line object that each drawer owns. The constructor creates it and
// registers for device resets, and the destructor undoes both. A draw brings the two points to the
// screen by the state's transform, snaps them if asked and hands them over; the line segment adds
// its ends, width and combined alpha. If creation fails the pointer stays null, and drawing and
// resets do nothing. The callback holds the drawer's address, so a drawer must not move.
aa_line_drawer_t::aa_line_drawer_t() {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (device && SUCCEEDED(D3DXCreateLine(device, &line_)) && line_) {
    line_->SetAntialias(TRUE);
  } else {
    line_ = nullptr;
  }
  D3DApplication::AddResetCallback(&aa_line_drawer_t::OnReset, this);
}

aa_line_drawer_t::~aa_line_drawer_t() {
  // Unregistered before the release, so that no reset can reach a destroyed drawer.
  D3DApplication::RemoveResetCallback(&aa_line_drawer_t::OnReset, this);
  if (line_) line_->Release();
}

void aa_line_drawer_t::OnReset(const int phase, int /*succeeded*/, void* const user) {
  ID3DXLine* const line = static_cast<aa_line_drawer_t*>(user)->line_;
  if (!line) return;
  // Phase 0 comes before the reset, when the line must give up its device resources; other phases
  // let it take them again.
  if (phase == 0) {
    line->OnLostDevice();
  } else {
    line->OnResetDevice();
  }
}

void aa_line_drawer_t::draw(const draw::state_t& state, const D3DXVECTOR2* points, const float width,
                            const D3DCOLOR color) {
  if (!points || !visible(color) || !line_) return;
  points_.resize(2);
  // The points are already final in a shared view or without a transform.
  if (is_shared_view(state) || !state.transform) {
    points_[0] = points[0];
    points_[1] = points[1];
  } else {
    D3DXVec2TransformCoordArray(points_.data(), sizeof(D3DXVECTOR2), points, sizeof(D3DXVECTOR2),
                                state.transform.get(), 2);
  }
  line_->SetWidth(width);
  // Snapping follows the transform, because only then are the points in pixels; 10.5 becomes 10
  // and 11.5 becomes 12.
  if (state.pixel_snap) {
    for (D3DXVECTOR2& p : points_) {
      p.x = round_even_float(p.x);
      p.y = round_even_float(p.y);
    }
  }
  line_->Draw(points_.data(), 2, color);
}

line_segment_t::line_segment_t(const D3DXVECTOR2& from, const D3DXVECTOR2& to, const D3DCOLOR color, const float width,
                               const double alpha)
    : ends{from, to} {
  color_ = color;
  alpha_ = alpha;
  width_ = width;
}

void line_segment_t::draw(const draw::state_t& state) {
  // Written as negations so that a NaN alpha also draws nothing.
  if (!(state.alpha > 0.0) || !(alpha_ > 0.0)) return;
  // The qualified name is needed: this class's own draw hides the drawer's.
  aa_line_drawer_t::draw(state, ends, width_, scale_alpha(color_, alpha_, state.alpha));
}

}  // namespace tovrane::widget
