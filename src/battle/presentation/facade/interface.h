// The battle presentation's facade: the record through which the battle system and the act
// playback reach the presentation, and the object behind it (`implement_t`). The battle system
// makes both (`make_interface`); chains of commands are pushed into the two drive containers,
// `pre_root` (advanced first) and `root`. Main thread only, inside the battle core's frame.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "battle/gameid.h"
#include "battle/presentation/facade/fade_request.h"
#include "battle/presentation/facade/informer.h"
#include "battle/presentation/voice/speak.h"
#include "battle/stratum/grid_types.h"
#include "core/driver/drive_list.h"
#include "core/node/advancer.h"
#include "core/node/pre_shared.h"
#include "data/state/tables/game_tables.h"
#include "platform/d3d9/d3d9.h"
#include "tlib/text/basic_string.h"

namespace tovrane {
class value_writer;
class value_node;
}  // namespace tovrane

namespace tovrane::core {
class core_t;
class has_3d_t;
}  // namespace tovrane::core

namespace tovrane::battle {
class system_t;
struct battle_queue_t;
struct presentation_aux_t;
struct unit_record_t;
}  // namespace tovrane::battle

namespace tovrane::Interface {

class implement_t;
class callback_t;
class actor_callback_t;
class cockpit_t;
class actor_t;
class puppet_t;
struct actor_init_t;
struct aura_request_t;
struct effect_origin_t;
struct step_return_t;
class warp_t;

// Drive-list priorities of the two containers and of the drive-idle waiter.
inline constexpr std::int32_t pre_root_priority = static_cast<std::int32_t>(0x80000002u);
inline constexpr std::int32_t root_priority = static_cast<std::int32_t>(0x80000003u);
inline constexpr std::int32_t wait_drive_priority = static_cast<std::int32_t>(0x80000004u);
inline constexpr std::int32_t implement_priority = 0x7ffffffd;

struct interface_t {
  std::shared_ptr<implement_t> owner;
  implement_t* impl = nullptr;
  core::core_t* core = nullptr;
  core::has_3d_t* scene3d = nullptr;
  battle::presentation_aux_t* aux = nullptr;
  driver::container_t* pre_root_container = nullptr;
  driver::container_t* root_container = nullptr;

  // The containers, as shared references that keep the implementation alive.
  std::shared_ptr<driver::container_t> root() const;
  std::shared_ptr<driver::container_t> pre_root() const;

  // Waits, ready to be pushed (chains/waits.cpp).
  std::shared_ptr<driver::node_t> wait_time(double seconds) const;
  std::shared_ptr<driver::node_t> wait_watch(std::weak_ptr<const void> watched) const;
  std::shared_ptr<driver::node_t> waits_watch(std::vector<std::weak_ptr<const void>> watched) const;
  std::shared_ptr<driver::node_t> wait_adv() const;
  // Calls `fn` once, in the first frame in which `pre_root` is idle, then leaves the core; not
  // a driver node and not pushed.
  std::shared_ptr<void> wait_drive(std::function<void()> fn) const;

  // Joins that start once every running command of the units has finished, in `pre_root` or
  // in root (commands/actor_command.cpp); waits on watched objects of the `odd_t` kind hold
  // every such join.
  std::shared_ptr<driver::node_t> after_actor(gameid::UNIT_ID unit) const;
  std::shared_ptr<driver::node_t> after_actor2(gameid::UNIT_ID unit) const;
  std::shared_ptr<driver::node_t> after_actors(gameid::UNIT_ID first, gameid::UNIT_ID second) const;
  std::shared_ptr<driver::node_t> after_actors2(gameid::UNIT_ID first, gameid::UNIT_ID second) const;
  std::shared_ptr<driver::node_t> after_actor_list(const std::vector<gameid::UNIT_ID>& units) const;

  // Timed moves, ready to be pushed (commands/moves.cpp): a straight flight to a cell over
  // `seconds` (a negative time counts as 0), and a toss in place that peaks at `scale` over
  // `time` and stops at the share `hold` of the arc (`spread` and `height` are not read).
  std::shared_ptr<driver::node_t> fly(gameid::UNIT_ID unit, std::int32_t cell_x, std::int32_t cell_y,
                                      double seconds) const;
  std::shared_ptr<driver::node_t> toss(gameid::UNIT_ID unit, float scale, float spread, double time, double hold,
                                       float height) const;

