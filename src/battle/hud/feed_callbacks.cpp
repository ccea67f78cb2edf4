// The HUD callbacks that feed figures and panels: the log lines, the party member's HP, MP,
// level, face and TP, the allies' panels, the DP, the column's layout, the MP flash and the
// captions.
#include <cmath>
#include <utility>

#include "battle/hud/callbacks.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/valets.h"
#include "battle/presentation/actor/actor.h"
#include "battle/presentation/facade/interface.h"
#include "data/config/bt_config.h"

namespace tovrane::Interface {
namespace {

// Builds the deferred steps that bring new figures to the cockpit's panels. Each make_ function
// copies or moves its arguments into a lambda, which looks up the panel only when it runs, so a
// panel created or removed in the meantime is handled correctly. Where a panel is missing its
// update is skipped. The HP callbacks share feed_panel_hp, and the allies' panels can be reached
// either by unit or by filing key.
constexpr std::int32_t kLowTpEntry = 27;
constexpr std::int32_t kLowTpPassive = 3;

// The HP figures of a panel: the rolling value is always set, the figures rebuilt on a change.
void feed_panel_hp(base_hp_drawer_t& panel, const double current, const double maximum, const bool animate,
                   const std::function<void()>& refresh) {
  // set_hp takes an immediate flag, the opposite of `animate`. Its result decides whether the
  // figures are rebuilt, so repeated equal values need not cost a refresh.
  if (panel.set_hp(current, maximum, !animate)) refresh();
}

// `panel` may be null, as the lookups can find nothing. Capturing it by reference is sound because
// feed_panel_hp calls the lambda before it returns.
void feed_valet_hp(const std::shared_ptr<vl_drawer_t>& panel, const double current, const double maximum,
                   const bool animate) {
  if (panel) feed_panel_hp(*panel, current, maximum, animate, [&panel] { panel->refresh_hp(false); });
}

// trunc(TP) at or below trunc(100 x entry 27), the entry read as a float (0 when absent).
bool tp_is_low(const std::int32_t current) {
  const float threshold = btconfig_float(kLowTpEntry, 0.0f);
  // Dividing and multiplying do not cancel exactly for every value: 29 comes out just under 29 and
  // truncates to 28. With a threshold of 0.3, a TP of 30 is low and 31 is not. With the entry
  // absent the threshold is 0, so 1 TP is already not low.
  const double tp = std::trunc(static_cast<double>(current) / 100.0 * 100.0);
  return tp <= std::trunc(static_cast<double>(threshold) * 100.0);
}

}  // namespace

// Null means there is no HUD to change, either because the facade has no owner or because the
// owner has no cockpit; callers must test for it.
cockpit_t* hud_cockpit(const interface_t& facade) {
  const implement_t* const owner = facade.impl;
  return owner != nullptr ? owner->cockpit : nullptr;
}

// Dereferences impl unchecked, so it may be called only while the facade has an owner. hud_cockpit
// is the call for when that is uncertain.
implement_t& hud_owner(const interface_t& facade) { return *facade.impl; }

callback_ptr make_log_callback(const interface_t& facade, const std::int32_t first, const std::int32_t second,
                               wstring_t text) {
  return make_cockpit_callback(facade, [first, second, text = std::move(text)](cockpit_t& cockpit) {
    cockpit.log(first, second, text, {});
  });
}

callback_ptr make_gated_log_callback(const interface_t& facade, std::shared_ptr<const bool> gate, const std::int32_t first,
                                     const std::int32_t second, wstring_t text, std::weak_ptr<const void> hold) {
  return make_cockpit_callback(facade, [gate = std::move(gate), first, second, text = std::move(text),
                                        hold = std::move(hold)](cockpit_t& cockpit) {
    // Read when the callback runs, so a flag set by an earlier step of the chain still stops the
    // line.
    if (gate && *gate) return;
    cockpit.log(first, second, text, hold);
  });
}

// The raw panel pointer is taken and used within one run of the callback, so it is not kept across
// frames.
callback_ptr make_hp_figures_callback(const interface_t& facade, const double current, const double maximum,
                                      const bool animate) {
  return make_cockpit_callback(facade, [current, maximum, animate](cockpit_t& cockpit) {
    pc_drawer_t* const panel = cockpit.pc_drawer.get();
    if (panel) feed_panel_hp(*panel, current, maximum, animate, [panel] { panel->refresh_hp(false); });
  });
}

callback_ptr make_consumed_callback(const interface_t& facade, const std::int32_t current, const std::int32_t maximum,
                                    const bool animate) {
  return make_cockpit_callback(facade, [current, maximum, animate](cockpit_t& cockpit) {
    if (cockpit.mp_drawer) cockpit.mp_drawer->set_mp(current, maximum, animate);
  });
}

callback_ptr make_levelup_text_callback(const interface_t& facade, const std::int32_t level) {
  return make_cockpit_callback(facade, [level](cockpit_t& cockpit) {
    if (cockpit.pc_drawer) cockpit.pc_drawer->set_level(level);
  });
}

callback_ptr make_pc_face_callback(const interface_t& facade, const std::int32_t face) {
  return make_cockpit_callback(facade, [face](cockpit_t& cockpit) {
    pc_drawer_t* const panel = cockpit.pc_drawer.get();
    // An unchanged face returns early and spares the rebuild.
    if (panel == nullptr || panel->actor_id == face) return;
    panel->actor_id = face;
    panel->refresh_face();
  });
}

callback_ptr make_tp_callback(const interface_t& facade, const std::int32_t current, const std::int32_t maximum,
                              const gameid::UNIT_ID unit, const bool immediate) {
  // Built on the owner and not through make_cockpit_callback, because the actor's motion must be
  // updated even when there is no cockpit or TP drawer. The lambda keeps the facade's address, not
  // a copy, so the facade must outlive the callback.
  return make_callback(hud_owner(facade), [hud = &facade, current, maximum, unit, immediate] {
    if (cockpit_t* const cockpit = hud_cockpit(*hud); cockpit && cockpit->tp_drawer)
      cockpit->tp_drawer->set_tp(current, maximum);
    // The owner was needed to build the callback, but is checked again because it may have been
    // detached from the facade since.
    if (hud->impl == nullptr) return;
    if (const std::shared_ptr<actor_t> actor = hud->impl->find_actor(unit))
      actor->set_motion(kLowTpPassive, tp_is_low(current), immediate);
  });
}

callback_ptr make_add_valet_callback(const interface_t& facade, const std::int32_t key, const std::int32_t unit,
                                     const std::int32_t level, const double hp, const double maximum_hp,
                                     const std::int32_t slot_word, const bool slot_flag, const bool immediate) {
  return make_cockpit_callback(facade, [=](cockpit_t& cockpit) {
    // The panel has to exist before it can be filed under its key, so these two calls keep this
    // order.
    cockpit.add_valet_panel(unit, level, immediate, hp, maximum_hp);
    // The captured `unit` is const inside the lambda, so the call gets a local copy; a change made
    // to that copy ends with the callback.
    std::int32_t filed_unit = unit;
    cockpit.file_valet_panel(key, {slot_word, slot_flag}, filed_unit, immediate);
  });
}

callback_ptr make_valet_level_by_unit_callback(const interface_t& facade, const std::int32_t unit,
                                               const std::int32_t level) {
  return make_cockpit_callback(facade, [unit, level](cockpit_t& cockpit) {
    if (const std::shared_ptr<vl_drawer_t> panel = cockpit.find_valet(unit)) panel->set_level(level);
  });
}

// Looks the panel up by its filing key, where make_valet_level_by_unit_callback uses the unit; an
// unknown key changes nothing.
callback_ptr make_levelup_callback(const interface_t& facade, const std::int32_t key, const std::int32_t level) {
  return make_cockpit_callback(facade, [key, level](cockpit_t& cockpit) {
    if (const std::shared_ptr<vl_drawer_t> panel = cockpit.find_valet_by_key(key)) panel->set_level(level);
  });
}

callback_ptr make_valet_hp_by_unit_callback(const interface_t& facade, const std::int32_t unit, const double current,
                                            const double maximum, const bool animate) {
  return make_cockpit_callback(facade, [unit, current, maximum, animate](cockpit_t& cockpit) {
    feed_valet_hp(cockpit.find_valet(unit), current, maximum, animate);
  });
}

callback_ptr make_hp_gauge_callback(const interface_t& facade, const std::int32_t key, const double current,
                                    const double maximum, const bool animate) {
  return make_cockpit_callback(facade, [key, current, maximum, animate](cockpit_t& cockpit) {
    feed_valet_hp(cockpit.find_valet_by_key(key), current, maximum, animate);
  });
}

callback_ptr make_dp_callback(const interface_t& facade, const std::int32_t value, const bool immediate) {
  return make_cockpit_callback(facade, [value, immediate](cockpit_t& cockpit) {
    // Stored even when no gauge exists, and stored unclamped: with a maximum of 300, a value of
    // 500 stays 500 here while the gauge limits itself to 300.
    cockpit.dp_value = value;
    if (const std::shared_ptr<dp_drawer_t> gauge = cockpit.dp_drawer.lock()) gauge->set_dp(value, immediate);
  });
}

callback_ptr make_valet_relocate_callback(const interface_t& facade, const bool relocate, const bool immediate) {
  return make_cockpit_callback(facade, [relocate, immediate](cockpit_t& cockpit) {
    if (!relocate) return;
    // The request comes first so that a relocater can be pending; ending it right away does the
    // layout within this callback. The locked pointer keeps the relocater alive while suicide
    // runs, and the reset then drops the cockpit's reference to it.
    cockpit.request_valet_relocation(immediate);
    if (const std::shared_ptr<valet_relocater_t> pending = cockpit.relocater.lock())
      pending->suicide();  // lays the column out now
    cockpit.relocater.reset();
  });
}

callback_ptr make_mp_flash_callback(const interface_t& facade, const std::int32_t index) {
  return make_cockpit_callback(facade, [index](cockpit_t& cockpit) {
    // The drawer is handed the cockpit's core, so the flash depends on both the MP drawer and that
    // core being there.
    if (cockpit.mp_drawer) cockpit.mp_drawer->mp_flash(index, *cockpit.core);
  });
}

// The callback holds strong references to the text and the keeper, so both live at least as long
// as the callback does. The null passed to show_caption stands for the absent second line.
callback_ptr make_caption_callback(const interface_t& facade, std::shared_ptr<const wstring_t> text,
                                   std::shared_ptr<const void> keeper, const bool instant) {
  return make_cockpit_callback(
      facade, [text = std::move(text), keeper = std::move(keeper), instant](cockpit_t& cockpit) {
        cockpit.show_caption(text, nullptr, keeper, instant);
      });
}

// Unlike the single-line caption, this one leaves no choice to the caller: the final true makes it
// instant.
callback_ptr make_caption2_callback(const interface_t& facade, std::shared_ptr<const wstring_t> first_line,
                                    std::shared_ptr<const wstring_t> second_line, std::shared_ptr<const void> keeper) {
  return make_cockpit_callback(facade, [first_line = std::move(first_line), second_line = std::move(second_line),
                                        keeper = std::move(keeper)](cockpit_t& cockpit) {
    cockpit.show_caption(first_line, second_line, keeper, true);
  });
}

}  // namespace tovrane::Interface
