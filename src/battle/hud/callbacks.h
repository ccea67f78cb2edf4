// The HUD callbacks: one maker per kind of HUD change. Each copies the facade's address and its
// values when it is called and answers a callback that does its work only when a chain reaches
// it, reaching the cockpit through the facade's implementation object then (so it acts on the
// cockpit of that moment, and does nothing without one). Every callback tolerates a missing
// target: an absent drawer, an expired part, a unit without actor or panel changes nothing.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "battle/gameid.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/stratum/grid_types.h"
#include "tlib/text/basic_string.h"

namespace tovrane::Interface {

struct interface_t;
class implement_t;
class cockpit_t;

// The facade's cockpit, or null.
cockpit_t* hud_cockpit(const interface_t& facade);
// The facade's implementation object, which owns every callback (the facade must have one).
implement_t& hud_owner(const interface_t& facade);

// A callback that runs `work` with the facade's cockpit of the moment it is reached, when there
// is one then.
template <class Work>
callback_ptr make_cockpit_callback(const interface_t& facade, Work work) {
  return make_callback(hud_owner(facade), [hud = &facade, work = std::move(work)]() mutable {
    if (cockpit_t* const cockpit = hud_cockpit(*hud)) work(*cockpit);
  });
}

// ---- Figures and panels (feed_callbacks.cpp) ----
// A log line with an empty hold; the gated one is dropped while the gate is set (an empty gate
// lets it through).
callback_ptr make_log_callback(const interface_t& facade, std::int32_t first, std::int32_t second, wstring_t text);
callback_ptr make_gated_log_callback(const interface_t& facade, std::shared_ptr<const bool> gate, std::int32_t first,
                                     std::int32_t second, wstring_t text, std::weak_ptr<const void> hold);
// The party member's HP: the maximum at least 1 as an integer, the HP clamped to [0, maximum]
// and truncated; the rolling value is set every time (rolling with `animate`), the figures
// are rebuilt only when they changed.
callback_ptr make_hp_figures_callback(const interface_t& facade, double current, double maximum, bool animate);
// The party member's MP: the maximum at least 0, the MP clamped to it; the pips are rebuilt only
// on a change.
callback_ptr make_consumed_callback(const interface_t& facade, std::int32_t current, std::int32_t maximum, bool animate);
// The party member's level, and the btActor look whose face the panel shows.
callback_ptr make_levelup_text_callback(const interface_t& facade, std::int32_t level);
callback_ptr make_pc_face_callback(const interface_t& facade, std::int32_t face);
// The party member's TP (clamped to its maximum) and the low-TP state of the unit's actor:
// passive state 3 on while trunc(TP) <= trunc(100 x battle configuration entry 27), with the
// TP unclamped; also without a TP drawer.
callback_ptr make_tp_callback(const interface_t& facade, std::int32_t current, std::int32_t maximum, gameid::UNIT_ID unit,
                              bool immediate);
// An ally's panel added or updated, then filed under `key` with its slot record.
callback_ptr make_add_valet_callback(const interface_t& facade, std::int32_t key, std::int32_t unit, std::int32_t level,
                                     double hp, double maximum_hp, std::int32_t slot_word, bool slot_flag,
                                     bool immediate);
// An ally panel's level, found by unit or by key.
callback_ptr make_valet_level_by_unit_callback(const interface_t& facade, std::int32_t unit, std::int32_t level);
callback_ptr make_levelup_callback(const interface_t& facade, std::int32_t key, std::int32_t level);
// An ally panel's HP (as the party member's), found by unit or by key.
callback_ptr make_valet_hp_by_unit_callback(const interface_t& facade, std::int32_t unit, double current, double maximum,
                                            bool animate);
callback_ptr make_hp_gauge_callback(const interface_t& facade, std::int32_t key, double current, double maximum,
                                    bool animate);
// The cockpit's DP value, and the DP gauge's while one lives.
callback_ptr make_dp_callback(const interface_t& facade, std::int32_t value, bool immediate);
// The ally column laid out now (when `relocate`): a relocation requested and ended at once.
callback_ptr make_valet_relocate_callback(const interface_t& facade, bool relocate, bool immediate);
// One MP pip flashing: pip i at (109 + 22 (i / 2) + 11 (i % 2), 9 + 12 (i % 2)) of the MP drawer.
callback_ptr make_mp_flash_callback(const interface_t& facade, std::int32_t index);
// A caption while `keeper` lives: one line on the narrow banner (the wide one with `instant`),
// or two lines on the wide banner.
callback_ptr make_caption_callback(const interface_t& facade, std::shared_ptr<const wstring_t> text,
                                   std::shared_ptr<const void> keeper, bool instant);
callback_ptr make_caption2_callback(const interface_t& facade, std::shared_ptr<const wstring_t> first_line,
                                    std::shared_ptr<const wstring_t> second_line, std::shared_ptr<const void> keeper);

// ---- The screen, the floor and the actors (screen_callbacks.cpp) ----
// The peephole of a size while `token` lives.
callback_ptr make_scope_callback(const interface_t& facade, std::int32_t size_level, std::shared_ptr<const void> token,
                                 bool immediate);
// The floor cells (indexes) marked touched on the radar map.
callback_ptr make_touch_radar_callback(const interface_t& facade, std::vector<std::int32_t> cells);
// A time stop: the pause token and the screen's inversion (made only when the last ones have
// gone; the field objects drawn through the inversion), a new holder of both that every
// invertible actor is held by, and the holder handed to `continuation` (dropped at once
// without one). The stop lasts while any holder lives.
callback_ptr make_time_stop_callback(const interface_t& facade, std::function<void(std::shared_ptr<const void>)> continuation);
void run_time_stop(implement_t& owner, const std::function<void(std::shared_ptr<const void>)>& continuation);
// An invertible actor held (not stopped) while `holder` lives; nothing for an empty holder.
callback_ptr make_hold_actor_callback(const interface_t& facade, gameid::UNIT_ID unit, std::shared_ptr<const void> holder);
// One second of the auras and effects at once.
callback_ptr make_fast_forward_callback(const interface_t& facade);
// A darkness request of `requester`; 0 withdraws it.
callback_ptr make_dark_callback(const interface_t& facade, float level, std::int32_t requester);
// The music after a scene: 0 keeps "MusicNo" (when not 0) as the floor's music and fades the
// music out over 0.3 s; 1 stops it; 2 stops it and plays the floor's music (mode 2, volume 100)
// when there is one; other modes change nothing.
callback_ptr make_resume_music_callback(const interface_t& facade, std::int32_t mode);
void resume_music(std::int32_t mode);
callback_ptr make_miasma_callback(const interface_t& facade, std::int32_t level, bool immediate);
// Pictures popping out of a cell: image 1015 + bits 20 to 23 of the item word, image 1014, the
// exclamation mark, an item's picture, and a small copy of a btActor look (a model or sprite
// look only).
callback_ptr make_popup_callback2(const interface_t& facade, std::uint32_t item_word, horizontal_t<int> position);
callback_ptr make_popup_callback(const interface_t& facade, horizontal_t<int> position);
callback_ptr make_exclamation_callback(const interface_t& facade, horizontal_t<int> position);
callback_ptr make_pop_item_callback(const interface_t& facade, std::int32_t item, horizontal_t<int> cell, std::int32_t style);
callback_ptr make_popup_callback3(const interface_t& facade, std::int32_t actor_id, horizontal_t<int> position);
// The implementation's marker mode word.
callback_ptr make_marker_mode_callback(const interface_t& facade, std::uint32_t mode);
// The radar's ping counter of a marker kind back to 0.
callback_ptr make_radar_clear_callback(const interface_t& facade, std::int32_t index);
// The alert and silence overlays on or off; the HUD loss.
callback_ptr make_alert_callback(const interface_t& facade, bool on);
callback_ptr make_anacoustic_callback(const interface_t& facade, bool on);
callback_ptr make_loss_callback(const interface_t& facade, bool on, bool immediate);

}  // namespace tovrane::Interface
