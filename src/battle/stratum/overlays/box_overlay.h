// Filled boxes on chosen cells: quads projected to the screen and drawn as pre-transformed
// triangles by two drawers (depth-tested, and faintly through everything), whose alpha pulses
// with the scene's time. Boxes are drawn in runs of at most 16,384 so that their 16-bit indices
// never wrap.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/stratum/grid_types.h"
#include "battle/stratum/overlays/line_overlay.h"
#include "core/node/advancer.h"
#include "core/node/draw_node.h"

namespace tovrane::stratum {
class floor_t;
}

namespace tovrane::stratum::implement_t {

inline constexpr D3DCOLOR cell_box_colour = 0x80FF4000;
// The most boxes one indexed draw takes: their vertices fill the 16-bit index range.
inline constexpr std::size_t boxes_per_draw = 16384;

class base_box_n : public draw::node_t {
 public:
  class drawer_t final : public draw::node_t, public advancer::node_t {
   public:
    drawer_t(std::int32_t priority, std::int32_t colour_index, std::uint8_t depth_test, base_box_n* owner);
    void draw(const draw::state_t& state) override;
    // While the scene runs: phase += 2 x frame time, factor = |cos(phase)|.
    void advance(const advancer::state_t& state) override;

    std::int32_t colour_index;  // which of the owner's colours
    std::uint8_t depth_test;
    double phase = 0.0;
    double factor = 1.0;
    base_box_n* owner;
  };

  struct vertex_t {
    float x = 0.0f, y = 0.0f, z = 0.0f, rhw = 1.0f;
    D3DCOLOR diffuse = 0xFFFFFFFF;
  };
  static_assert(sizeof(vertex_t) == 20);

  base_box_n(const std::weak_ptr<base_box_n>& self, const floor_t& floor, const D3DXVECTOR3* corners,
             std::int32_t boxes, D3DCOLOR colour);

  // Projects when the camera moved and keeps the boxes with a corner on the screen.
  void prepare(const draw::state_t& state) override;
  void draw(const draw::state_t& /*state*/) override {}

  std::uint32_t seen_revision = 0;
  const D3DXVECTOR3* corners;  // four a box
  std::int32_t corner_count;
  std::vector<D3DXVECTOR3> projected;
  D3DCOLOR colours[2];
  std::vector<vertex_t> vertices;
  std::vector<std::uint16_t> indices;
  std::shared_ptr<drawer_t> drawers[2];
};

class base_box_t : public base_box_n, public declare_primitive_t<4> {
 public:
  base_box_t(const std::weak_ptr<base_box_n>& self, const floor_t& floor, const std::vector<D3DXVECTOR3>& corners,
             const D3DCOLOR colour)
      : base_box_n(self, floor, corners.data(), static_cast<std::int32_t>(corners.size() / 4), colour) {}
};

class raw_grid_box_t : public unique_source_t<4>, public base_box_t {
 public:
  raw_grid_box_t(const std::weak_ptr<raw_grid_box_t>& self, const floor_t& floor,
                 std::vector<horizontal_t<int>> cells, D3DCOLOR colour);

  const std::vector<horizontal_t<int>> cells;
};

}  // namespace tovrane::stratum::implement_t
