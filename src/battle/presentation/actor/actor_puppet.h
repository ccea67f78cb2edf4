// Turning a unit's presentation record into the puppet that shows it: the kind, the file name,
// the face table of a model with faces and the initial opacity factor; the puppets read ahead
// for units that appear later; the battle's shared model loader; what a puppet keeps loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/d3dx/d3dx9_math.h"
#include "puppet/implement/puppet.h"
#include "tlib/text/basic_string.h"

namespace tovrane::core {
class core_t;
}

namespace tovrane::Interface {

struct actorinf_t;

// The loaded puppet (empty when nothing could be made) and its initial opacity factor (empty
// for an opacity of 1.0 or without puppet).
struct actor_puppet_t {
  std::shared_ptr<puppet::puppet_t> puppet;
  std::shared_ptr<double> opacity;
};

// What `interface_t::load_puppet` hands out: a figure whose opacity its owner sets.
class puppet_t {
 public:
  virtual ~puppet_t() = default;
  virtual void set_alpha(double alpha) = 0;
};

// Loads the record's puppet at `scale` × its size: an effect ('E'), a model ('M', with its face
// table when bit 0 of `flags2` asks for one) or a sprite (any other kind). Unless `listed` is
// false it joins the core's advance and render lists.
actor_puppet_t load_actor_puppet(core::core_t* core, const actorinf_t& record, bool invertible, float scale,
                                 float opacity, bool puppet_option, bool listed);

// The model file of a record: "ENEMY\<name>" (side 0 or more, or NaN) or "OBJ\<name>", a name
// beginning with ".." folded into its parent, in upper case. Empty when it does not fit 260
// characters.
wstring_t model_path(const actorinf_t& record);

// The name the record's puppet is loaded by: ".EFFECT_<picture>" for an effect, `model_path`
// for a model, "BATTLE\ITEM" for a sprite of picture -1, else "UNIT\CH<picture, 3 digits>".
wstring_t actor_puppet_name(const actorinf_t& record);

// The record's puppet loaded at the smallest scale, invisible, unlisted and parked at
// (0, -1000, 0), settled once; empty without record or puppet.
std::shared_ptr<actor_puppet_t> make_preloaded_puppet(core::core_t* core, std::int32_t presentation_id);

// Appends what the puppet's three texture-holding parts keep loaded: the face table's textures,
// the figure's resources (its model, or a copy of its sprite) and the accessory models. A battle
// that ends keeps them so that the next battle's loads find them in their caches.
void keep_puppet_resources(const puppet::implement_t& puppet, std::vector<std::shared_ptr<void>>& resources);

// Keeps the battle's shared model loader in `keep`, making it when none is alive.
void puppet_accelerator_make(std::vector<std::shared_ptr<void>>& keep);

// The shared identity for (1, 1), else a new scaling (sx, sy, 1).
std::shared_ptr<D3DXMATRIX> make_scale_matrix(float sx, float sy);

}  // namespace tovrane::Interface
