// A puppet's round shadow: a quad on the ground under the puppet (or under the centre of its
// shadow points), added once per mesh frame to the scene's one shared shadow mesh. Its strength
// grows with the puppet's size; alphas above 255 draw the quad several times.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/graphic/vertices.h"
#include "platform/d3dx/d3dx9_math.h"
#include "puppet/implement/implement.h"
#include "puppet/locaters/locater.h"

namespace tovrane::core::ROUND_SHADOW {
class shadow_t;
}

namespace tovrane::puppet {

struct implement_t::shadow_t {
  using vertex_t = graphic::textured_vertex_t<graphic::l_vertex_t>;

  shadow_t(std::shared_ptr<core::ROUND_SHADOW::shadow_t> mesh, std::vector<std::unique_ptr<locater_t>> points,
           const D3DXVECTOR3& offset, float base_size, float percentage);
  ~shadow_t();

  // The draw alpha: v = (int)(alpha x strength) drawn in as few passes of at most 255 as
  // hold it, each pass v / passes.
  void set_alpha(std::int32_t alpha);
  // Places the quad at the centre of the points (or `position`) for a puppet of `size`, and adds
  // it to the mesh once per mesh frame while its alpha is above 8.
  void update(const D3DXVECTOR3& position, float size);

  std::shared_ptr<core::ROUND_SHADOW::shadow_t> mesh;
  std::vector<std::unique_ptr<locater_t>> points;
  std::vector<D3DXVECTOR3> point_positions;  // scratch
  float percentage;
  std::int32_t alpha_in = 0;
  float strength = 1.0f;
  std::uint32_t colour = 0;
  std::int32_t passes = 1;
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 offset;
  bool has_offset;
  float size = 0.0f;
  float base_size;
  D3DXMATRIX transform;
  std::uint32_t mesh_frame = 1;
  std::array<vertex_t, 4> quad;
  // Set by the puppet's preparation.
  D3DXVECTOR3 input_position{0.0f, 0.0f, 0.0f};
  float input_size = 0.0f;
};

// The shared shadow mesh while any shadow holds it, else a new one with the texture
// "battle\shadow" (bitmap kind) that `register_mesh` is called with.
std::shared_ptr<core::ROUND_SHADOW::shadow_t> shared_shadow_mesh(
    const std::function<void(const std::shared_ptr<core::ROUND_SHADOW::shadow_t>&)>& register_mesh);

}  // namespace tovrane::puppet
