/*
 * Shows a puppet's faces by swapping the texture in one material of its model. The constructor
 * finds the material and turns the definition's entries into single textures or cycles; the
 * entries then stay unchanged, which lets cycle_ point into them. Requests and the animation's
 * face both lead to reselect, which uses select to choose and apply to write into the meshes.
 * Cycles move on by the seconds passed to update.
 */
#include "puppet/face/face_table.h"

#include <array>

#include "device/d3d/texture.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "platform/kernel/strings.h"
#include "puppet/loading/texture_list.h"

namespace tovrane::puppet {
namespace {

constexpr std::size_t kPathUnits = 260;

// A reference of the texture the caller keeps.
texture_ptr_t share(D3DTexture* texture) {
  if (texture == nullptr) return nullptr;
  // The count goes up first, so the pointer returned has a reference besides the one the mesh
  // container holds.
  ++texture->reference_count;
  return make_texture_ptr(texture);
}

}  // namespace

implement_t::face_t::face_t(wstring_t folder, const face_table_t& definition, D3DObject* model,
                            std::shared_ptr<const face_aliases_t> aliases)
    : folder_(std::move(folder)), aliases_(std::move(aliases)) {
  if (model != nullptr && model->root != nullptr) {
    MaterialQuery query;
    query.name = definition.material_name.empty() ? std::string()
                                                  : platform::Utf16ToUtf8(definition.material_name.c_str());
    model->ForEachMeshContainer(model->root, FindMaterialByName, &query);
    material_ = query.index;
    if (!query.containers.empty()) {
      containers_ = std::move(query.containers);
      // containers_ holds plain pointers into the model, so a model reference is taken with them
      // and given back in the destructor.
      model->AddRef();
      model_ = model;
      const auto& textures = containers_.front()->textures;
      if (material_ >= 0 && static_cast<std::size_t>(material_) < textures.size()) {
        own_ = share(textures[static_cast<std::size_t>(material_)]);
      }
      applied_ = own_;
    }
  }
  if (model_ != nullptr) {
    entries_.reserve(definition.entries.size());
    for (const face_entry_t& entry : definition.entries) entries_.push_back(make_entry(entry));
  }
  base_ = default_face;
  fixed_ = false;
  // Puts face 5, or its fallback, on the model as soon as the table is made.
  reselect();
}

implement_t::face_t::~face_t() {
  if (model_ != nullptr) model_->Release();
}

implement_t::face_t::entry_t implement_t::face_t::make_entry(const face_entry_t& definition) {
  std::array<WCHAR, kPathUnits> path{};
  if (const auto* name = std::get_if<wstring_t>(&definition)) {
    texture_ptr_t texture;
    load_texture_list(std::span<const wstring_t>(name, 1), path, folder_, std::span<texture_ptr_t>(&texture, 1));
    // A texture that did not load gives the empty entry, which select reports as missing so that
    // the aliases get their turn.
    if (!texture) return {};
    return texture;
  }
  const auto* animated = std::get_if<animated_face_t>(&definition);
  if (animated == nullptr) return {};
  std::vector<texture_ptr_t> textures(animated->textures.size());
  load_texture_list(animated->textures, path, folder_, textures);
  cycle_t cycle;
  for (const face_frame_t& frame : animated->frames) {
    // Drops zero, negative and NaN durations, so each frame kept has a positive time.
    if (!(frame.duration > 0.0)) continue;
    texture_ptr_t texture;
    if (frame.texture >= 0 && static_cast<std::size_t>(frame.texture) < textures.size()) {
      texture = textures[static_cast<std::size_t>(frame.texture)];
    }
    // A frame without its own texture shows the one before it.
    if (!texture) texture = cycle.empty() ? own_ : cycle.back().texture;
    // Equal neighbours merge: A for 0.1 s, a frame without texture for 0.2 s and B for 0.3 s
    // become A for 0.3 s and B for 0.3 s.
    if (!cycle.empty() && cycle.back().texture == texture) {
      cycle.back().duration += frame.duration;
      continue;
    }
    cycle.push_back({frame.duration, std::move(texture)});
  }
  if (cycle.empty()) return {};
  if (cycle.size() == 1) return std::move(cycle.front().texture);
  return cycle;
}

// Unless the face is fixed, expired requests are trimmed from both ends first; one between live
// requests stays until it reaches an end. A newest request of -1 gives way to the `face` passed
// in, not to an older request.
std::int32_t implement_t::face_t::select(face_id face) {
  if (!fixed_) {
    while (!requests_.empty() && requests_.back().expired()) requests_.pop_back();
    while (!requests_.empty() && requests_.front().expired()) requests_.pop_front();
    if (!requests_.empty()) {
      const face_id requested = *requests_.front().lock();
      if (requested != -1) face = requested;
    }
  }
  if (face == -1) face = default_face;
  if (face == current_) return 0;
  // Set even when the face turns out to be missing, so asking for it again at once returns 0 and
  // leaves the fallback in place.
  current_ = face;
  if (face < 0 || static_cast<std::size_t>(face) >= entries_.size()) return -1;
  const entry_t& entry = entries_[static_cast<std::size_t>(face)];
  if (const auto* texture = std::get_if<texture_ptr_t>(&entry)) {
    cycle_ = nullptr;
    apply(*texture);
    return 1;
  }
  if (const auto* cycle = std::get_if<cycle_t>(&entry)) {
    cycle_ = cycle;
    frame_ = 0;
    remaining_ = cycle->front().duration;
    apply(cycle->front().texture);
    return 1;
  }
  return -1;
}

void implement_t::face_t::reselect() {
  if (select(base_) != -1) return;
  if (aliases_) {
    const auto found = aliases_->find(base_);
    if (found != aliases_->end()) {
      for (const face_id alias : found->second)
        if (select(alias) == 1) return;
    }
  }
  // select leaves the old cycle set when a face is missing; without this reset, update would go on
  // to replace the own texture.
  cycle_ = nullptr;
  apply(own_);
}

void implement_t::face_t::apply(const texture_ptr_t& texture) {
  if (texture == applied_ || material_ < 0) return;
  const auto slot = static_cast<std::size_t>(material_);
  for (D3DMesh* const container : containers_) {
    if (slot >= container->textures.size()) continue;
    D3DTexture*& held = container->textures[slot];
    // Each container slot owns one counted reference, so the new texture gains one per slot and
    // the old one loses it. A null texture empties the slot.
    if (texture) ++texture->reference_count;
    if (held != nullptr) held->Release();
    held = texture.get();
  }
  applied_ = texture;
}

void implement_t::face_t::update(const double step) {
  if (cycle_ == nullptr) return;
  if (!requests_.empty() && requests_.front().expired()) {
    reselect();
    if (cycle_ == nullptr) return;
  }
  if (!(step > 0.0)) return;
  remaining_ -= step;
  if (remaining_ > 0.0) return;
  // At most one frame passes per call, and the overshoot carries over: with 0.02 s left, a step of
  // 0.05 s and a next frame of 0.1 s, 0.07 s remain. An overshoot longer than the next frame is
  // cut to 0.
  frame_ = frame_ + 1 < static_cast<std::int32_t>(cycle_->size()) ? frame_ + 1 : 0;
  const frame_t& frame = (*cycle_)[static_cast<std::size_t>(frame_)];
  remaining_ += frame.duration;
  if (!(remaining_ > 0.0)) remaining_ = 0.0;
  apply(frame.texture);
}

void implement_t::face_t::set_anime_face(const face_id face, const bool fixed) {
  // Reselecting a missing base face would start its alias's cycle over, so repeating the same
  // values must do nothing.
  if (face == base_ && fixed == fixed_) return;
  base_ = face;
  fixed_ = fixed;
  reselect();
}

// The table keeps the request weakly, so it ends when the last holder drops the handle. Asking for
// the newest live face again shares its handle. While the face is fixed, a request is queued but
// not shown.
std::shared_ptr<face_id> implement_t::face_t::request(const face_id face) {
  if (!requests_.empty()) {
    if (auto front = requests_.front().lock(); front && *front == face) return front;
  }
  auto made = std::make_shared<face_id>(face);
  requests_.push_front(made);
  reselect();
  return made;
}

std::shared_ptr<face_id> set_face(implement_t::face_t& table, const face_id face) { return table.request(face); }

// A texture used by several entries is appended several times; the material's own texture appears
// just where an entry fell back to it.
void collect_textures(const implement_t::face_t& table, std::vector<texture_ptr_t>& textures) {
  for (const auto& entry : table.entries()) {
    if (const auto* texture = std::get_if<texture_ptr_t>(&entry)) {
      textures.push_back(*texture);
    } else if (const auto* cycle = std::get_if<implement_t::face_t::cycle_t>(&entry)) {
      for (const auto& frame : *cycle)
        if (frame.texture) textures.push_back(frame.texture);
    }
  }
}

}  // namespace tovrane::puppet
