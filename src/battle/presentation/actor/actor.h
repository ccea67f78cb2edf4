// A unit's figure on the battle screen: the object that presentation commands move, turn,
// scale, fade and animate. The facade makes one for every unit put on the floor
// (`implement_t::add_actor`) and keeps it by unit id; commands name it by unit and look it up
// each time they run. The actor owns its puppet and the state the commands share. Main thread
// only.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "battle/gameid.h"
#include "battle/presentation/actor/marker.h"
#include "battle/presentation/facade/fade_request.h"
#include "battle/presentation/facade/informer.h"
#include "core/node/advancer.h"
#include "core/node/pre_shared.h"
#include "core/node/suicider.h"
#include "platform/d3dx/d3dx9_math.h"
#include "puppet/implement/puppet.h"
#include "tlib/noncopyable.h"

namespace tovrane::core {
class core_t;
}

namespace tovrane::effect {
// A battle unit's effect companion an actor may own; nothing makes one yet.
class CBtUnit {
 public:
  virtual ~CBtUnit() = default;
};
}  // namespace tovrane::effect

namespace tovrane::Interface {

class implement_t;
class actor_t;
class conditions_t;
class footer_t;
class aura_t;
class emitter_t;
struct actorinf_t;

// An aura asked for by kind (0: none) with its two parameters.
struct aura_request_t {
  std::int32_t kind = 0;
  float first = 1.0f;
  float second = 1.0f;
};

// What the battle system gives the facade to make a unit's actor.
struct actor_init_t {
  virtual ~actor_init_t() = default;

  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  bool from_battle = false;
  bool footer_on_top = false;
  std::int32_t presentation_id = 0;
  std::int32_t marker = 0;
  std::int32_t footprint = 1;
  double shadow_param = 0.0;
  float scale = 1.0f;
  float opacity = 1.0f;
  bool object_flag = false;
  bool is_unit = false;
  aura_request_t aura;
};

// The creation record of a unit standing on a cell: the only kind the facade makes actors of.
struct unit_actor_init_t : actor_init_t {
  unit_actor_init_t() = default;
  // A floor object's record: footprint 1, scale and opacity 1, no aura, direction 4.
  unit_actor_init_t(gameid::UNIT_ID unit, std::int32_t presentation_id, std::int32_t marker, std::int32_t cell_x,
                    std::int32_t cell_y, double shadow_param, bool object_flag);