  // The unit's figure fading out over half a second and then erased (commands/dead.cpp); with
  // `start_invisible` it is practically invisible from the start.
  std::shared_ptr<driver::node_t> dead(gameid::UNIT_ID unit, bool start_invisible) const;

  // Actor callbacks on the puppet's poses (callbacks/pose_callbacks.cpp); nothing for a unit
  // without actor. `keep_alive`: `object` joins the actor's life keep list. `play_animation`:
  // the direct play of `name` (face `a`, fixed when `b` is not 0, at least `time` long; `flag`
  // is carried and not read), then the pose keep list holds only `keep`; `_switched` fixes the
  // face, `play_motion_code` plays a motion code's animation. `animate_and_watch`: the motion's
  // animation requested (a new request with `flag`) and kept by a watcher of the core while
  // `token` lives, then the pose keep list replaced. `set_passive`: `actor_t::set_motion`.
  std::shared_ptr<actor_callback_t> keep_alive(gameid::UNIT_ID unit, std::shared_ptr<void> object) const;
  std::shared_ptr<actor_callback_t> play_animation(gameid::UNIT_ID unit, const string_t& name, bool flag,
                                                   std::shared_ptr<void> keep, std::int32_t a, std::int32_t b,
                                                   double time) const;
  std::shared_ptr<actor_callback_t> play_animation_switched(gameid::UNIT_ID unit, const string_t& name,
                                                            std::int32_t a, bool flag, double time,
                                                            std::shared_ptr<void> keep) const;
  std::shared_ptr<actor_callback_t> play_motion_code(gameid::UNIT_ID unit, std::int32_t code, double time,
                                                     std::shared_ptr<void> keep) const;
  std::shared_ptr<actor_callback_t> animate_and_watch(gameid::UNIT_ID unit, std::int32_t code,
                                                      const std::shared_ptr<const void>& token,
                                                      std::shared_ptr<void> keep, bool flag) const;
  std::shared_ptr<actor_callback_t> set_passive(gameid::UNIT_ID unit, std::int32_t code, bool on,
                                                bool restart) const;

  // Actor callbacks that place, turn, hug, swing and warp a unit's figure
  // (callbacks/actor_callbacks.cpp); nothing for a unit without actor. `place_actor`: the cell at
  // the present height. `set_facing`: the lean by screen quarter with `tilt`, a direction 0 to 7,
  // `apply` for a model to take the turn at once. `end_hug`: a live hug lets go. `swap`: a swing
  // out of or into sight ending on `position`, pushed into root when reached. `warp`: the warp's
  // executor for the actor, kept until `token` has gone and root reaches its release; an empty
  // join for empty parameters.
  std::shared_ptr<actor_callback_t> place_actor(gameid::UNIT_ID unit, std::int32_t x, std::int32_t y) const;
  std::shared_ptr<actor_callback_t> set_facing(gameid::UNIT_ID unit, std::int32_t direction, bool tilt,
                                               bool apply) const;
  std::shared_ptr<actor_callback_t> end_hug(gameid::UNIT_ID unit) const;
  std::shared_ptr<actor_callback_t> swap(gameid::UNIT_ID unit, bool fade_in, stratum::grid_fpoint position,
                                         std::weak_ptr<const void> watched, double duration) const;
  std::shared_ptr<driver::node_t> warp(gameid::UNIT_ID unit, std::shared_ptr<warp_t> parameters,
                                       std::shared_ptr<const void> token) const;

  // Actor callbacks of visibility and overlays (callbacks/visibility_callbacks.cpp); nothing for
  // a unit without actor. `show_actor` and `fade_actor`: a fader request while `keeper` lives
  // (the fader made when needed); `fade_in_out`: the half-second fades (`actor_t::fade`);
  // `time_alpha`: the timed opacity; the footer as text, HP gauge or as the look chooses; the
  // condition icons and auras.
  std::shared_ptr<actor_callback_t> show_actor(gameid::UNIT_ID unit, std::weak_ptr<const void> keeper,
                                               fade_speed_t approach, fade_speed_t return_speed,
                                               std::int32_t priority) const;
  std::shared_ptr<actor_callback_t> fade_actor(gameid::UNIT_ID unit, std::weak_ptr<const void> keeper,
                                               fade_speed_t approach, fade_speed_t return_speed, std::int32_t priority,
                                               double target) const;
  std::shared_ptr<actor_callback_t> fade_in_out(gameid::UNIT_ID unit, bool fade_in, bool instant) const;
  std::shared_ptr<actor_callback_t> time_alpha(gameid::UNIT_ID unit, double alpha, double duration, double fade_in,
                                               double fade_out) const;
  std::shared_ptr<actor_callback_t> footer(gameid::UNIT_ID unit, const wstring_t& text) const;
  std::shared_ptr<actor_callback_t> footer_hp(gameid::UNIT_ID unit, double hp, double max_hp, std::int32_t mode) const;
  std::shared_ptr<actor_callback_t> footer_auto(gameid::UNIT_ID unit, const wstring_t& text, std::int32_t mode,
                                                double hp, double max_hp) const;
  std::shared_ptr<actor_callback_t> conditions(gameid::UNIT_ID unit, std::vector<std::int32_t> ids,
                                               std::vector<aura_request_t> auras) const;
  // Whether the unit's actor has a fader whose request in force is live and fading (expired
  // requests in front are dropped on the way); false without actor or fader, and none is made.
  bool is_actor_fading(gameid::UNIT_ID unit) const;

