/*
 * Moves two kinds of figure between the points of an effect request, one node per flight.
 * Construction copies the endpoints and duration, fits the arcs over a flight fraction of 0 to 1
 * and puts the puppet at its start. Each running frame then adds its delta to `elapsed`, turns
 * that into a fraction and places the puppet. On arrival the node snaps to the exact final point
 * and calls `suicide`. The two functions at the end build a node and hand it to the core.
 */
#include "battle/presentation/effects/fly.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "core/scene/core.h"
#include "data/config/bt_config.h"
#include "tlib/tagged/data_file_errors.h"

namespace tovrane::Interface {
namespace {

constexpr std::int32_t fly_kind_model = 'M';
constexpr std::int32_t fly_kind_sprite = 'S';
constexpr float swell_peak = 1.25f;

const wstring_t& item_sprite() {
  static const wstring_t name(u"BATTLE\\ITEM");
  return name;
}

// The animation key of a wide name, in the thread's code page.
string_t anime_key(const wstring_t& name) {
  return string_t(wide_to_narrow(std::u16string(name.c_str(), static_cast<std::size_t>(name.length()))).c_str());
}

// A puppet handle that made nothing counts as no puppet.
std::shared_ptr<puppet::puppet_t> made_or_null(std::shared_ptr<puppet::puppet_t> puppet) {
  // Resetting here lets the constructors and `place` test just the pointer, not the state of the
  // handle behind it.
  if (puppet && !*puppet) puppet.reset();
  return puppet;
}

// `t` is not clamped; callers pass elapsed / duration while duration is the greater, so it stays
// below 1.
D3DXVECTOR3 fly_lerp(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const double t) {
  const float s = static_cast<float>(t);
  return D3DXVECTOR3(a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.z + (b.z - a.z) * s);
}

// The core owns the node through its holder list and advances it until it ends itself.
template <class Node>
void adopt_in_core(core::core_t& core, const std::shared_ptr<Node>& node) {
  core.advance_list().add(node);
  suicider::adopt(core.holder_list(), node);
}

}  // namespace

// The result is always positive, so the divisions by `duration` cannot divide by zero. A value of
// 0 or NaN gives FLT_MIN.
double flight_time(const EffectRequest& request) {
  const double seconds = static_cast<double>(request.ValueAsFloat());
  constexpr double smallest = static_cast<double>(FLT_MIN);
  return std::isfinite(seconds) && seconds >= smallest ? seconds : smallest;
}

// From 2 to 6 with an arc of 3 the middle is 4 and the peak 7. A negative arc makes the path sag.
double arc_peak(const float from_y, const float to_y, const float arc) {
  const double middle = from_y == to_y ? from_y : from_y + (to_y - from_y) * 0.5;
  return middle + static_cast<double>(arc);
}

flight_t::flight_t(const EffectRequest& request)
    : advancer::node_t(0),
      from(request.position),
      to(request.target),
      angle(request.param.x),
      duration(flight_time(request)) {}

// The base class is built first, so `from` and `to` are set when the arcs read them. Heights 0 and
// 4 with an extra of 3 give an arc through 0, 5 and 4.
fly_appearance_t::fly_appearance_t(core::core_t& core, const EffectRequest& request, const wstring_t& name)
    : flight_t(request),
      rise(arc_t::through(0.0, from.y, 0.5, arc_peak(from.y, to.y, request.extra), 1.0, to.y)),
      swell(arc_t::through(0.0, 1.0, 0.5, swell_peak, 1.0, 1.0)),
      puppet(made_or_null(
          std::make_shared<puppet::puppet_t>(&core, fly_kind_sprite, item_sprite(), request.scale, false))) {
  if (!puppet) return;
  anime = puppet->set_anime(anime_key(name), 0, true, false);
  place(from, static_cast<float>(swell.at(0.0)));
}

// `size` is the swell factor alone; the request's scale already went to the puppet's constructor.
void fly_appearance_t::place(const D3DXVECTOR3& point, const float size) {
  if (!puppet) return;
  puppet::implement_t& figure = *puppet->get();
  figure.base_position = point;
  figure.horizontal_scale = size;
  figure.vertical_scale = size;
}

// With a duration of 2 and deltas of 0.5, the fractions are 0.25, 0.5 and 0.75, and the fourth
// frame arrives. Paused frames add no time.
void fly_appearance_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  elapsed += state.delta;
  if (duration > elapsed) {
    const double t = elapsed / duration;
    D3DXVECTOR3 point = fly_lerp(from, to, t);
    point.y = static_cast<float>(rise.at(t));
    place(point, static_cast<float>(swell.at(t)));
    return;
  }
  place(to, static_cast<float>(swell.at(1.0)));
  suicide();
}

const wstring_t& ball_weapon_model() {
  static const wstring_t name(u"..\\MESH\\ENEMY\\BALL_WEAPON");
  return name;
}

// The first byte wins: 0x04 in `status0` and 0x08 in `status1` use entry 117 alone.
float ball_size_factor(const std::uint8_t status0, const std::uint8_t status1) {
  constexpr std::uint8_t bits_2_3 = 0x0C;
  if ((status0 & bits_2_3) != 0) return btconfig_float(117, 1.0f);
  if ((status1 & bits_2_3) != 0) return btconfig_float(118, 1.0f);
  return 1.0f;
}

// `rise` serves the return leg, so it begins at `to.y`. The size factor is read once here; later
// status changes do not resize a ball in flight.
fly_temari_t::fly_temari_t(core::core_t& core, const EffectRequest& request, const std::uint8_t status0,
                           const std::uint8_t status1)
    : flight_t(request),
      rise(arc_t::through(0.0, to.y, 0.5, arc_peak(from.y, to.y, request.extra), 1.0, from.y)),
      puppet(made_or_null(std::make_shared<puppet::puppet_t>(
          &core, fly_kind_model, ball_weapon_model(), ball_size_factor(status0, status1) * request.scale, false))) {
  place(from);
}

void fly_temari_t::place(const D3DXVECTOR3& point) {
  if (puppet) puppet->get()->base_position = point;
}

// With a duration of 2, an elapsed time of 2.3 leaves 0.3 of a return lasting 3, so the ball is
// already a tenth of the way back. A frame long enough for both legs falls through to the end.
void fly_temari_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  elapsed += state.delta;
  if (outbound) {
    if (duration > elapsed) {
      place(fly_lerp(from, to, elapsed / duration));
      return;
    }
    // The way back takes half as long again and starts with what this frame has left.
    elapsed -= duration;
    // Clearing the flag keeps the duration from being stretched again on the next frame.
    outbound = false;
    duration *= 1.5;
  }
  if (duration > elapsed) {
    const double t = elapsed / duration;
    D3DXVECTOR3 point = fly_lerp(to, from, t);
    point.y = static_cast<float>(rise.at(t));
    place(point);
    return;
  }
  place(from);
  suicide();
}

std::shared_ptr<fly_appearance_t> make_fly_appearance(core::core_t& core, const EffectRequest& request,
                                                      const wstring_t& name) {
  const auto made = std::make_shared<fly_appearance_t>(core, request, name);
  adopt_in_core(core, made);
  return made;
}

void start_fly_temari(core::core_t& core, const EffectRequest& request, const std::uint8_t status0,
                      const std::uint8_t status1) {
  adopt_in_core(core, std::make_shared<fly_temari_t>(core, request, status0, status1));
}

}  // namespace tovrane::Interface
