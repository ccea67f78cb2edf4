// The puppet implementation: what a battle actor's visual is made of. It advances its holder's
// animation once a frame and, before the 3D pass, works out where and how the holder draws.
// Every visual modifier is a request the caller keeps alive; the puppet holds weak references
// and combines the live ones.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/node/advancer.h"
#include "device/d3d/graphic_texture.h"
#include "core/node/render_node.h"
#include "platform/d3dx/d3dx9_math.h"
#include "puppet/holders/holder.h"
#include "puppet/implement/request_list.h"
#include "tlib/text/basic_string.h"

namespace tovrane {
class CFieldMap;
class CModel;
}  // namespace tovrane

namespace tovrane::core {
class core_t;
}

namespace tovrane::graphic {
class auto_invert_texture01_t;
}

namespace tovrane::puppet {

struct definition_t;
struct anime_part_t;
struct anime_scope_t;
using face_id = std::int32_t;
class puppet_t;
class render_callback_param_t;

struct wide_key_hash {
  std::size_t operator()(const wstring_t& key) const { return key.hash(); }
};
struct narrow_key_hash {
  std::size_t operator()(const string_t& key) const { return key.hash(); }
};

class implement_t : public advancer::node_t,
                    public render::node_t,
                    public render_param_t,
                    public std::enable_shared_from_this<implement_t> {
 public:
  struct anime_inf_t;    // one animation of a definition (definitions/anime.h)
  struct locus_param_t;  // the parameters of a trail an event starts (definitions/events.h)
  // The definitions: kind ('M' models, 'S' sprites, other codes possible) → visual name → record.
  using shared_t = std::map<std::int32_t, std::unordered_map<wstring_t, definition_t, wide_key_hash>>;

  // The attachments: face/face_table.h, attachments/shadow.h, accessory.h and trail.h.
  struct shadow_t;
  struct accessory_t;
  struct face_t;
  struct trails_t;
  struct locus_t;
  struct render_record_t;

  // An animation request; the caller keeps it alive.
  struct callable_t {
    virtual ~callable_t() = default;
    virtual std::unique_ptr<callable_t> copy() const = 0;
  };
  struct passive_t {
    string_t key;
    std::int32_t face = -1;
    bool face_fixed = false;
    std::unique_ptr<callable_t> callable;
    std::int32_t priority = 0;
    bool loop = false;
    bool repeat = false;
  };
  class player_t;
  // Keeps a direct play's follow-up request alive for a while after the play.
  struct follow_up_hold_t {
    std::shared_ptr<passive_t> request;
    double remaining = 0.0;
  };

  using event_callback_t = std::function<void(puppet_t*, std::int32_t, double)>;
  using render_callback_t = std::function<bool(const render_callback_param_t&)>;

  static constexpr std::int32_t advance_priority = 2147483642;

  // From a definition: looks the kind and name up and makes the holder (unless one is given)
  // and the two permanent requests. Without a definition there is no holder.
  implement_t(puppet_t* owner, core::core_t* core, std::int32_t kind, const wstring_t& name, float scale,
              bool holder_option, std::unique_ptr<holder_t> holder = nullptr);
  // Around an effect holder; no permanent requests.
  implement_t(core::core_t* core, std::unique_ptr<holder_t> holder);
  // An afterimage of `source` drawing `holder`, the source holder's copy.
  implement_t(const implement_t& source, std::unique_ptr<holder_t> holder);
  ~implement_t();

  // advancer::node_t
  void advance(const advancer::state_t& state) override;
  // render::node_t
  void prepare(const render::state_t& pass) override;
  void render(const render::state_t& pass) override;
  void skip(const render::state_t& pass) override;
  // render_param_t
  bool has_render_param() const override { return render_record_ != nullptr; }
  // The drawn position and extents (a render_param_view_t), pulled toward the camera.
  const void* get_render_param() const override;
  bool is_inverted() const override;

  // The draw hook of a puppet's model (the implementation is the user pointer): phase 1 before
  // the model draws (non-zero skips it), 0 after.
  static int model_render_callback(CModel* model, int phase, std::int32_t list, std::int32_t layer,
                                   std::uint32_t mask, CFieldMap* map, void* user);

  // Appearance.
  std::shared_ptr<double> push_factor(double initial);
  void add_colour_factors(const std::vector<std::shared_ptr<colour_factors_t>>& colours);
  void add_brightness_factors(const std::vector<std::shared_ptr<float>>& factors);
  void add_opacity_factors(const std::vector<std::shared_ptr<double>>& factors);
  void add_invert(const std::shared_ptr<bool>& invert);
  void set_pull(float base, float render_pull);
  void add_pull_request(const std::shared_ptr<float>& request);
  void add_pull_offset(const std::shared_ptr<float>& offset);
  void update_pull();
  // The update and the preparation at once, outside the frame.
  void step_now(double step);
  void set_render_callback(render_callback_t callback);

  // Animation requests.
  std::shared_ptr<passive_t> set_anime(const string_t& key, const callable_t* callable, std::int32_t priority,
                                       bool loop, bool force_new, std::int32_t face, bool face_fixed);
  std::shared_ptr<passive_t> set_anime(const string_t& key, std::int32_t face, bool face_fixed,
                                       const callable_t* callable, std::int32_t priority, bool loop,
                                       bool force_new) {
    return set_anime(key, callable, priority, loop, force_new, face, face_fixed);
  }
  void select_anime(bool force);
  // The animation of `key` with its timeline built; null without a definition.
  anime_inf_t* find_anime(const string_t& key, bool loop);
  bool start_anime(anime_inf_t& anime, std::int32_t face, bool face_fixed);
  // The direct play; the timing values are null when nothing was found.
  std::pair<bool, const double*> play(const string_t& key, std::int32_t face, bool face_fixed, double minimum);
  double anime_length(const string_t& key);
  // Plays what `source` plays now, from where it is, as a direct play that then hands back to
  // this puppet's own requests; the events already passed do not fire again. Nothing when the
  // source plays nothing this puppet has.
  void copy_animation_from(const implement_t& source);
  // What the player's part callback does with a part (null: the end). True when it started.
  bool plaied(const anime_part_t* part);

  // Attachments.
  // Makes the shadow (a base size above 0 in a scene core), or drops it.
  void make_shadow(const D3DXVECTOR3& offset, float base_size, float percentage);
  // Puts the model on the slot's accessory point, or empties the slot (no name, no point).
  void set_accessory(std::int32_t slot, const wstring_t& model_name, bool animated);
  // Loads the model `path` as part `index` of a model figure (`own_copy`: its own mesh copy),
  // growing the part list; part 0 and figures other than models stay as they are.
  void replace_part(std::int32_t index, const wstring_t& path, bool own_copy);
  // Keeps the face table when it has the face material; drops it otherwise.
  void set_face_table(std::unique_ptr<face_t> table);
  face_t* face_table() const { return face_.get(); }
  // Shows `face` while the handle lives (a handle that changes nothing without a face table).
  std::shared_ptr<face_id> set_face(face_id face);
  // A point of the puppet by name; null for an empty name or without a holder.
  std::unique_ptr<locater_t> get_locater(const wstring_t& name) const;
  // The point named at `index` of the definition's locater names; null outside them.
  std::unique_ptr<locater_t> get_locater_by_index(std::int32_t index) const;
  // Appends the face table's textures.
  void collect_textures(std::vector<texture_ptr_t>& textures) const;
  void collect_accessory_models(std::vector<std::shared_ptr<CModel>>& models) const;
  // Begins a trail of the playing animation between the trail's points of the puppet (slot -1)
  // or of the slot's accessory model.
  void begin_trail(std::int32_t slot, const std::shared_ptr<const locus_param_t>& params);
  void animate_accessory(std::int32_t slot, const string_t& animation, const string_t& follow_up);
  accessory_t* accessory(std::int32_t slot) const;
  std::size_t accessory_count() const { return accessories_ ? accessories_->size() : 0; }
  shadow_t* shadow() const { return shadow_.get(); }
  trails_t* trails() const { return trails_.get(); }
  // The playing animation's scope record, made on first use; null while nothing plays.
  anime_scope_t* anime_scope();
  anime_scope_t* existing_anime_scope() const;
  // A clone's shadow and accessories, made like the source's once the clone is shared.
  void copy_attachments_from(const implement_t& source);

  // State other parts of the puppet read.
  holder_t* holder() const { return holder_.get(); }
  const definition_t* definition() const { return definition_; }
  puppet_t* owner() const { return owner_; }
  void set_owner(puppet_t* owner) { owner_ = owner; }
  std::uint32_t colour() const { return colour_; }
  float brightness() const { return brightness_; }
  float opacity() const { return opacity_; }
  std::int32_t draw_alpha() const { return draw_alpha_; }
  bool visible() const { return visible_; }
  float pull() const { return pull_; }
  float base_pull() const { return base_pull_; }
  float render_pull() const { return render_pull_; }
  const D3DXVECTOR3& world_position() const { return world_position_; }
  float scale() const { return scale_; }
  player_t* player() const { return player_.get(); }
  std::shared_ptr<passive_t> current_request() const { return current_request_.lock(); }
  const request_list_t<double>* opacity_list() const { return opacity_list_.get(); }
  const std::unique_ptr<request_list_t<colour_factors_t>>& colour_factors() const { return colour_list_; }
  const std::unique_ptr<request_list_t<float>>& brightness_factors() const { return brightness_list_; }
  const std::unique_ptr<request_list_t<double>>& opacity_factors() const { return opacity_list_; }
  const std::unique_ptr<request_list_t<float>>& pull_requests() const { return pull_requests_; }
  core::core_t* core() const { return core_; }
  advancer::container_t* advance_owner() const { return advance_owner_; }
  const std::shared_ptr<passive_t>& stand_request() const { return stand_request_; }

  // Placement, set by the battle presentation.
  D3DXVECTOR3 offset{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 base_position{0.0f, 0.0f, 0.0f};
  float horizontal_scale = 1.0f;
  float vertical_scale = 1.0f;
  float tilt = 0.0f;
  float tilt_pivot = 0.0f;
  float holder_parameter = std::numeric_limits<float>::quiet_NaN();
  event_callback_t event_callback;

 private:
  void step(double step, const advancer::state_t* state);
  // Replaces the player; a walk of the old player learns of it by the changed generation.
  void replace_player(std::unique_ptr<player_t> player);
  void update(const advancer::state_t* state, double step);
  // The trails' share of an update: the playing animation's trail samples (unless the frame's
  // sub-step takes none), every trail moves on.
  void update_trails(double step);
  // The trail the playing animation draws, or null.
  locus_t* current_trail() const;
  // The preparation without the shadow's and accessories' share; `pass` may be null.
  void place(const render::state_t* pass);
  // Sets the effective base pull; recomputes the pull when it changed.
  void set_effective_base_pull(float base);
  // Pulls `position` toward the camera by `distance`, scaling `extents` alike.
  static void pull_position(D3DXVECTOR3& position, float& horizontal, float& vertical, float distance,
                            const D3DXVECTOR3& eye);

  core::core_t* core_ = nullptr;
  advancer::container_t* advance_owner_ = nullptr;
  std::int32_t kind_ = 0;
  puppet_t* owner_ = nullptr;
  render_callback_t render_callback_;
  std::unique_ptr<graphic::auto_invert_texture01_t> inversion_states_;
  std::shared_ptr<shared_t> definitions_;
  definition_t* definition_ = nullptr;
  std::unique_ptr<holder_t> holder_;
  std::unique_ptr<shadow_t> shadow_;
  struct shadow_setting_t {
    D3DXVECTOR3 offset;
    float base_size;
    float percentage;
  } shadow_setting_{};
  std::unique_ptr<std::vector<std::shared_ptr<accessory_t>>> accessories_;
  std::unique_ptr<face_t> face_;
  std::unique_ptr<trails_t> trails_;
  // Whether the current sub-step samples the playing trail: a frame cut into more sub-steps than
  // its trail samples spreads the samples evenly over them.
  bool trail_sampling_ = true;
  bool visible_ = false;
  std::unique_ptr<player_t> player_;
  std::uint32_t player_generation_ = 0;
  std::unique_ptr<follow_up_hold_t> follow_up_hold_;
  std::weak_ptr<passive_t> current_request_;
  std::deque<std::weak_ptr<passive_t>> requests_;
  bool requests_changed_ = false;
  std::uint32_t colour_ = 0xFFFFFFFFu;
  float brightness_ = 1.0f;
  float opacity_ = 1.0f;
  std::unique_ptr<request_list_t<colour_factors_t>> colour_list_;
  std::unique_ptr<request_list_t<float>> brightness_list_;
  std::unique_ptr<request_list_t<double>> opacity_list_;
  std::int32_t draw_alpha_ = 0;
  mutable request_list_t<bool> invert_list_;
  D3DXVECTOR3 world_position_{0.0f, 0.0f, 0.0f};
  float scale_ = 1.0f;
  float horizontal_extent_ = 1.0f;
  float vertical_extent_ = 1.0f;
  float pull_ = 1.0f;
  std::unique_ptr<request_list_t<float>> pull_requests_;
  std::unique_ptr<request_list_t<float>> pull_offsets_;
  float effective_base_pull_ = 1.0f;
  float base_pull_ = 1.0f;
  float anime_pull_override_ = std::numeric_limits<float>::quiet_NaN();
  float render_pull_ = 0.0f;
  mutable std::unique_ptr<render_record_t> render_record_;
  std::shared_ptr<passive_t> basic_request_;
  std::shared_ptr<passive_t> stand_request_;
};

// What `get_render_param` points to.
struct render_param_view_t {
  D3DXVECTOR3 position;
  float horizontal_extent;
  float vertical_extent;
};

// Orders the requests by priority, highest first; among equals the later filed (nearer the
// front) stays first.
void sort_passives(std::deque<std::weak_ptr<implement_t::passive_t>>& requests);
void drop_expired_passives(std::deque<std::weak_ptr<implement_t::passive_t>>& requests);

// A puppet around an effect holder made of five effect arguments.
std::shared_ptr<implement_t> make_implement(std::int32_t id, bool keep_group, std::int32_t variant,
                                            std::uint32_t value, float extra);
// The same in a scene core, whose lists the puppet can then join (`puppet_t::list_in_scene`).
std::shared_ptr<implement_t> make_implement(core::core_t* core, std::int32_t id, bool keep_group,
                                            std::int32_t variant, std::uint32_t value, float extra);

}  // namespace tovrane::puppet
