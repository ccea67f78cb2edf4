// A straight line between two points, drawn antialiased by the device's line object, which is
// told of every device reset.
#pragma once

#include <vector>

#include "core/node/draw_node.h"
#include "gui/widget/widget_base.h"
#include "platform/d3dx/d3dx9_line.h"

namespace tovrane::widget {

class aa_line_drawer_t {
 public:
  aa_line_drawer_t();
  ~aa_line_drawer_t();
  aa_line_drawer_t(const aa_line_drawer_t&) = delete;
  aa_line_drawer_t& operator=(const aa_line_drawer_t&) = delete;

  // Nothing without points, line object or a visible colour; the points are snapped to whole
  // pixels (halves to even) with the state's snap flag, and not moved by half a pixel.
  void draw(const draw::state_t& state, const D3DXVECTOR2* points, float width, D3DCOLOR color);

  ID3DXLine* line() const { return line_; }

 private:
  static void OnReset(int phase, int succeeded, void* user);

  ID3DXLine* line_ = nullptr;
  std::vector<D3DXVECTOR2> points_;
};

class line_segment_t : public draw::node_t,
                       public aa_line_drawer_t,
                       public writable_color_t<line_segment_t>,
                       public writable_width_t<line_segment_t> {
 public:
  line_segment_t(const D3DXVECTOR2& from, const D3DXVECTOR2& to, D3DCOLOR color, float width, double alpha);

  void draw(const draw::state_t& state) override;

  D3DXVECTOR2 ends[2];
};

}  // namespace tovrane::widget