  // Callbacks on the presentation as a whole (callbacks/presentation_callbacks.cpp): an actor
  // made or erased; part `part` of the unit's puppet replaced by the model of a presentation
  // record (nothing without record or actor); the unit's line of `kind`; one line of a list heard
  // (nothing for an empty reference); the markers of a unit set selected (the others not) and
  // every marker refreshed; the markers of a unit set reset.
  std::shared_ptr<callback_t> add_actor(std::shared_ptr<const actor_init_t> init) const;
  std::shared_ptr<callback_t> erase_actor(gameid::UNIT_ID unit) const;
  std::shared_ptr<callback_t> reload_model(gameid::UNIT_ID unit, std::int32_t part, std::int32_t presentation_id) const;
  std::shared_ptr<callback_t> voice_line(gameid::UNIT_ID unit, std::int32_t kind, const voice_replies_t& replies) const;
  std::shared_ptr<callback_t> voice(std::vector<sound::voice_t>&& list, const voice_replies_t& replies) const;
  std::shared_ptr<callback_t> voice_list(std::shared_ptr<const std::vector<sound::voice_t>> list,
                                         const voice_replies_t& replies) const;
  std::shared_ptr<callback_t> update_marker(const std::set<gameid::UNIT_ID>& units) const;
  std::shared_ptr<callback_t> reset_markers(const std::set<gameid::UNIT_ID>& units) const;
  // Callbacks that put the camera's focus on a floor cell raised by `height` (NaN: not raised),
  // or on a point of the grid in cell units at `height` (NaN: the ground; a NaN column or row
  // moves nothing), at the default focus speeds (callbacks/interface_callbacks.cpp); `unread`
  // is carried and not read.
  std::shared_ptr<callback_t> camera(std::int32_t unread, horizontal_t<int> cell, float height) const;
  std::shared_ptr<callback_t> camera_at(std::int32_t unread, stratum::grid_fpoint position, float height) const;
  // The btSingly record played on one unit standing on `target`, coming from `origin`, sized by
  // the unit's figure (effects/play_effect.cpp).
  std::shared_ptr<callback_t> effect(std::int32_t singly_id, const h_rect_t<int>& origin, gameid::UNIT_ID unit,
                                     const h_rect_t<int>& target) const;
  // The same record started on `area` itself, aimed at the unit standing there.
  std::shared_ptr<callback_t> effect_at(std::int32_t singly_id, gameid::UNIT_ID unit, const h_rect_t<int>& area) const;
  // The command that launches definition `effect_def_id`'s effects from `origin` to the targets
  // when the chain reaches it (effects/trajectory.cpp): the trajectories are computed now, from
  // the list the record chooses; `adjust`, when given, moves their origin-side points when the
  // command runs. An empty command without a record.
  std::shared_ptr<callback_t> effect_to_targets(std::int32_t effect_def_id, const effect_origin_t& origin,
                                                std::int32_t direction,
                                                const std::vector<const stratum::grid_fpoint*>& targets,
                                                const std::vector<const stratum::grid_fpoint*>& alt_targets,
                                                const std::vector<horizontal_t<int>>& cells,
                                                const std::function<void(D3DXVECTOR3&)>& adjust) const;
  // Short moves, ready to be pushed (commands/steps.cpp). `step` passes `last` as the height of
  // the hop back and no delay; `step_delayed` a back height of 1 and `last` as the delay.
  std::shared_ptr<driver::node_t> step(gameid::UNIT_ID unit, horizontal_t<int> origin, std::int32_t direction,
                                       const step_return_t* return_target, float height_out, double time_out,
                                       double time_back, float distance, std::shared_ptr<warp_t> warp,
                                       const horizontal_t<int>* out_cell, float last) const;
  std::shared_ptr<driver::node_t> step_delayed(gameid::UNIT_ID unit, horizontal_t<int> origin, std::int32_t direction,
                                               const step_return_t* return_target, float height_out, double time_out,
                                               double time_back, float distance, std::shared_ptr<warp_t> warp,
                                               const horizontal_t<int>* out_cell, float last) const;
  std::shared_ptr<driver::node_t> step_warp(gameid::UNIT_ID unit, horizontal_t<int> origin, std::int32_t direction,
                                            float height_out, double time_out, double time_back, float distance,
                                            float height_back, std::shared_ptr<warp_t> warp,
                                            const horizontal_t<int>* out_cell, double delay) const;
  std::shared_ptr<driver::node_t> step_plain(gameid::UNIT_ID unit, horizontal_t<int> origin, std::int32_t direction,
                                             float height_out, double time_out, double time_back, float distance,
                                             float height_back, const horizontal_t<int>* out_cell,
                                             double delay) const;
  std::shared_ptr<driver::node_t> stepback(gameid::UNIT_ID unit, stratum::grid_fpoint target, std::int32_t direction,
                                           float height, double duration) const;
  std::shared_ptr<driver::node_t> move2(gameid::UNIT_ID unit, horizontal_t<int> target, std::int32_t direction,
                                        double duration, bool glow, float hop_height) const;
  std::shared_ptr<driver::node_t> recipro(gameid::UNIT_ID unit, horizontal_t<int> point_two,
                                          stratum::grid_fpoint point_one, double go, double stay, double back) const;
  std::shared_ptr<driver::node_t> dynamic(gameid::UNIT_ID unit, std::int32_t kind, std::int32_t direction,
                                          std::int32_t second_direction, gameid::UNIT_ID target,
                                          const wstring_t& point, float height, double duration) const;

