// Effect playback on units.
#include "battle/presentation/effects/play_effect.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "battle/presentation/callbacks/effect_callbacks.h"
#include "battle/presentation/facade/interface.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "battle/stratum/grid.h"
#include "data/random/xorshift.h"
#include "tlib/sys/random.h"

namespace tovrane::Interface {
namespace {

constexpr float spread_limit = 1.6580628f;  // 95 degrees either way
constexpr float scatter_distance = 1.75f;
// The draw is multiplied by the span, so a scattered point rises by 1 to 6 units.
constexpr float rise_low = 0.1f, rise_high = 0.6f, rise_span = 10.0f;

enum class height_mode_t { relative, absolute, scattered };
enum class scale_mode_t { relative, absolute, none };

// The scatter's draws: one 32-bit xorshift seeded once from the system's random source.
float scatter_draw(const float lo, const float hi) {
  // Seeding happens on the first draw, and all later draws share this state. A xorshift state of
  // zero would stay zero forever, hence the fallback to the default state.
  static Xorshift::xorshift_t<32> generator = [] {
    random_seed_t seed;
    make_random_seed(seed);
    return Xorshift::xorshift_t<32>(seed.words[0] != 0 ? seed.words[0] : Xorshift::xorshift_t<32>::default_state);
  }();
  generator.next();
  // Scales the 32-bit state to a fraction below 1: 0x80000000 gives 0.5, which between 0.1 and 0.6
  // is 0.35.
  const double unit = static_cast<double>(generator.state()) * 0x1p-32;
  return static_cast<float>(lo + (static_cast<double>(hi) - lo) * unit);
}

// The stride counts bytes, so `first` may point at a field inside an array of larger structures.
// With a stride of 24, index 2 reads at byte 48.
template <class T>
const T& at_stride(const T* first, const std::size_t index, const std::size_t stride) {
  return *reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(first) + index * stride);
}

D3DXVECTOR3 centre_of(const h_rect_t<int>& rect) { return stratum::grid_to_world(rect); }

}  // namespace

size_predicate_t make_size_predicate(implement_t& owner) {
  return [&owner](rs_volume_t& volume, const gameid::UNIT_ID unit) {
    static const float size_factor = std::sqrt(std::sqrt(2.0f)) * 0.5f * 0.5f;
    static const float height_factor = std::sqrt(std::sqrt(2.0f)) * 0.5f * std::sqrt(2.0f);
    const implement_t::metrics_t metrics = owner.actor_metrics(unit);
    if (!metrics.found) return false;
    volume.size = metrics.scale * metrics.width * size_factor;
    volume.height = metrics.scale * metrics.height * height_factor;
    return true;
  };
}

callback_ptr play_effect(implement_t& owner, const std::int32_t singly_id, const h_rect_t<int>* origin,
                         const std::size_t count, const gameid::UNIT_ID* units, const std::size_t unit_stride,
                         const h_rect_t<int>* targets, const std::size_t target_stride,
                         const size_predicate_t& predicate) {
  const singlyinf_t* const record = count == 0 || targets == nullptr ? nullptr : find_singly(singly_id);
  if (!record) return make_idle_callback(owner);

  // NaN marks a field the record leaves unset. The rate wins when both it and the fixed height are
  // set; with neither, the point is scattered.
  const height_mode_t height_mode = !std::isnan(record->height_rate()) ? height_mode_t::relative
                                    : !std::isnan(record->height())    ? height_mode_t::absolute
                                                                       : height_mode_t::scattered;
  const scale_mode_t scale_mode = !std::isnan(record->scale_rate()) ? scale_mode_t::relative
                                  : !std::isnan(record->scale())    ? scale_mode_t::absolute
                                                                    : scale_mode_t::none;
  play_payload_t payload;
  payload.targets.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const gameid::UNIT_ID unit = units ? at_stride(units, i, unit_stride) : gameid::UNIT_NONE;
    const h_rect_t<int>& target = at_stride(targets, i, target_stride);
    rs_volume_t volume;
    // A NaN component is replaced on its own, keeping the other. If the predicate is empty or
    // fails, the whole volume goes back to the defaults, whatever it had written.
    if (predicate && predicate(volume, unit)) {
      if (std::isnan(volume.size)) volume.size = rs_volume_t{}.size;
      if (std::isnan(volume.height)) volume.height = rs_volume_t{}.height;
    } else {
      volume = rs_volume_t{};
    }
    D3DXVECTOR3 point = centre_of(target);
    switch (height_mode) {
      case height_mode_t::relative:
        // A height of 7.5 and a rate of 0.5 raise the point by 3.75.
        point.y += volume.height * record->height_rate();
        break;
      case height_mode_t::absolute:
        point.y += record->height();
        break;
      case height_mode_t::scattered: {
        // Pi points along negative z and stays in use without an origin, or when the centres
        // coincide in x and z.
        float yaw = std::numbers::pi_v<float>;
        if (origin && !(*origin == target)) {
          const D3DXVECTOR3 from = centre_of(*origin);
          const float dx = point.x - from.x, dz = point.z - from.z;
          // `atan2(dx, dz)` is the heading away from the origin, and adding pi turns it back. For
          // a target 10 units along x the yaw becomes 3 pi / 2, whose sine of -1 moves the point
          // toward the origin.
          if (dx != 0.0f || dz != 0.0f) yaw = std::atan2(dx, dz) + std::numbers::pi_v<float>;
        }
        const float spread = scatter_draw(-spread_limit, spread_limit);
        point.x += scatter_distance * std::sin(yaw + spread);
        point.z += scatter_distance * std::cos(yaw + spread);
        point.y += scatter_draw(rise_low, rise_high) * rise_span;
        break;
      }
    }
    const float scale = scale_mode == scale_mode_t::relative   ? volume.size * record->scale_rate()
                        : scale_mode == scale_mode_t::absolute ? record->scale()
                                                               : 1.0f;
    payload.targets.push_back({point, scale});
  }
  payload.effect = record->effect();
  payload.core = owner.core;
  const std::uint8_t sound_mode = record->sound_mode();
  // Bit 0 takes precedence, so a mode of 3 is muted, not half.
  const play_sound_t sound = (sound_mode & 1) != 0   ? play_sound_t::muted
                             : (sound_mode & 2) != 0 ? play_sound_t::half
                                                     : play_sound_t::plain;
  // The payload holds computed points and scales, so the caller's unit and rectangle arrays need
  // not outlive this call.
  return make_play_callback(owner, std::move(payload),
                            scale_mode != scale_mode_t::none ? play_routine_t::own_scale : play_routine_t::scale_1,
                            sound);
}

callback_ptr interface_t::effect(const std::int32_t singly_id, const h_rect_t<int>& origin,
                                 const gameid::UNIT_ID unit, const h_rect_t<int>& target) const {
  // The addresses of the arguments are enough because `play_effect` reads them before it returns.
  return play_effect(*impl, singly_id, &origin, 1, &unit, sizeof unit, &target, sizeof target,
                     make_size_predicate(*impl));
}

callback_ptr interface_t::effect_at(const std::int32_t singly_id, const gameid::UNIT_ID unit,
                                    const h_rect_t<int>& area) const {
  // With a null origin, a scattered record spreads around the fixed yaw of pi.
  return play_effect(*impl, singly_id, nullptr, 1, &unit, sizeof unit, &area, sizeof area, make_size_predicate(*impl));
}

}  // namespace tovrane::Interface
