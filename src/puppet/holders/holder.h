// Puppet holders: what turns a puppet's requests (play this animation, stand here, face there,
// take this colour) into a visible thing: a 3D model, a 2D sprite or an effect. The base gives
// the neutral answer of every operation; each kind overrides what it shows.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "core/node/advancer.h"
#include "platform/d3dx/d3dx9_math.h"
#include "puppet/locaters/locater.h"
#include "tlib/noncopyable.h"
#include "tlib/text/basic_string.h"

namespace tovrane {
class CModel;
}

namespace tovrane::render {
struct state_t;
}

namespace tovrane::puppet {

class implement_t;

// Whether a puppet draws inverted (filled by the puppet implementation).
class check_invert_t {
 public:
  virtual ~check_invert_t() = default;
  virtual bool is_inverted() const = 0;
};

// The puppet's render parameters as a holder's draw sees them.
class render_param_t : public check_invert_t {
 public:
  virtual bool has_render_param() const = 0;
  virtual const void* get_render_param() const = 0;
};

// The view angle new holders start from (the battle's camera sets it).
float& default_view_angle();

// Advance nodes of battle commands that follow the actor; when the record ends, the nodes still
// alive go to their owner's advance list.
struct attached_nodes_t {
  attached_nodes_t() = default;
  attached_nodes_t(const attached_nodes_t&) = delete;
  attached_nodes_t& operator=(const attached_nodes_t&) = delete;
  ~attached_nodes_t();
  std::vector<std::weak_ptr<advancer::node_t>> nodes;
  std::weak_ptr<advancer::container_t> owner;
};

class holder_t : noncopyable {
 public:
  holder_t();
  virtual ~holder_t();

  virtual void keep_resources(std::vector<std::shared_ptr<void>>& resources);
  virtual void snap_direction();
  // The holder's option: a model turns at its quick rate while it is set.
  virtual void set_option(bool option);
  virtual float displayed_direction() const;
  virtual bool late_draw() const;
  virtual void set_late_draw(bool late);
  virtual void set_render_callback(implement_t* implement, std::function<bool(void*)> callback);
  virtual std::unique_ptr<holder_t> clone() const;
  virtual std::unique_ptr<locater_t> get_locater(std::weak_ptr<const void> owner, const char* name);
  // Applies the alpha of the last placement to the materials of `model` (the drawn model).
  virtual void set_alpha(CModel* model);
  virtual void add_lights_off(const std::shared_ptr<void>& request);
  virtual void switch_lights(bool before);
  virtual void set_fog_fade(bool fade);
  virtual bool fog_fade() const;
  virtual double anime_length(const string_t& name);
  virtual double anime_length_exact(const string_t& name);
  virtual bool play(const string_t& name, double second_time, bool loop);
  virtual bool play_range(const string_t& name, double second_time, double first_time);
  virtual bool play_repeat(const string_t& name, double second_time, double first_time, std::int32_t count);
  virtual void stop();
  virtual std::int32_t frame_rate() const;
  virtual void update(double step);
  virtual void place(const render::state_t* pass, const D3DXVECTOR3& position, const D3DXVECTOR2& extents, float tilt,
                     float pivot, float parameter, std::uint32_t colour);
  virtual void draw(const render::state_t* pass, std::int32_t alpha, const render_param_t* params);
  // A frame that draws nothing: what `draw` keeps for later frames besides its drawing.
  virtual void skip(const render::state_t* pass, std::int32_t alpha, const render_param_t* params);

  bool playing = false;
  // The sprite's choice of direction and mirroring, and the inputs of its last choice.
  std::int32_t direction_mode = 0;
  float view_angle;
  std::int32_t direction_index = -1;
  bool mirrored = false;
  string_t anime_base_name;
  float last_view_angle = -std::numeric_limits<float>::max();
  float last_facing_offset = std::numeric_limits<float>::max();
  float last_facing = std::numeric_limits<float>::max();
  std::unique_ptr<attached_nodes_t> attached_nodes;
  float facing = 0.0f;
  float facing_offset = 0.017453292f;
  bool base_mirror = false;
  bool computed_mirror = false;
  bool final_mirror = false;
};

// A holder for a definition's visual: kind 'M' loads the model `name` (its own copy for model
// variant 1) with the implementation's model draw hook; other kinds give a sprite holder.
std::unique_ptr<holder_t> make_holder(std::int32_t kind, const wstring_t& name, bool option, std::int32_t model_variant,
                                      std::int32_t sprite_variant, implement_t* implement);

}  // namespace tovrane::puppet
