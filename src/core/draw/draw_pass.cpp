// The top draw state and the pass scope's holders.
#include "core/draw/draw_pass.h"

#include "core/draw/screen_transform.h"
#include "core/graphic/filter_2d.h"
#include "device/d3d/d3d_application.h"

namespace tovrane::draw {

// Pairs each wanted filter and blend with the value already applied, so that a pass changes only
// what differs. At the top the applied blend is -1 and the wanted one 1, so the blend holder
// always tries to apply preset 1 there.
state_t top_state() {
  state_t state;
  state.transform = core::screen_transform();
  state.applied_filter = 0;
  state.filter = graphic::filter_2d();
  state.applied_blend = -1;
  state.blend = 1;
  state.pixel_snap = state.filter <= D3DTEXF_POINT;
  state.alpha = 1.0;
  return state;
}

pass_filter_holder_t::pass_filter_holder_t(const std::int32_t applied, const std::int32_t filter) : filter(filter) {
  if (filter != applied && filter != 0) scope_.emplace(static_cast<D3DTEXTUREFILTERTYPE>(filter));
}

pass_blend_holder_t::pass_blend_holder_t(const std::int32_t applied, const std::int32_t blend) : blend(blend) {
  if (blend == applied || blend == -1) return;
  // The preset is applied only after a successful capture; otherwise the old blend could not be
  // put back.
  if (restorer_.emplace().captured()) graphic::apply_blend_preset(blend);
}

pass_scope_t::pass_scope_t(const state_t& top)
    : state_(top), filter_(state_.applied_filter, state_.filter), blend_(state_.applied_blend, state_.blend) {}

}  // namespace tovrane::draw
