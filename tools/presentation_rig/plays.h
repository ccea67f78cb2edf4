// The rig's plays: named sequences set up in a rig that has its floor, for the program's frames.
// `idle`: the camera on the largest room, and a white point light ten units above its middle
// that fades in over half a second, holds half a second, loses its holder and fades out over
// half a second. `stand`: the lancer and the walker side by side in the largest room, and a
// walker behind them raised to height 20, half faded. `walk-jump-hit`: the lancer runs and tosses,
// the walker launches and comes down, then throws the spinning gem at the lancer, which reels
// on its arrival under a rising 12 and a fast white flash. `fall`: after `walk-jump-hit`, the
// lancer takes its dead pose, the walker cries out, and the lancer fades out and is erased.
// `footers`: a walker under turning condition icons with a falling HP gauge and its figure, and
// a guard whose text footer follows bit 5 of the mode word, while a reveal token lives for 2 s.
// `fades`: three walkers in a row, the outer two floor objects, one fading out over half a
// second and back in, the other vanishing and coming back at once, while the middle one's
// opacity goes to 0.3 and back over two seconds.
// `warp`: a walker warped four cells along its row while it steps out and back, a walker
// lunging with afterimages, and two walkers that swing out of sight, trade places and swing in.
// `shapes` (no floor): the camp's figures of the model and the sprite look side by side and a
// floating look's figure bobbing beside them. `hug`: the walker hops onto the lancer, is held
// while the lancer runs two cells and hops back; a second walker fades to half and back; a
// second lancer is inverted for 1.5 s. `aura` (aura_play.cpp): five figures with smoke, a red glow
// (frozen and inverted from 0.25 s for a second), a twinkle from 0.25 s on, an element's glow and
// anger marks.
// `hud` (hud_play.cpp): the HUD over the lit floor, set up by the cockpit and fed through the
// facade: the party member's panel rolling its HP from 500 to 120, level 7, MP 3 of 5 with a pip
// flashing, TP 40, floor 3, three allies' panels gliding into their column under it with the DP
// gauge at its head (150 of 300), a narrow caption and a wide one with its second line.
// `exchange`: the facade's actor callbacks: two walkers swinging out of and into sight round
// their cells once one token goes, a walker placed, turned with its lean and fallen between
// cells, a walker hugging the lancer and letting go, a walker warped while a token lives for
// 1 s, and a walker bursting into glows before it is erased.
// `walk` (walk_play.cpp): the act playback's moves: the lancer walks three cells setting the pace
// with the camera on it, the walker follows a row below in step, then both run on the spot.
// `act` (act_play.cpp): the action builder: the lancer attacks the walker beside it with a motion
// of the play's own (a sound at moment 3), the walker's gauge and number fall at moment 4, and
// it dies after moment 7 (the dead pose, then the fade-out).
// `blow` (blow_play.cpp): the blow part: the lancer's blow drives the walker beside it three cells
// into a second walker, which the pile sends one cell further at the impact.
// `act-full` (act_full_play.cpp): a whole act with the game's own motions: the HUD set up, the
// lancer walking two cells and attacking the walker, the walker's gauge rolling down under its
// rising number with the log line, its death and the item it drops flying to the next cell,
// then a notice and the operation guide.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "presentation_rig/rig.h"
#include "battle/stratum/grid_types.h"

namespace tovrane::Interface {
class actor_t;
class implement_t;
}  // namespace tovrane::Interface
namespace tovrane::battle::act {
struct timing_t;
}

namespace presentation_rig {

// Sets the play up in the rig and answers how many seconds it lasts; a negative answer for a
// name that is no play.
double start_play(const std::string& name, rig_t& rig);
// Whether the play is set up on a built floor.
bool play_needs_floor(const std::string& name);

// The largest room of the rig's floor, or null without floor or rooms.
const tovrane::h_rect_t<int>* largest_room(rig_t& rig);
// The room's middle cell (the upper left of the four middle cells of an even room).
tovrane::horizontal_t<std::int32_t> middle_cell(const tovrane::h_rect_t<int>& room);
// The camera on the middle of the largest room; false without one.
bool look_at_largest_room(rig_t& rig, D3DXVECTOR3& middle);
// A white point light ten units above `middle`.
D3DLIGHT9 room_light(const D3DXVECTOR3& middle);

double play_aura(rig_t& rig);
double play_hud(rig_t& rig);
double play_walk(rig_t& rig);
double play_act(rig_t& rig);
double play_blow(rig_t& rig);
double play_act_full(rig_t& rig);

// The act plays' figures: the look's figure for `unit` on the cell, facing `direction`, with the
// footer's gauge (act_play.cpp).
std::shared_ptr<tovrane::Interface::actor_t> add_play_actor(tovrane::Interface::implement_t& impl,
                                                            std::int32_t unit, std::int32_t look, std::int32_t x,
                                                            std::int32_t y, std::int32_t direction);
// The fixed moments of the act plays' motions: 1 = 0.2 s, 3 = 0.6 s, 5 = 0.9 s, 6 = 1 s, 7 = 1.2 s.
void set_play_moments(tovrane::battle::act::timing_t& timing);

}  // namespace presentation_rig
