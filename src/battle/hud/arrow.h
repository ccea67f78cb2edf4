// The target arrow: a flat band from one world point to another along a parabolic arc, its
// shaft widening towards a head that narrows to the tip, measured on the screen once when it is
// made (it does not follow later camera moves). One face shows the translucent fill colour, the
// other the rim colour, and a rim-coloured line outlines it. It draws in pass 7 of the 3D part,
// over the field drawn before it. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/node/render_node.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_line.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::Interface {

class arrow_t : public render::node_t {
 public:
  struct vertex_t {
    float x, y, z;
    D3DCOLOR colour;
  };
  static constexpr DWORD vertex_format = D3DFVF_XYZ | D3DFVF_DIFFUSE;
  static constexpr int segments = 30;
  // Below this straight length (world units) an arrow has no shape and draws nothing.
  static constexpr float shortest_length = 1e-4f;

  // The arrow from `start` to `end` rising `height` above the straight line at half way, in
  // colour `colour` (the fill is it at half its alpha, the rim its colour halved, opaque).
  arrow_t(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float height, D3DCOLOR colour);
  ~arrow_t();

  void render(const render::state_t& state) override;

  std::vector<vertex_t> front_vertices;  // fill colour
  std::vector<vertex_t> back_vertices;   // rim colour
  std::vector<std::uint16_t> indices;
  std::vector<D3DXVECTOR3> outline;  // closed
  ID3DXLine* line = nullptr;         // owned reference; null when it could not be made
  D3DCOLOR fill_colour;
  D3DCOLOR rim_colour;
  int head_sample = 0;  // N: the sample at which the head starts (1-29); 0 without a shape

 private:
  void build(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float height);
  static void on_device_reset(int phase, int succeeded, void* user);
};

// The height q(s) of the arc over the distance s along the straight line: the parabola through
// (0, 0), (length / 2, rise / 2 + height) and (length, rise).
class arc_profile_t {
 public:
  arc_profile_t(float length, float rise, float height);
  float operator()(float distance) const;

 private:
  float shift_ = 0.0f;  // keeps the first two pivots of the elimination away from zero
  float a_ = 0.0f, b_ = 0.0f, c_ = 0.0f;
};

// N: the sample at which the head starts, for an arc of that length and profile.
int arrow_head_sample(const arc_profile_t& profile, float length);

// An opaque red arrow listed in the 3D part's render list; it leaves the list when the last
// reference goes.
std::shared_ptr<arrow_t> make_arrow(render::container_t& render_list, const D3DXVECTOR3& start,
                                    const D3DXVECTOR3& end, float height);

}  // namespace tovrane::Interface
