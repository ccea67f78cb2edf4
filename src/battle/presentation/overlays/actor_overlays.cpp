// The actor's side of its overlays: condition icons and auras, the footer by marker, the anchor.
#include <algorithm>
#include <map>

#include "battle/presentation/actor/actor.h"
#include "battle/presentation/facade/interface.h"
#include "battle/presentation/overlays/footer.h"
#include "battle/presentation/overlays/picture_overlays.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "core/node/pre_shared.h"

namespace tovrane::Interface {

// Both lists are the full wanted state, not additions: an empty id list drops the icon overlay,
// and an aura requested last time but missing now is switched off.
void actor_t::conditions(const std::vector<std::int32_t>& ids, const std::vector<aura_request_t>& auras) {
  core::core_t* const core = facade != nullptr ? facade->core : nullptr;
  if (ids.empty()) {
    conditions_overlay.reset();
  } else if (conditions_overlay) {
    conditions_overlay->replace_ids(ids);
  } else {
    conditions_overlay = pre_shared::make<conditions_t>(shared_from_this(), core, ids);
  }

  // Requests of the same kind merge, each value keeping its own maximum: (0.3, 0.9) and (0.5, 0.2)
  // give (0.5, 0.9).
  std::map<std::int32_t, std::pair<float, float>> requested;
  for (const aura_request_t& request : auras) {
    auto& pair = requested.try_emplace(request.kind, 0.0f, 0.0f).first->second;
    pair.first = std::max(pair.first, request.first);
    pair.second = std::max(pair.second, request.second);
  }
  for (std::int32_t kind = 0; kind < static_cast<std::int32_t>(aura_kinds); ++kind) {
    if (const auto found = requested.find(kind); found != requested.end()) {
      set_aura(core, {kind, found->second.first, found->second.second}, true);
    } else if (condition_auras.contains(kind)) {
      set_aura(core, {kind, 1.0f, 1.0f}, false);
    }
  }
  // Stored only after the loop, which needs the previous call's set to know which auras to switch
  // off.
  condition_auras = std::move(requested);
}

// A footer keeps its kind for life, so a changed marker replaces it, and its text and HP go with
// the old one. The reference holds only until the next replacement.
footer_t& actor_t::marker_footer() {
  const std::int32_t kind = marker_state.marker;
  if (!footer_overlay || footer_overlay->kind != kind) {
    footer_overlay.reset();
    footer_overlay = pre_shared::make<footer_t>(shared_from_this(), kind);
  }
  return *footer_overlay;
}

void actor_t::footer(const wstring_t& text) {
  footer_t& made = marker_footer();
  made.drop_hp();
  made.set_text(text, false, footer_white);
}

void actor_t::footer_hp(const std::int32_t mode, const double hp, const double max_hp) {
  marker_footer().set_hp(mode, hp, max_hp);
}

void actor_t::footer_auto(const wstring_t& text, const std::int32_t mode, const double hp, const double max_hp) {
  // The same flag makes set_hp return without effect, so such an actor must get its text here.
  if (info != nullptr && (info->flags() & 0x10u) != 0) footer(text);
  else footer_hp(mode, hp, max_hp);
}

// The newest live override wins. Only the end is trimmed, so an expired entry below a live one
// waits until it becomes the last.
actor_t::anchor_t actor_t::overlay_anchor() {
  while (!position_overrides.empty() && position_overrides.back().expired()) position_overrides.pop_back();
  if (!position_overrides.empty()) {
    // The locked pointer travels with the address to keep the override alive while the caller
    // reads it. The fallback has no owner and is good only as long as the actor.
    std::shared_ptr<D3DXVECTOR3> live = position_overrides.back().lock();
    const D3DXVECTOR3* const at = live.get();
    return {std::move(live), at};
  }
  return {nullptr, &position};
}

}  // namespace tovrane::Interface
