// The puppet's attachments as other subsystems and its events reach them: shadow, accessories,
// face table, points, trails and the resources kept for the next battle.
#include <algorithm>

#include "core/scene/core.h"
#include "core/scene3d/has_3d.h"
#include "core/scene3d/shadows.h"
#include "device/objects/d3d_object.h"
#include "field/model/model.h"
#include "platform/kernel/strings.h"
#include "puppet/animation/anime_scope.h"
#include "puppet/animation/player.h"
#include "puppet/attachments/accessory.h"
#include "puppet/attachments/shadow.h"
#include "puppet/attachments/trail.h"
#include "puppet/definitions/definition.h"
#include "puppet/face/face_table.h"
#include "puppet/holders/model_holder.h"
#include "tlib/releaser.h"

namespace tovrane::puppet {
namespace {

// An empty name skips the conversion and stays empty.
std::string narrow_name(const wstring_t& name) {
  return name.empty() ? std::string() : platform::Utf16ToUtf8(name.c_str());
}

}  // namespace

// The locater receives a weak reference to the puppet, so holding one does not keep the puppet
// alive. weak_from_this needs the puppet to be owned by a shared_ptr; otherwise that reference is
// already expired.
std::unique_ptr<locater_t> implement_t::get_locater(const wstring_t& name) const {
  if (name.empty() || !holder_) return nullptr;
  return holder_->get_locater(std::weak_ptr<const void>(weak_from_this()), narrow_name(name).c_str());
}

// Definitions refer to points by index into locater_names; an index outside that list, such as -1,
// gives null like an unknown point.
std::unique_ptr<locater_t> implement_t::get_locater_by_index(const std::int32_t index) const {
  if (definition_ == nullptr || index < 0 || static_cast<std::size_t>(index) >= definition_->locater_names.size())
    return nullptr;
  return get_locater(definition_->locater_names[static_cast<std::size_t>(index)]);
}

// The setting is stored before anything can fail, since copy_attachments_from rebuilds a shadow
// from it. The negated comparison also catches a NaN size, which removes the shadow just as zero
// or a negative size does. Points that cannot be found are left out, and the shadow is made with
// the rest.
void implement_t::make_shadow(const D3DXVECTOR3& offset_from, const float base_size, const float percentage) {
  shadow_setting_ = {offset_from, base_size, percentage};
  if (!(base_size > 0.0f) || core_ == nullptr) {
    shadow_.reset();
    return;
  }
  std::vector<std::unique_ptr<locater_t>> points;
  if (definition_ != nullptr) {
    for (const std::uint32_t index : definition_->shadow_points) {
      if (index >= definition_->locater_names.size()) continue;
      if (auto point = get_locater(definition_->locater_names[index])) points.push_back(std::move(point));
    }
  }
  // A local copy lets the callback capture the core pointer alone instead of this puppet.
  core::core_t* const core = core_;
  auto mesh = shared_shadow_mesh([core](const std::shared_ptr<core::ROUND_SHADOW::shadow_t>& made) {
    if (core->part_3d() != nullptr) core->part_3d()->part().shadows().push_back(made);
  });
  shadow_ = std::make_unique<shadow_t>(std::move(mesh), std::move(points), offset_from, base_size, percentage);
}

// Only a model holder has parts to replace. The cast gives null for another kind of holder and for
// no holder, and the call then does nothing.
void implement_t::replace_part(const std::int32_t index, const wstring_t& path, const bool own_copy) {
  if (auto* const model = dynamic_cast<model_t*>(holder_.get())) model->replace_part(index, path, own_copy);
}

// Puts a new accessory in the slot, or empties the slot when the name is empty or its attachment
// point cannot be resolved. A failed change therefore removes the accessory that was there.
void implement_t::set_accessory(const std::int32_t slot, const wstring_t& model_name, const bool animated) {
  // A negative slot names no accessory.
  if (slot < 0) return;
  const auto index = static_cast<std::size_t>(slot);
  if (!model_name.empty() && definition_ != nullptr && definition_->accessory_points &&
      index < definition_->accessory_points->size()) {
    if (auto point = get_locater_by_index((*definition_->accessory_points)[index])) {
      if (!accessories_) accessories_ = std::make_unique<std::vector<std::shared_ptr<accessory_t>>>();
      // The list grows up to the slot and the gaps stay null: setting slot 2 first makes three
      // entries, with 0 and 1 empty. Readers of the list must check each entry.
      if (accessories_->size() < index + 1) accessories_->resize(index + 1);
      (*accessories_)[index] = std::make_shared<accessory_t>(slot, model_name, animated, std::move(point));
      return;
    }
  }
  if (accessories_ && index < accessories_->size()) (*accessories_)[index].reset();
}

// Null means an invalid slot or an empty one. The list keeps ownership, so the pointer must not be
// held past a change of the slot.
implement_t::accessory_t* implement_t::accessory(const std::int32_t slot) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= accessory_count()) return nullptr;
  return (*accessories_)[static_cast<std::size_t>(slot)].get();
}

