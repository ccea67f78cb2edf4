// Actor callbacks that decide whether and how a unit's figure is seen: shown or faded through its
// fader, the half-second fades and the timed opacity, a burst of glows as it is erased, and what
// is drawn over and around it (footer, condition icons, aura, marker, its place on the radar).
// Each runs once when its chain reaches it and does nothing for a unit without an actor. Values
// are copied when a maker is called; owners and tokens are held weakly. Main thread only.
//
// The facade's members `show_actor`, `fade_actor`, `fade_in_out`, `time_alpha`, `footer`,
// `footer_hp`, `footer_auto`, `conditions` and `is_actor_fading` give the same.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/gameid.h"
#include "battle/presentation/actor/actor.h"
#include "battle/presentation/commands/actor_command.h"
#include "battle/presentation/facade/fade_request.h"
#include "platform/d3dx/d3dx9_math.h"
#include "tlib/text/basic_string.h"

namespace tovrane::Interface {

using actor_callback_ptr = std::shared_ptr<actor_callback_t>;

// While `owner` lives the figure is kept fully visible over every fade of a larger priority
// (`actor_t::show`); an owner gone by then changes nothing. The fader is made when needed.
actor_callback_ptr make_show_actor_callback(implement_t& owner, gameid::UNIT_ID unit, std::weak_ptr<const void> keeper,
                                            fade_speed_t approach, fade_speed_t return_speed, std::int32_t priority);
// While `keeper` lives the figure fades toward `target` (`actor_t::push_fade`).
actor_callback_ptr make_fade_actor_callback(implement_t& owner, gameid::UNIT_ID unit, std::weak_ptr<const void> keeper,
                                            fade_speed_t approach, fade_speed_t return_speed, std::int32_t priority,
                                            double target);
// The opacity to `alpha` and back on a timetable (`actor_t::time_alpha`).
actor_callback_ptr make_time_alpha_callback(implement_t& owner, gameid::UNIT_ID unit, double alpha, double duration,
                                            double fade_in, double fade_out);

// Eight white glows of size 10 n round the point `base` raised by n (four 3.3 units toward the
// camera, four more raised by 2 n and 6.65 units toward it), each moved by offsets drawn from the
// global generator in [-n, n) (none drawn for n = 0), all in effect group 2; then "sc113".
void erase_burst(const D3DXVECTOR3& base, std::int32_t n);
// The burst round the actor's standing point; the actor itself stays.
actor_callback_ptr make_erase_actors_callback(implement_t& owner, gameid::UNIT_ID unit, std::int32_t n);

// The footer as text, as an HP gauge (mode 1: the second picture set), or as the look chooses
// (text when its flags have bit 4).
actor_callback_ptr make_footer_callback(implement_t& owner, gameid::UNIT_ID unit, const wstring_t& text);
actor_callback_ptr make_footer_hp_callback(implement_t& owner, gameid::UNIT_ID unit, double hp, double max_hp,
                                           std::int32_t mode);
actor_callback_ptr make_footer_auto_callback(implement_t& owner, gameid::UNIT_ID unit, const wstring_t& text,
                                             std::int32_t mode, double hp, double max_hp);
// The condition icons `ids` and the condition auras asked for.
actor_callback_ptr make_conditions_callback(implement_t& owner, gameid::UNIT_ID unit, std::vector<std::int32_t> ids,
                                            std::vector<aura_request_t> auras);
// An aura switched on or off (`actor_t::set_aura`).
actor_callback_ptr make_change_aura_callback(implement_t& owner, gameid::UNIT_ID unit, const aura_request_t& aura,
                                             bool on);

// While `token` lives a selected marker is not revealed (`actor_t::hide_marker`).
actor_callback_ptr make_hide_marker_callback(implement_t& owner, gameid::UNIT_ID unit, std::weak_ptr<const void> token);
// While `token` lives the radar leaves the unit out: it joins the end of the marker's radar-hide
// list after the expired entries at that end are dropped. A token gone by then changes nothing.
actor_callback_ptr make_radar_hide_callback(implement_t& owner, gameid::UNIT_ID unit, std::weak_ptr<const void> token);

}  // namespace tovrane::Interface
