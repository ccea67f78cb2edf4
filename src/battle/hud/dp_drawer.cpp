// The DP drawer: three bars of three gauges each, stacked from the highest bar holding DP, and
// the DP as a percentage of the configured base.
#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/hud/dp_maximum.h"
#include "battle/hud/status_drawers.h"
#include "core/scene/core.h"
#include "data/config/bt_config.h"
#include "gui/widget/gauges.h"
#include "gui/widget/image_box.h"
#include "gui/widget/image_text.h"

namespace tovrane::Interface {
namespace {

// Turns a DP value into stacked bars, their gauges and a percentage. The constructor fixes the
// scale once from the maximum and the percent base. After that set_dp and the running advances
// move the rolling value `dp`, and update_loss redraws the figures from what it currently shows.
// show and hide only pick a target for the inherited glide, and hide also asks for removal on
// arrival.
constexpr std::int32_t kDpFrameImage = 1107;
constexpr std::int32_t kDpBarImage = 1202;
constexpr std::int32_t kDpFirstGaugeImage = 1203;
constexpr std::int32_t kDpFont = 2;
constexpr std::int32_t kDpPercentBaseEntry = 42;
constexpr float kDpNumberScale = 0.8f;

D3DXVECTOR2 dp_bar_origin() { return {65.0f, 16.0f}; }
D3DXVECTOR2 dp_shown_position() { return {0.0f, 50.0f}; }
D3DXVECTOR2 dp_hidden_position() { return {-300.0f, 50.0f}; }

// Where the bars stand for each highest bar: offsets from their place and scales; bars above the
// highest keep their place.
struct dp_bar_place_t {
  D3DXVECTOR2 offset;
  float scale;
};

// Works in 64 bits so that dp * 100 cannot overflow, and drops the fraction: 50 DP on a base of
// 300 gives 16. A base of 0 must be replaced before the call, as the constructor does.
std::uint32_t percent_of(const std::int64_t dp, const std::int32_t base) {
  const std::int64_t value = dp * 100 / base;
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

// bar_size is computed from maximum, so maximum must stay declared before it in the class: members
// are initialised in declaration order.
dp_drawer_t::dp_drawer_t(const std::weak_ptr<dp_drawer_t>& self, core::core_t& core, const double opacity)
    : movable_widgets_drawer_t(self, core, dp_hidden_position()),
      opacity(opacity),
      maximum(std::max(dp_maximum(), 0)),
      bar_size(std::max(maximum / bar_count, 1)),  // small maxima never divide by zero
      percent_base(btconfig_int(kDpPercentBaseEntry, 100)) {
  if (percent_base == 0) percent_base = 100;
  frame = std::make_shared<widget::image_box_t>(kDpFrameImage, D3DXVECTOR2(0.0f, 0.0f), 1.0, 1.0f);
  add_child(frame);
  for (std::int32_t b = 0; b < bar_count; ++b) {
    bars[b] = std::make_shared<widget::image_box_t>(kDpBarImage, dp_bar_origin(), 0.0, 1.0f);
    add_child(bars[b]);
    for (std::int32_t k = b * gauges_per_bar; k < (b + 1) * gauges_per_bar; ++k) {
      gauges[k] = std::make_shared<widget::image_gauge_t>(kDpFirstGaugeImage + k, widget::directional_t::right,
                                                          dp_bar_origin(), 1.0f, 0.0);
      const std::int64_t size = bar_size;
      // Multiplying before dividing lets neighbouring gauges share their limits: a bar_size of 100
      // gives 0 to 33, 33 to 66 and 66 to 100, and the second bar starts at 100.
      gauges[k]->set_range(static_cast<double>(size * k / 3), static_cast<double>(size * (k + 1) / 3));
      add_child(gauges[k]);
    }
  }
  number = std::make_shared<widget::image_text_t>(kDpFont, D3DXVECTOR2(100.0f, 10.0f), 1.0, kDpNumberScale);
  number->set_align(1, 1);
  add_child(number);
}

void dp_drawer_t::set_dp(const std::int32_t value, const bool immediate) {
  if (dp.set(std::clamp(value, 0, maximum), immediate)) update_loss();
}

void dp_drawer_t::show(const bool immediate) {
  if (holder_list() == nullptr) return;
  // Stops a running countdown, which would otherwise hide the drawer again; the move below also
  // clears the removal flag of a glide begun by hide.
  fade_clock = -1.0;
  move_to(dp_shown_position(), immediate, false);
}

void dp_drawer_t::hide(const bool immediate) {
  fade_clock = 0.0;
  if (holder_list() != nullptr) move_to(dp_hidden_position(), immediate, true);
}

void dp_drawer_t::advance(const advancer::state_t& state) {
  if (state.running) {
    if (fade_clock > 0.0) {
      fade_clock -= state.delta;
      if (fade_clock <= 0.0) hide(false);
    }
    if (dp.step(state.delta)) update_loss();
  }
  // Must stay last, because arriving may remove and release this drawer.
  glide_step(state);
}

void dp_drawer_t::place_bar(const std::int32_t bar, const D3DXVECTOR2& offset, const float scale) {
  const D3DXVECTOR2 at = dp_bar_origin() + offset;
  bars[bar]->set_position(at).set_scale(scale);
  for (std::int32_t k = bar * gauges_per_bar; k < (bar + 1) * gauges_per_bar; ++k)
    gauges[k]->set_position(at).set_scale(scale);
}

void dp_drawer_t::update_loss() {
  static const dp_bar_place_t places[bar_count][bar_count] = {
      {{{0.0f, 0.0f}, 1.0f}},
      {{{13.0f, 4.0f}, 0.9f}, {{-1.0f, -2.0f}, 1.0f}},
      {{{26.0f, 6.0f}, 0.8f}, {{12.0f, 1.0f}, 0.9f}, {{-2.0f, -5.0f}, 1.0f}},
  };
  const auto v = static_cast<std::int32_t>(dp.shown > 0.0 ? std::trunc(dp.shown) : 0.0);
  // Subtracting 1 keeps a full bar on its own level: with a bar_size of 100, 100 DP gives bar 0
  // and 101 gives bar 1. The clamp covers what the division leaves over: a maximum of 100 makes
  // bars of 33, and (100 - 1) / 33 = 3 comes back to 2.
  const std::int32_t top = std::clamp((v - 1) / bar_size, 0, bar_count - 1);  // the highest bar holding DP
  for (std::int32_t b = 0; b <= top; ++b) place_bar(b, places[top][b].offset, places[top][b].scale);
  for (std::int32_t b = 0; b < bar_count; ++b) {
    const double alpha = b <= top ? opacity : 0.0;
    bars[b]->set_alpha(alpha);
    for (std::int32_t k = b * gauges_per_bar; k < (b + 1) * gauges_per_bar; ++k)
      gauges[k]->set_alpha(alpha).set_value(v);
  }
  number->set_number(percent_of(v, percent_base)).set_number_suffix().set_alpha(opacity);
}

std::shared_ptr<dp_drawer_t> make_dp_drawer(core::core_t& core, const double opacity) {
  return pre_shared::make<dp_drawer_t>(core, opacity);
}

}  // namespace tovrane::Interface
