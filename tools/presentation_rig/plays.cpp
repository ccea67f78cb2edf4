// The rig's plays.
#include "presentation_rig/plays.h"

#include <algorithm>

#include "battle/presentation/chains/command.h"
#include "battle/stratum/grid.h"

namespace presentation_rig {
namespace {

double play_idle(rig_t& rig) {
  const tovrane::stratum::floor_t* const floor = rig.system.floor.floor.get();
  if (!floor || floor->roomRects.empty()) return -1.0;
  const auto area = [](const tovrane::h_rect_t<int>& r) { return (r.right - r.left) * (r.bottom - r.top); };
  const tovrane::h_rect_t<int> room = *std::max_element(
      floor->roomRects.begin(), floor->roomRects.end(),
      [&area](const auto& a, const auto& b) { return area(a) < area(b); });
  const D3DXVECTOR3 middle = tovrane::stratum::fpoint_to_world(tovrane::stratum::grid_rect_center(room));
  rig.look_at(middle);

  tovrane::Interface::interface_t& facade = rig.make_interface();
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  light.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
  light.Position = {middle.x, middle.y + 10.0f, middle.z};
  light.Range = 150.0f;  // lit per vertex: the room's far corners must be in range
  light.Attenuation0 = 0.2f;
  light.Attenuation1 = 0.01f;
  auto holder = std::make_shared<int>(0);
  facade.impl->light(holder, light, 0.5, 0.5);
  // The holder goes when the light has shone for a second.
  facade.root()
      ->push(facade.wait_time(1.0))
      ->push(std::make_shared<tovrane::Interface::callback_t>(*facade.impl,
                                                               [holder]() mutable { holder.reset(); }));
  return 1.5;
}

}  // namespace

double start_play(const std::string& name, rig_t& rig) {
  if (name == "idle") return play_idle(rig);
  return -1.0;
}

}  // namespace presentation_rig
