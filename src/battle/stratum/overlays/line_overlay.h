// Line overlays on the battle floor: polylines of world points drawn with a Direct3D extension
// line by two drawers, clearly (depth-tested) where nothing stands in front of them and faintly
// (untested) through everything else. The points are projected again only when the camera
// moved, and only polylines with a point on the screen are handed to the line.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/node/draw_node.h"
#include "gui/menu2/releaser.h"
#include "platform/d3dx/d3dx9_line.h"

namespace tovrane::stratum {
class floor_t;
}

namespace tovrane::stratum::implement_t {

// Points per primitive: 2 for segments, 5 for closed squares, 4 for the corners of a box.
template <int N>
struct declare_primitive_t {
  static constexpr std::int32_t points_per_primitive = N;
};

// An overlay whose point list is shared (the floor object holds it too).
template <int N>
struct shared_source_t {
  explicit shared_source_t(std::shared_ptr<const std::vector<D3DXVECTOR3>> points) : source(std::move(points)) {}
  std::shared_ptr<const std::vector<D3DXVECTOR3>> source;
};

// An overlay that owns its point list.
template <int N>
struct unique_source_t {
  explicit unique_source_t(std::vector<D3DXVECTOR3> points) : source(std::move(points)) {}
  std::vector<D3DXVECTOR3> source;
};

// The priority of an overlay's node and full-pass drawer for priority argument p.
constexpr draw::priority_id full_pass_priority(const std::int32_t p) {
  return static_cast<draw::priority_id>(static_cast<std::uint32_t>(p) + 0x80000005u);
}

template <int N>
class base_line_t;

template <>
class base_line_t<0> : public draw::node_t {
 public:
  // Draws the owner's visible polylines in the drawer's colour, with depth writing off and the
  // depth test set to its byte.
  class drawer_t final : public draw::node_t {
   public:
    drawer_t(draw::priority_id priority, D3DCOLOR colour, std::uint8_t depth_test, const base_line_t<0>* owner);
    void draw(const draw::state_t& state) override;

    D3DCOLOR colour;
    std::uint8_t depth_test;
    const base_line_t<0>* owner;
  };

  // Makes the line on the application's device (none without one: the overlay then draws
  // nothing), lists itself and its two drawers in the floor's draw list and listens for
  // device resets.
  base_line_t(const std::weak_ptr<base_line_t>& self, const floor_t& floor, const D3DXVECTOR3* world_points,
              std::int32_t polylines, std::int32_t points_per_polyline, D3DCOLOR colour, std::int32_t p);
  ~base_line_t();

  void prepare(const draw::state_t& state) override;
  void draw(const draw::state_t& /*state*/) override {}

  std::unique_ptr<ID3DXLine, smart_ptr::releaser_t> line;
  std::uint32_t seen_revision = 0;  // the camera record's revision at the last projection
  std::int32_t points_per_polyline;
  const D3DXVECTOR3* world_points;
  std::int32_t point_count;
  std::vector<D3DXVECTOR3> projected;
  std::vector<D3DXVECTOR3> visible;  // world points of the polylines on the screen
  std::shared_ptr<drawer_t> drawers[2];
  D3DCOLOR colour;

 private:
  static void on_device_reset(int phase, int succeeded, void* user);
};

template <int N>
class base_line_t : public base_line_t<0>, public declare_primitive_t<N> {
 public:
  base_line_t(const std::weak_ptr<base_line_t<0>>& self, const floor_t& floor, const std::vector<D3DXVECTOR3>& points,
              const D3DCOLOR colour, const std::int32_t p)
      : base_line_t<0>(self, floor, points.data(), static_cast<std::int32_t>(points.size() / N), N, colour, p) {}
};

}  // namespace tovrane::stratum::implement_t