void implement_t::animate_accessory(const std::int32_t slot, const string_t& animation, const string_t& follow_up) {
  accessory_t* const found = accessory(slot);
  if (found != nullptr && found->model) found->animate(animation, follow_up);
}

void implement_t::collect_accessory_models(std::vector<std::shared_ptr<CModel>>& models) const {
  if (!accessories_) return;
  for (const auto& accessory : *accessories_)
    if (accessory && accessory->model) models.push_back(accessory->model);
}

// A table without a model is dropped, so the other face methods need only test face_ for null.
void implement_t::set_face_table(std::unique_ptr<face_t> table) {
  if (table && !table->has_model()) table.reset();
  face_ = std::move(table);
}

// Without a table the caller still gets an id object, a fresh one holding the requested face that
// nothing here keeps. The qualified call is needed because this method's name hides the free
// function.
std::shared_ptr<face_id> implement_t::set_face(const face_id face) {
  if (!face_) return std::make_shared<face_id>(face);
  return puppet::set_face(*face_, face);
}

void implement_t::collect_textures(std::vector<texture_ptr_t>& textures) const {
  if (face_) puppet::collect_textures(*face_, textures);
}

// Creates the scope on first use, and null then means there is no player. Code that only looks
// should use existing_anime_scope, which creates nothing.
anime_scope_t* implement_t::anime_scope() {
  if (!player_) return nullptr;
  if (!player_->scope) player_->scope = std::make_unique<anime_scope_t>();
  return player_->scope.get();
}

anime_scope_t* implement_t::existing_anime_scope() const { return player_ ? player_->scope.get() : nullptr; }

// The scope refers to its trail weakly, so this turns null once the trail is gone.
implement_t::locus_t* implement_t::current_trail() const {
  const anime_scope_t* const scope = existing_anime_scope();
  if (scope == nullptr) return nullptr;
  const auto trail = scope->trail.lock();
  return trail.get();  // the trail list keeps it
}