  // The HUD's feeds (battle/hud/facade_hud.cpp): each copies its arguments and answers a new
  // callback that changes the cockpit only when its chain reaches it (battle/hud/callbacks.h).
  // A log line (`log_unless`: unless the gate is set); the party member's HP, MP (never
  // rolling), level and TP with the unit's low-TP state; an ally's panel added or updated and
  // filed under `key` with its slot record; the ally column laid out at once; an ally's HP by
  // key or by unit; the DP; a caption while `keeper` lives; the peephole while `token` lives;
  // the marker mode word; a time stop whose holder goes to `continuation`; the alert and
  // silence overlays; the HUD loss; an item popping out of a cell.
  std::shared_ptr<callback_t> log(std::int32_t first, std::int32_t second, const wstring_t& text) const;
  std::shared_ptr<callback_t> log_unless(std::int32_t first, std::int32_t second, const wstring_t& text,
                                         std::weak_ptr<const void> hold, std::shared_ptr<const bool> gate) const;
  std::shared_ptr<callback_t> hp_figures(double current, double maximum, bool animate) const;
  std::shared_ptr<callback_t> mp_figures(std::int32_t current, std::int32_t maximum) const;
  std::shared_ptr<callback_t> level_text(std::int32_t level) const;
  std::shared_ptr<callback_t> tp_figures(gameid::UNIT_ID unit, std::int32_t current, std::int32_t maximum,
                                         bool immediate) const;
  std::shared_ptr<callback_t> add_valet_cockpit(std::int32_t key, gameid::UNIT_ID unit, std::int32_t level, double hp,
                                                double maximum_hp, std::int32_t slot_word, bool slot_flag) const;
  std::shared_ptr<callback_t> relocate_valets() const;
  std::shared_ptr<callback_t> hp_gauge(std::int32_t key, double current, double maximum) const;
  std::shared_ptr<callback_t> hp_gauge_by_unit(gameid::UNIT_ID unit, double current, double maximum) const;
  std::shared_ptr<callback_t> dp_gauge(std::int32_t value, bool immediate) const;
  std::shared_ptr<callback_t> caption(const wstring_t& text, std::shared_ptr<const void> keeper, bool instant) const;
  std::shared_ptr<callback_t> scope(std::int32_t size_level, std::shared_ptr<const void> token, bool immediate) const;
  std::shared_ptr<callback_t> marker_mode(std::uint32_t mode) const;
  std::shared_ptr<callback_t> time_stop(std::function<void(std::shared_ptr<const void>)> continuation) const;
  std::shared_ptr<callback_t> alert(bool on) const;
  std::shared_ptr<callback_t> anacoustic(bool on) const;
  std::shared_ptr<callback_t> show_loss(bool on, bool immediate) const;
  std::shared_ptr<callback_t> pop_item(std::int32_t item, horizontal_t<int> cell, std::int32_t style) const;
  // At once: an invertible actor made during a time stop is held by its holder too, so that it
  // stands still with the others. Answers an empty node; nothing outside a time stop.
  std::shared_ptr<driver::node_t> join_time_stop(const std::shared_ptr<actor_t>& actor) const;
  // At once: the names of the keys bound to `command` on `device` (-1 the keyboard, 1 and 2 the
  // pads), alternatives joined " / "; empty when none is bound.
  void key_text(wstring_t& out, std::int32_t command, std::int32_t device) const;

