// The looks at the bosses and back at the player.
#include "battle/visit/look_camera.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/chains/timeline.h"
#include "battle/presentation/facade/interface.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "core/graphic/camera.h"
#include "core/input/held_keys.h"
#include "core/scene3d/has_3d.h"
#include "device/d3d/d3d_application.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::battle::visit {
namespace {

// NaN compares unequal even to itself, so a missing value has to be found with `std::isnan`, never
// with `==`.
constexpr float missing = look_request_t::none;
constexpr float degree_radians = 0.017453292f;  // pi / 180 in single precision
constexpr float move_seconds_slow = 1.0f;  // a view turned over longer than this turns slowly

// A missing angle stays NaN so that `given_or` can still replace it afterwards; 90 degrees becomes
// about 1.5708.
float to_radians(const float degrees) { return std::isnan(degrees) ? degrees : degrees * degree_radians; }
float given_or(const float value, const float fallback) { return std::isnan(value) ? fallback : value; }

// While the skip input is held the camera jumps.
float look_seconds(const float seconds) { return input_info::skip_held() ? 0.0f : seconds; }

// The commands of one look, one after another, after every chain that runs now on the facade's
// main chain; nothing is pushed without a facade.
class look_chain_t {
 public:
  // Without a facade `owner_` stays null and `push` does nothing, so the looks below need no test
  // of their own and still update the battle's fields.
  explicit look_chain_t(system_t& battle) {
    if (!battle.interface || battle.interface->impl == nullptr) return;
    owner_ = battle.interface->impl;
    tail_ = battle.interface->root()->join_tails();
  }
  // `make` builds the command over the facade's implementation.
  template <class Make>
  void push(Make&& make) {
    // `make` is called at once, inside this push, which is why the callers' lambdas may capture
    // locals by reference. Each node hangs on the one before it, so the commands run in the order
    // they were pushed.
    if (owner_ != nullptr) tail_ = tail_->push(std::forward<Make>(make)(*owner_));
  }

 private:
  Interface::implement_t* owner_ = nullptr;
  std::shared_ptr<driver::node_t> tail_;
};

// Goes through `facade_scene`, so the view can be read even when there is no facade to push
// commands to.
core::has_3d_t::context_t& look_view(system_t& battle) { return facade_scene(battle).part().context(); }

struct look_target_t {
  D3DXVECTOR3 point{0.0f, 0.0f, 0.0f};
  std::int32_t unit = 0;
};

// The player's world position and id; the origin and id 0 without a player.
look_target_t player_target(system_t& battle) {
  // The position is read when the look is requested; a player who moves before the chain gets
  // there does not change the target.
  const std::shared_ptr<unit::unit_t> player = battle.player();
  if (!player) return {};
  return {stratum::grid_to_world(player->area()), player->id};
}

// The centre, in cells (x, 0, row), of the corner cells of every boss with at least 1 HP that
// stands on the floor; none when there is none or the sphere routine refuses the points.
std::optional<D3DXVECTOR3> boss_centre(system_t& battle) {
  // The right and bottom edges are exclusive, so the last cell is one less: an area from 4 to 6
  // covers cells 4 and 5. The subtraction is done unsigned so that the smallest int wraps instead
  // of overflowing.
  const auto last = [](const std::int32_t end) {
    return static_cast<float>(static_cast<std::int32_t>(static_cast<std::uint32_t>(end) - 1u));
  };
  std::vector<D3DXVECTOR3> corners;
  for (const auto& [id, unit] : battle.units) {
    // HP is fractional, so a boss left with 0.5 HP counts as dead here.
    if (!unit || (unit->type & unit::type_bits::leader) == 0 || unit->hp_now() < 1.0) continue;
    const h_rect_t<int> area = unit->area();
    if (area.left == stratum::grid_none || area.top == stratum::grid_none) continue;
    const float x0 = static_cast<float>(area.left), y0 = static_cast<float>(area.top);
    const float x1 = last(area.right), y1 = last(area.bottom);
    // A boss on cells 4 to 5 and rows 7 to 8 adds (4, 7), (4, 8), (5, 7) and (5, 8), whose centre
    // is (4.5, 7.5). A boss of one cell adds the same point four times.
    corners.insert(corners.end(), {{x0, 0.0f, y0}, {x0, 0.0f, y1}, {x1, 0.0f, y0}, {x1, 0.0f, y1}});
  }
  D3DXVECTOR3 centre{};
  FLOAT radius = 0.0f;
  // An empty list is passed as a null pointer with a count of 0 and has no test of its own: it is
  // the routine's failure code that turns "no boss" into an empty result.
  if (FAILED(D3DXComputeBoundingSphere(corners.empty() ? nullptr : corners.data(), static_cast<DWORD>(corners.size()),
                                       sizeof(D3DXVECTOR3), &centre, &radius))) {
    return std::nullopt;
  }
  return centre;
}

// The field of view widened for the window's aspect (unchanged without a device record).
float widened_field_of_view(const float field_of_view) {
  const D3DApplication* const app = GetD3DApplication();
  if (app == nullptr) return field_of_view;
  return static_cast<float>(field_of_view * field_of_view_factor(app->window_aspect, app->projection_aspect));
}

}  // namespace