// Slot -1 hangs the trail on the puppet's own points, another slot on that accessory's model. An
// end whose point is missing stays null and the trail is still made. Texture and uv settings come
// from the definition unless the parameters give their own.
void implement_t::begin_trail(const std::int32_t slot, const std::shared_ptr<const locus_param_t>& params) {
  if (core_ == nullptr || !params || definition_ == nullptr || !definition_->trail) return;
  anime_scope_t* const scope = anime_scope();
  if (scope == nullptr) return;
  const trail_t& setting = *definition_->trail;
  accessory_t* const on = slot == -1 ? nullptr : accessory(slot);
  // The accessory's points are looked up as frames below its object's root, so a model without an
  // object cannot carry a trail.
  if (slot != -1 && (on == nullptr || !on->model || on->model->object() == nullptr)) return;
  std::unique_ptr<locater_t> ends[2];
  for (int end = 0; end < 2; ++end) {
    const std::int32_t index = setting.edge_points[end];
    if (index < 0 || static_cast<std::size_t>(index) >= definition_->locater_names.size()) continue;
    const wstring_t& name = definition_->locater_names[static_cast<std::size_t>(index)];
    if (on == nullptr) {
      ends[end] = get_locater(name);
      continue;
    }
    D3DXFRAME* const frame = D3DObject::FindFrame(on->model->object()->root, narrow_name(name).c_str());
    if (frame == nullptr) continue;
    // The accessory is the point's owner: the point ends with it.
    const auto owner = std::find_if(accessories_->begin(), accessories_->end(),
                                    [on](const auto& held) { return held.get() == on; });
    // The search needs no check against the end of the list, because on was taken from that same
    // list and is not null.
    ends[end] = make_model_locater(on->model, frame, std::weak_ptr<const void>(*owner));
  }
  if (!trails_) trails_ = std::make_unique<trails_t>();
  texture_ptr_t texture;
  std::uint32_t uv_mode = 0;
  float uv_repeat = 1.0f;
  if (params->texture.empty()) {
    if (!trails_->defaults_loaded) {
      // Set before the load, so a texture that fails to load is not tried again for each trail.
      trails_->defaults_loaded = true;
      if (!setting.texture.empty()) trails_->default_texture = load_trail_texture(setting.texture);
      trails_->default_uv_mode = static_cast<std::uint32_t>(setting.value);
      trails_->default_uv_repeat = 1.0f;
    }
    texture = trails_->default_texture;
    uv_mode = trails_->default_uv_mode;
    uv_repeat = trails_->default_uv_repeat;
  } else {
    texture = load_trail_texture(params->texture);
    uv_mode = static_cast<std::uint32_t>(setting.value);
  }
  // Explicit parameters are applied last and so override both branches above.
  if (params->uv_mode_given) uv_mode = params->uv_mode;
  if (params->uv_repeat_given) uv_repeat = params->uv_repeat;
  auto trail = std::make_shared<locus_t>(std::move(ends[0]), std::move(ends[1]), params, std::move(texture),
                                         uv_mode, uv_repeat);
  if (core_->part_3d() != nullptr) core_->part_3d()->part().render_nodes().add(std::shared_ptr<render::node_t>(trail));
  trails_->list.push_back(trail);
  // This replaces the scope's earlier trail, which stays in the list; the next update_trails sees
  // that it is no longer current and ends its emission.
  scope->trail = trail;
}

// The current trail takes its sample before the trails are updated, so the new point counts in the
// same step. With no player or scope there is no current trail, and all remaining ones fade out.
// Once the loop may have erased the current trail, its pointer is only compared, not followed.
void implement_t::update_trails(const double step) {
  if (!trails_) return;
  locus_t* const current = current_trail();
  if (current != nullptr && trail_sampling_) current->sample(step);
  auto& list = trails_->list;
  for (auto entry = list.begin(); entry != list.end();) {
    // A trail whose animation has ended takes no sample again, so it ends once it has faded.
    if (entry->get() != current) (*entry)->end_emission();
    if ((*entry)->update(step)) {
      ++entry;
    } else {
      entry = list.erase(entry);
    }
  }
}

// The shadow is rebuilt rather than shared, because its points must belong to this puppet; core,
// definition and holder therefore have to be in place before the call. Accessories are copied slot
// by slot with empty slots kept, so slot numbers stay the same. Face table and trails are not
// copied here.
void implement_t::copy_attachments_from(const implement_t& source) {
  if (source.shadow_) {
    make_shadow(source.shadow_setting_.offset, source.shadow_setting_.base_size, source.shadow_setting_.percentage);
  }
  if (source.accessories_) {
    accessories_ = std::make_unique<std::vector<std::shared_ptr<accessory_t>>>(source.accessories_->size());
    for (std::size_t i = 0; i < source.accessories_->size(); ++i)
      if (const auto& accessory = (*source.accessories_)[i]) (*accessories_)[i] = accessory->copy();
  }
}

}  // namespace tovrane::puppet