  // Queries about a unit's figure (actor/facade_actors.cpp); neutral answers for a unit without actor.
  // (width, height + extra) as the actor reports them; (0, 0) without actor.
  std::pair<float, float> actor_size(gameid::UNIT_ID unit, float extra) const;
  // Seconds to the last timed entry of the unit's animation; 0 without actor or animation.
  double motion_length(gameid::UNIT_ID unit, const string_t& name) const;
  double motion_length_by_code(gameid::UNIT_ID unit, std::int32_t code) const;
  // The animation's five timing values (L, H, effective D, length, H-or-D given as 0 or 1);
  // five zeros without actor or animation.
  std::array<double, 5> motion_record(gameid::UNIT_ID unit, const string_t& name) const;
  // The same from a fresh invisible puppet of a presentation record, copied.
  std::array<double, 5> motion_record_of(std::int32_t presentation_id, const string_t& name) const;
  // Whether the unit's actor has a look whose second flags mark the variant (bit 2); false
  // without actor.
  bool actor_variant_flag(gameid::UNIT_ID unit) const;

  // The figure of a unit kind at logical point `pos` (shapes/puppet_figure.cpp): its sprite or
  // model at `scale` and opacity `alpha`, bobbing when the look floats; empty without a look, for
  // a look other than sprite or model, or for a model without a 3D part. While a model figure
  // lives, the facade's radar shows mode 1 in place of mode 2. Sprite figures draw at one fixed
  // priority whatever `priority` says.
  static std::shared_ptr<puppet_t> load_puppet(core::core_t& core, core::has_3d_t* scene3d, interface_t* facade,
                                               gameid::RACE_ID race, std::int32_t from, const D3DXVECTOR2& pos,
                                               float scale, std::int32_t priority, double alpha);
};

// Makes the implementation (registered with the core last) and fills the record.
void make_interface(interface_t& facade, battle::system_t& system, core::core_t& core, core::has_3d_t& scene3d,
                    battle::battle_queue_t& queue, battle::presentation_aux_t* aux);

// What the field's actor-lighting switch gives the actors: off, or a light slot and an ambient.
struct field_lighting_t {
  bool enabled = false;
  std::int32_t light = -1;
  D3DCOLORVALUE ambient{0.0f, 0.0f, 0.0f, 0.0f};
};

class implement_t : public advancer::node_t, public pre_shared::enable_pre_shared_from_this<implement_t> {
 public:
  struct actor_cache_t {
    gameid::UNIT_ID id = gameid::UNIT_NONE;
    std::weak_ptr<actor_t> actor;
  };

  implement_t(const std::weak_ptr<implement_t>& self, battle::system_t& system, core::core_t& core,
              core::has_3d_t& scene3d, battle::battle_queue_t& queue, battle::presentation_aux_t* aux,
              interface_t& facade);
  ~implement_t();
  implement_t(const implement_t&) = delete;
  implement_t& operator=(const implement_t&) = delete;

  // The camera's follow step, every frame whatever the state's flags.
  void advance(const advancer::state_t& state) override;
  void regard_step();

  // The living actor of a unit, or empty (id 0 or a unit without one); the two most recently
  // found actors are answered without a map search.
  std::shared_ptr<actor_t> find_actor(gameid::UNIT_ID id);
  // Centres the HUD scope on the unit's actor; nothing changes for a unit without one.
  void set_scope_target(gameid::UNIT_ID id);
  // The screen offset from the camera's focus to the scope's target; (0, 0) without one.
  D3DXVECTOR2 scope_offset();
  // Makes the camera follow the unit's actor; a unit without one ends the regard.
  void regard_unit(gameid::UNIT_ID id);
  // Stops the camera following an actor.
  void end_regard();
  // Whether a regarded actor lives and nothing holds the camera back from it.
  bool regard_idle();