double field_of_view_factor(const double window_aspect, const double projection_aspect) {
  // The comparisons are negated so that a NaN aspect also ends here with 1, as does a projection
  // aspect of 0 that would otherwise divide.
  if (!(projection_aspect > 0.0) || !(window_aspect > projection_aspect)) return 1.0;
  const double r = std::pow(window_aspect / projection_aspect, 0.25);
  // `u` is 0 when the aspects are equal and 1 when the window is 256/81 times as wide as the
  // projection. There `r` is 4/3, `s` is 5.0625 and the factor 1.5. Nothing clamps `u`, so still
  // wider windows go past 1.5.
  const double u = (r - 1.0) / (std::pow(256.0 / 81.0, 0.25) - 1.0);
  const double s = 1.0 + (std::pow(1.5, 4.0) - 1.0) * u;
  // The factor is above 1 here, so raising it to the power below, about 1.56, can only enlarge it:
  // 1.5 becomes about 1.88.
  const double factor = std::pow(s, 0.25);
  // Projections narrower than 16:9 widen more.
  return projection_aspect < 16.0 / 9.0 ? std::pow(factor, std::pow(1.1173185, 4.0)) : factor;
}

D3DLIGHT9 look_light_record(const float intensity, const float distance) {
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {intensity, intensity, intensity, 1.0f};
  light.Position = {missing, missing, missing};
  // A distance of 10 gives a range of 100. The cap also catches a square that overflows to
  // infinity, and a NaN distance, since `fmin` returns its other argument then.
  light.Range = std::fmin(distance * distance, std::sqrt(FLT_MAX));
  light.Attenuation1 = 1.0f;
  return light;
}

