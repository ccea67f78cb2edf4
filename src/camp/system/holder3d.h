// The camp's 3D part, made by the camp's data bridge on its first request: a 3D part attached to
// the camp core with the camp's perspective and camera, drawn before every other draw node,
// and, for a facility with a picture of its own, that picture as the screen's background.
// Main thread only.
#pragma once

#include <array>
#include <memory>

#include "data/bridge/camp_io.h"

namespace tovrane {
class D3DTexture;
}

namespace tovrane::camp {

class camp_holder3d_t : public camp_io_t::holder3d_t {
 public:
  // A screen vertex of the background quad: position with reciprocal w, colour, one UV set.
  struct vertex_t {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
  };
  static_assert(sizeof(vertex_t) == 28);
  static constexpr std::int32_t kDrawPriority = static_cast<std::int32_t>(0x80000001u);
  static constexpr DWORD kVertexFormat = 0x144;  // XYZRHW | DIFFUSE | TEX1

  camp_holder3d_t(const std::weak_ptr<camp_holder3d_t>& self, system_t& system);
  ~camp_holder3d_t() override;

  // The 3D part's layers, then the identity world transform.
  void draw(const draw::state_t& state) override;
  // The background picture on layer 0.
  void draw_layer(core::has_3d_t::LAYER layer);

  D3DTexture* background() const { return background_; }
  const std::array<vertex_t, 4>& quad() const { return quad_; }

 private:
  D3DTexture* background_ = nullptr;
  std::array<vertex_t, 4> quad_{};
};

// The maker the camp's data bridge calls (`set_make_camp_io_holder3d`).
std::shared_ptr<camp_io_t::holder3d_t> make_camp_io_holder3d(system_t& system);
// Installs the camp's hooks into the data bridge; called once at start-up.
void install_camp_system();

}  // namespace tovrane::camp
