// The textured frame around a pointed rectangle: a shadow on the floor and a frame raised above
// it, drawn in two alpha-tested passes amid the 3D layers, and the frame once more, faintly and
// untested, after them, so it shows through whatever stands in front.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/stratum/grid_types.h"
#include "core/node/draw_node.h"
#include "device/d3d/graphic_texture.h"

namespace tovrane::stratum {
class floor_t;
}

namespace tovrane::stratum::implement_t {

// The frame texture (file kind 17).
inline constexpr char16_t enclosed_frame_texture[] = u"battle\\waku02b";

class grid_enclosed_t {
 public:
  struct vertex_t {
    float x, y, z;
    D3DCOLOR diffuse;
    float u, v;
  };
  static_assert(sizeof(vertex_t) == 24);

  class drawer_t : public draw::node_t {
   public:
    drawer_t(draw::priority_id priority, const grid_enclosed_t* owner) : node_t(priority), owner(owner) {}

    const grid_enclosed_t* owner;
  };
  // The shadow and the frame, depth-tested: the opaque texels writing depth, then the soft ones.
  class lo_t final : public drawer_t {
   public:
    explicit lo_t(const grid_enclosed_t* owner);
    void draw(const draw::state_t& state) override;
  };
  // The faint frame, untested.
  class hi_t final : public drawer_t {
   public:
    explicit hi_t(const grid_enclosed_t* owner);
    void draw(const draw::state_t& state) override;
  };

  grid_enclosed_t(const floor_t& floor, const h_rect_t<int>& rect);

  std::shared_ptr<graphic::file_texture_t> texture;
  vertex_t vertices[12];  // shadow 0-3, frame 4-7, faint frame 8-11
  std::shared_ptr<lo_t> lo;
  std::shared_ptr<hi_t> hi;
};

}  // namespace tovrane::stratum::implement_t