  std::int32_t cell_x = 0;
  std::int32_t cell_y = 0;
  std::int32_t direction = 4;  // 0 to 7 in eighths of a turn; anything else is no direction
  bool puppet_option = false;
  bool invert_flag = true;
};

// Where and how the facade places a new actor. A NaN component means not given.
struct actor_place_t {
  implement_t* facade = nullptr;
  const actorinf_t* info = nullptr;
  std::int32_t cell_x = 0;
  std::int32_t cell_y = 0;
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  float facing = std::numeric_limits<float>::quiet_NaN();
  bool puppet_option = false;
  bool invert_flag = true;
};

// An aura that runs on its own time: the emitting and resident auras (auras/auras.h).
class aura_i {
 public:
  virtual ~aura_i() = default;
  virtual void tick(double seconds) = 0;
};

// The emitting and resident auras of invertible actors, ticked by the one-second fast-forward
// (auras/pulse_auras.cpp).
std::vector<std::weak_ptr<aura_i>>& aura_emitters();

// Lists `node` in the core's advance list and gives it to the core's holder list, which keeps it
// until it ends itself.
void adopt_self_ending_node(core::core_t& core, const std::shared_ptr<advancer::node_t>& advancing,
                            const std::shared_ptr<suicider::node_t>& held);
template <class Node>
void adopt_self_ending(core::core_t& core, const std::shared_ptr<Node>& node) {
  adopt_self_ending_node(core, node, node);
}

inline constexpr std::size_t aura_kinds = 22;
// The start animation's priority: below every motion.
inline constexpr std::int32_t start_anime_priority = -2147450881;

class actor_t : public pre_shared::enable_pre_shared_from_this<actor_t>,
                noncopyable,
                public action_informer_t {
 public:
  // The hug in which an actor embraces another (hug.h); the actor holds it weakly.
  class hug_t;
  // The take-along holders of freeze requests and colour inversions (take_along.h).
  class stop_passive_t;
  class invert_color_t;

  // Settles the fade requests of the actor (fader.h).
  class fader_t;

  // The slow bob of a floating figure.
  class floating_t : public advancer::node_t {
   public:
    explicit floating_t(const std::weak_ptr<actor_t>& actor) : node_t(0), actor(actor) {}
    void advance(const advancer::state_t& state) override;
    std::weak_ptr<actor_t> actor;
    double elapsed = 0.0;
  };

  // Moves the base scale factor linearly from the figure's vertical scale to `to`; ends when it
  // is there or the actor is gone. Owned by the core's holder list.
  class scaler_t : public advancer::node_t, public suicider::node_t {
   public:
    scaler_t(const std::weak_ptr<actor_t>& actor, float from, float to, double duration)
        : advancer::node_t(0), actor(actor), from(from), to(to), duration(duration) {}
    void advance(const advancer::state_t& state) override;

    std::weak_ptr<actor_t> actor;
    float from, to;
    double elapsed = 0.0;
    double duration;
  };

  // Takes the figure's opacity from 1 to `alpha` over `fade_in` seconds of running frames, holds
  // it until `fade_out` seconds before `duration` and brings it back to 1 by then; its factor is
  // released on the first frame after `duration`. Owned by the core's holder list.
  class timer_t : public suicider::node_t, public advancer::node_t {
   public:
    timer_t(std::shared_ptr<double> factor, double alpha, double duration, double fade_in, double fade_out);
    void advance(const advancer::state_t& state) override;

    std::shared_ptr<double> factor;
    double start;
    double alpha;
    double elapsed = 0.0;
    double duration;
    double fade_in;
    double hold_end;
  };

  // Where the figure stands and how it looks, as a hug reads it.
  struct snapshot_t {
    D3DXVECTOR3 base_position;
    D3DXVECTOR3 footprint_offset;
    float scale_x, scale_y;
    float facing;
  };

  actor_t(const std::weak_ptr<actor_t>& self, const actor_init_t& init, const actor_place_t& place);
  ~actor_t() override;

  // action_informer_t
  const actorinf_t* get_info() const override { return info; }
  const D3DXVECTOR3& get_position() const override { return position; }
  const D3DXVECTOR3& get_origin() const override { return position; }
  const D3DXVECTOR3& get_base() const override { return base_position; }
  const std::pair<float, float>& get_scale() const override;
  float get_width() const override;
  float get_height() const override;
  float get_init_scale() const override { return init_scale; }
  float get_top() const override;

  bool is_hugging() const;
  // Hops onto `target` and clings to it (`at_once`: no hop); nothing when already hugging it,
  // and a hug of another target ends at once first.
  void hug(actor_t& target, bool at_once);
  // Ends any hug at once and clings to `target` without a hop.
  void hug_at_once(actor_t& target);

  // While `key` lives, the newest live inversion decides whether the figure's colours are
  // inverted (`on`); with `on` its passive animation also stops while `key` lives.
  void invert(const std::weak_ptr<const void>& key, bool on);
  // The on flag of the newest inversion whose key lives; false when there is none.
  bool is_frozen() const;

  // Moves the standing point: the figure fades out from height 10 to 30.
  void set_base_position(const D3DXVECTOR3& base);
  // Turns to the yaw `angle`: the rest yaw becomes it and, unless the look keeps its facing
  // (flags bit 3) or the actor embraces another, the figure turns to it plus the actor's own
  // facing. A NaN angle (no direction) changes nothing.
  void turn_to(float angle);
  // Whether the figure keeps its own orientation when the actor turns or leans: a look that keeps
  // its facing (flags bit 3) or an actor that embraces another.
  bool keeps_orientation() const;
  // Writes base_position + footprint_offset to position and, unless hugging, to the puppet.
  void update_position();
  std::shared_ptr<float> push_scale_factor(float initial);
  void apply_scale_factors();
  // The timed scale: over `duration` seconds of running frames (a scaler in the core), or at
  // once when the duration is not above 0 (NaN included); a NaN target always counts as a change.
  void scale_to(float to, double duration);
  std::shared_ptr<double> push_opacity_factor(double initial);

  // Fades the figure in or out over half a second of running frames, or at once; an instant fade
  // first resets the marker. Only a floor object (`object_flag`) fades out, and only a faded
  // figure fades in. A faded-out figure hides its marker until it fades in.
  void fade(bool fade_in, bool instant);
  // The figure's opacity to `alpha` and back on a timetable (`timer_t`); several multiply.
  void time_alpha(double alpha, double duration, double fade_in, double fade_out);

  // While `token` lives (and is the newest live one), a selected marker is not revealed; an
  // expired token changes nothing.
  void hide_marker(const std::weak_ptr<const void>& token);
  // The cell the marker caches, with its grid index.
  void set_cell(std::int32_t x, std::int32_t y);

  // Switches the animation request of a motion code on or off; `restart` asks anew.
  void set_motion(std::int32_t code, bool on, bool restart);
  // The request of the freeze motion the stop-passive holder keeps.
  std::shared_ptr<puppet::implement_t::passive_t> make_freeze_request();

  // Keeps the figure fully visible while `owner` lives, over every fade request of a larger
  // priority; nothing when the owner has gone.
  void show(const std::weak_ptr<const void>& owner, fade_speed_t approach, fade_speed_t return_speed,
            std::int32_t priority);
  // Fades the figure toward `target` while `owner` lives; nothing when the owner has gone.
  void push_fade(const std::weak_ptr<const void>& owner, fade_speed_t approach, fade_speed_t return_speed,
                 std::int32_t priority, double target);

  // Changes the look: the same record and scale only replace the opacity factor; otherwise the
  // puppet is loaded again, keeping its place, turn, running factors and auras.
  void modify(std::int32_t presentation_id, float scale, float opacity, std::int32_t marker);

  // Aura slots (auras/aura_slots.cpp). On: stores the pair as `aura_params` and makes the aura
  // of kind 1 to 21 in its slot (kind 0 clears slot 0); off: clears the kind's slot. A kind
  // outside 0 to 21 changes nothing.
  void set_aura(core::core_t* core, const aura_request_t& request, bool on);
  // Binds the further emitters to this actor after a reload.
  void rebind_auras();
  // Starts or ends the floating bob.
  void set_floating(core::core_t* core, bool on);

  // What the model's lighting callback does before (true) and after (false) the drawing.
  bool light_model(bool before);

  // Overlays (overlays/actor_overlays.cpp).
  // Shows the condition pictures `ids` (none: the icons go) and switches the condition auras to
  // the component-wise largest parameters requested per kind.
  void conditions(const std::vector<std::int32_t>& ids, const std::vector<aura_request_t>& auras);
  // The footer as a white text, without gauge.
  void footer(const wstring_t& text);
  // The footer as an HP gauge (mode 1: the second picture set).
  void footer_hp(std::int32_t mode, double hp, double max_hp);
  // `footer` when the record shows the footer as text (flags bit 4), else `footer_hp`.
  void footer_auto(const wstring_t& text, std::int32_t mode, double hp, double max_hp);
  // Where the HUD anchors to the actor: the newest live position a hug imposes, kept alive by the
  // reference, else no reference and the actor's own position.
  struct anchor_t {
    std::shared_ptr<const void> keep;
    const D3DXVECTOR3* position;
  };
  anchor_t overlay_anchor();

  // Members, in the order they are released backwards.
  std::shared_ptr<puppet::puppet_t> puppet;
  std::shared_ptr<double> height_fade;
  bool puppet_option = false;
  double shadow_param = 0.0;
  std::weak_ptr<implement_t> owner;
  std::unique_ptr<effect::CBtUnit> bt_unit;
  D3DXVECTOR3 base_position{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 footprint_offset{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  float facing = 0.0f;
  float rest_tilt = 0.0f;
  float rest_yaw = 0.0f;
  std::shared_ptr<bool> mover;  // its flag is raised on every move of the standing point
  std::weak_ptr<suicider::node_t> fade_node;  // the running fade-in or fade-out
  std::shared_ptr<double> fade_factor;
  bool object_flag = false;
  std::unique_ptr<std::unordered_map<std::int32_t, std::shared_ptr<puppet::implement_t::passive_t>>>
      motion_requests;
  std::vector<std::shared_ptr<void>> life_keep;
  std::shared_ptr<conditions_t> conditions_overlay;
  std::shared_ptr<footer_t> footer_overlay;
  std::array<std::shared_ptr<aura_t>, aura_kinds> auras{};
  std::vector<std::shared_ptr<emitter_t>> emitters;
  std::map<std::int32_t, std::pair<float, float>> condition_auras;
  std::pair<float, float> aura_params{1.0f, 1.0f};
  std::shared_ptr<floating_t> floating;
  std::int32_t presentation_id = 0;
  const actorinf_t* info = nullptr;
  std::weak_ptr<hug_t> current_hug;
  std::shared_ptr<double> opacity_factor;
  float init_scale = 1.0f;
  float scale = 1.0f;
  float base_scale_factor = 1.0f;
  float size_ratio = 1.0f;
  std::vector<std::weak_ptr<float>> scale_factors;
  std::weak_ptr<stop_passive_t> stop_passive;
  std::weak_ptr<invert_color_t> invert_color;
  std::int32_t light_index = -1;
  bool light_switched = false;
  std::uint32_t saved_ambient = 0;
  bool ambient_switched = false;
  implement_t* facade = nullptr;
  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  bool footer_on_top = false;
  std::int32_t footprint = 1;
  marker_t marker_state;
  std::vector<std::shared_ptr<void>> resident_keep;
  std::vector<std::weak_ptr<void>> mover_tokens;
  // Objects of other parts tied to the figure while they live (a new unit's appearance token).
  std::vector<std::weak_ptr<const void>> attached;
  bool is_unit = false;
  bool invertible = false;
  std::shared_ptr<void> extra_ref;
  double move_phase = 0.0;
  std::vector<std::shared_ptr<void>> pose_keep;
  std::shared_ptr<fader_t> fader;
  std::vector<std::weak_ptr<D3DXVECTOR3>> position_overrides;
  std::shared_ptr<void> face;

 private:
  // The puppet's shadow from the record in use.
  void apply_shadow();
  void install_lighting();
  void start_floating(core::core_t* core, const std::weak_ptr<actor_t>& self);
  // `set_aura` given the weak self, which the constructor has before it is published.
  void place_aura(const std::weak_ptr<actor_t>& self, core::core_t* core, const aura_request_t& request, bool on);
  // The footer of the marker in force; a footer made for another marker is replaced.
  footer_t& marker_footer();

  mutable std::pair<float, float> scale_view_{1.0f, 1.0f};
};

// The request of the freeze motion on `puppet` (an inert one without puppet).
std::shared_ptr<puppet::implement_t::passive_t> freeze_request_on(puppet::puppet_t* puppet);

// Where an actor stands and how it is scaled and turned, for a hug.
actor_t::snapshot_t actor_snapshot(const actor_t& actor);

// The world point of a cell on the current floor grid; a coordinate of -2147483648 gives NaN.
D3DXVECTOR3 cell_to_world(std::int32_t cell_x, std::int32_t cell_y);

// Leaves the residuum of `unit` made of the actor's geometry as it is now, unless the map holds
// one already; the entry and whether it was inserted.
std::pair<std::map<gameid::UNIT_ID, residuum_t>::iterator, bool> record_residuum(
    std::map<gameid::UNIT_ID, residuum_t>& residua, gameid::UNIT_ID unit, const action_informer_t& actor);

}  // namespace tovrane::Interface