bool look_boss(system_t& battle, const std::int32_t mode, const look_request_t& request) {
  look_chain_t chain(battle);
  // A copy taken before anything is pushed: the values that stand in for missing angles and
  // distance are those at the time of the call, not those when the chain reaches the command.
  const graphic::raw_camera_t camera = *look_view(battle).camera;
  chain.push([](Interface::implement_t& owner) { return Interface::end_regard(owner); });
  if (!std::isnan(request.light)) {
    // One token stands for the light across looks. A second look with a light passes the same
    // token again, and `look_player` is what gives it up.
    if (!battle.look_light) battle.look_light = std::make_shared<int>(0);
    const D3DLIGHT9 light = look_light_record(request.light, given_or(request.distance, camera.distance));
    chain.push([&battle, &light](Interface::implement_t& owner) {
      return Interface::make_light_callback(owner, battle.look_light, light, 0.5, 0.5);
    });
  }

  D3DXVECTOR3 target;
  if (mode == 0) {
    target = player_target(battle).point;
    target.x = given_or(request.x, target.x);
    target.z = given_or(request.z, target.z);
    target.y = given_or(request.height, target.y);
  } else {
    const std::optional<D3DXVECTOR3> centre = boss_centre(battle);
    // The end of the regard and the light pushed above stay queued when this returns false.
    if (!centre) return false;
    // The request's height shifts the row here, not the world height: a centre of (4.5, 7.5) with
    // `x` 1 and `height` -2 looks at (5.5, 5.5).
    target = stratum::fpoint_to_world({centre->x + given_or(request.x, 0.0f), centre->z + given_or(request.height, 0.0f)});
  }

  const float t = look_seconds(request.seconds);
  // Above one second the middle time grows only a third as fast: 4 seconds give 2, and 1 gives 1.
  // A missing duration stays NaN through all three.
  const float t2 = (t - 1.0f) / 3.0f + 1.0f;
  const D3DXVECTOR3 times(t, t2, t);
  chain.push([&target, &times](Interface::implement_t& owner) {
    return Interface::make_camera_callback2(owner, target, times);
  });
  if (!std::isnan(request.field_of_view_degrees)) {
    const float field_of_view = widened_field_of_view(to_radians(request.field_of_view_degrees));
    chain.push([field_of_view, t](Interface::implement_t& owner) {
      return Interface::make_lens_callback(owner, field_of_view, t);
    });
  }
  if (!std::isnan(request.yaw_degrees) || !std::isnan(request.pitch_degrees) || !std::isnan(request.distance)) {
    const D3DXVECTOR3 orbit(given_or(to_radians(request.yaw_degrees), camera.yaw),
                            given_or(to_radians(request.pitch_degrees), camera.pitch),
                            given_or(request.distance, camera.distance));
    // A slow turn is not an override of the camera's defaults: the look back restores them itself.
    if (t > move_seconds_slow) {
      chain.push([&orbit, &times](Interface::implement_t& owner) {
        return Interface::make_view_callback(owner, orbit, times);
      });
      // Tells `look_player` to send the loaded camera's own values instead of missing ones.
      battle.view_changed = true;
    } else {
      // Also taken when the duration is missing, since NaN is not greater than the limit.
      // `view_changed` is left as it was, so an earlier slow turn is still remembered.
      chain.push([&orbit, &times](Interface::implement_t& owner) {
        return Interface::make_orbit_each_callback(owner, orbit, times);
      });
    }
  }
  return true;
}

bool look_player(system_t& battle, const float seconds) {
  const float t = look_seconds(seconds);
  look_chain_t chain(battle);
  chain.push([](Interface::implement_t& owner) { return Interface::end_regard(owner); });
  if (battle.look_light) {
    // The battle's token is emptied at once, so a look requested before this command runs makes a
    // new light instead of reusing the one being released. Without a facade the lambda is not
    // called and the token goes at the end of this block.
    std::shared_ptr<void> light = std::exchange(battle.look_light, nullptr);
    chain.push([&light](Interface::implement_t& owner) { return Interface::release_at(owner, std::move(light)); });
  }
  chain.push([t](Interface::implement_t& owner) { return Interface::make_lens_pair_callback(owner, missing, missing, t); });
  const look_target_t target = player_target(battle);
  chain.push([&target, t](Interface::implement_t& owner) {
    return Interface::make_camera_callback(owner, target.point, target.unit, t);
  });

  const core::has_3d_t::context_t& view = look_view(battle);
  // Only this branch replaces a missing duration, with 1.5 times the loaded speed: a speed of 2
  // gives 3 seconds.
  if (!battle.view_changed) {
    // The overridden view values go back to the camera's defaults.
    const float time = std::isnan(t) ? 1.5f * view.loaded.camera_speeds[3] : t;
    chain.push([time](Interface::implement_t& owner) {
      return Interface::make_orbit_each_callback2(owner, D3DXVECTOR3(missing, missing, missing), time);
    });
    return true;
  }
  // Cleared when the commands are queued, not when they finish, so a second look back takes the
  // branch above unless another slow turn comes between.
  battle.view_changed = false;
  const SFieldCamera& home = view.loaded.camera;
  // Same order as the orbit in `look_boss`: yaw, pitch, distance.
  const D3DXVECTOR3 orbit(home.axis, home.angle, home.zoom);
  if (t > move_seconds_slow) {
    chain.push([&orbit, t](Interface::implement_t& owner) {
      return Interface::make_view_callback(owner, orbit, D3DXVECTOR3(t, t, t));
    });
  } else {
    chain.push([&orbit, t](Interface::implement_t& owner) {
      return Interface::make_orbit_each_callback2(owner, orbit, t);
    });
  }
  return true;
}

// The battle is itself a 3D part, which is what lets it stand in when the facade or its scene is
// absent.
core::has_3d_t& facade_scene(system_t& battle) {
  return battle.interface && battle.interface->scene3d ? *battle.interface->scene3d : battle;
}

}  // namespace tovrane::battle::visit