  // Makes the actor of a unit standing on a cell; empty without unit, record or cell.
  std::shared_ptr<actor_t> add_actor(const std::shared_ptr<const actor_init_t>& init);
  // Hides the unit's actor at once and lets it go; commands still holding it may finish.
  void erase_actor(gameid::UNIT_ID id);
  // The puppet of a presentation record read ahead, invisible (a shared actor_puppet_t);
  // loaded once per id, tried again while it cannot be made.
  std::shared_ptr<void> presentation_preload(std::int32_t presentation_id);
  void presentation_preload_list(const std::vector<std::int32_t>& presentation_ids);
  // The actor's position, or three quiet NaNs.
  const D3DXVECTOR3& actor_position(gameid::UNIT_ID id);
  // The living actor's geometry, else the departed unit's residuum, else null.
  const action_informer_t* informer(gameid::UNIT_ID id);
  // (scale, width, height) of the unit's figure: its actor's or residuum's, else its record's
  // unscaled; false when the unit has neither.
  struct metrics_t {
    float scale = 0.0f, width = 0.0f, height = 0.0f;
    bool found = false;
  };
  metrics_t actor_metrics(gameid::UNIT_ID id);

  // Refreshes every actor's marker, then applies the reveal switch (bit 0 of `mode`) when it
  // changed: on, or off with `keep_known`, every cell of the floor becomes known; off otherwise,
  // every cell is forgotten; then the radar is drawn again. Without a floor only the markers.
  void refresh_markers(bool keep_known);
  // Writes the member "marker" of the battle's backup: the marker set as the bytes of a tagged
  // array of its ids in ascending order, serialised again only after a change.
  void store_markers(value_writer& writer);
  // The units registered in a backup (its member "marker"; none when it is missing or null); the
  // facade's own set is left empty.
  data::int_set take_markers(const value_node& backup);
  // Empties the marker set, selects the markers of the units of `units` (and no others),
  // refreshes them, then refreshes every marker with `keep_known`.
  void apply_markers(const data::int_set& units, bool keep_known);

  // Shows `light` in a free slot while `holder` lives, fading in and out over the seconds given.
  void light(const std::shared_ptr<void>& holder, const D3DLIGHT9& light, double fade_in, double fade_out);

  // What the presentation reads of the battle system.
  battle::system_t& battle_system() const { return *system; }
  // The unit's record in the running battle, or null.
  const battle::unit_record_t* unit_record(gameid::UNIT_ID unit) const;

  battle::system_t* system;
  core::core_t* core;
  core::has_3d_t* scene3d;
  battle::battle_queue_t* battle_queue;
  battle::presentation_aux_t* aux;
  std::shared_ptr<driver::container_t> pre_root_owner;
  std::shared_ptr<driver::container_t> root_owner;
  std::shared_ptr<cockpit_t> cockpit_owner;
  std::shared_ptr<std::map<gameid::UNIT_ID, residuum_t>> residua_owner;
  interface_t* facade;
  driver::container_t* pre_root;
  driver::container_t* root;
  cockpit_t* cockpit;
  data::int_set_holder markers;
  std::uint32_t mode = 0;
  std::map<gameid::UNIT_ID, residuum_t>* residua;
  std::map<gameid::UNIT_ID, std::shared_ptr<actor_t>> actors;
  std::int32_t generation = 0;
  actor_cache_t cache_a, cache_b;
  std::weak_ptr<actor_t> scope_target;
  std::int32_t regard_state = 0;
  bool lead_active = false;
  D3DXVECTOR3 lead_offset{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 last_position{0.0f, 0.0f, 0.0f};
  std::weak_ptr<actor_t> regard;
  std::vector<std::weak_ptr<const void>> regard_blockers;
  std::unique_ptr<std::map<std::int32_t, std::shared_ptr<void>>> preloads;
  bool reveal_applied = false;
  std::array<bool, 5> override_flags{};  // the three orbit values and the two lens values
  float darkness_factor = 1.0f;
  std::weak_ptr<void> time_stop;  // the time-stop screen state's holder
  field_lighting_t field_lighting;

 private:
  std::shared_ptr<void>& preload_entry(std::int32_t presentation_id);
};

}  // namespace tovrane::Interface
