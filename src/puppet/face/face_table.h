// A model puppet's faces: one material of its model whose texture is swapped. Each face is one
// texture or a cycle of textures shown for set times. The face shown is the newest live face
// request, unless the playing animation fixes its face; else the animation's face; else face 5.
// A face the table lacks falls back through the shared alias table, then to the material's own
// texture.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "device/d3d/graphic_texture.h"
#include "puppet/definitions/definition.h"
#include "puppet/implement/implement.h"
#include "tlib/text/basic_string.h"

namespace tovrane {
class D3DObject;
class D3DMesh;
}  // namespace tovrane

namespace tovrane::puppet {

using face_id = std::int32_t;
// Face → the faces shown in its place when the model has none, in order; shared by all puppets.
using face_aliases_t = std::map<face_id, std::vector<face_id>>;

struct implement_t::face_t {
  struct frame_t {
    double duration;  // seconds
    texture_ptr_t texture;
  };
  using cycle_t = std::vector<frame_t>;
  using entry_t = std::variant<std::monostate, texture_ptr_t, cycle_t>;

  static constexpr face_id default_face = 5;

  // The faces of `definition` on the material of its name in `model` (may be null), with their
  // textures found in `folder`.
  face_t(wstring_t folder, const face_table_t& definition, D3DObject* model,
         std::shared_ptr<const face_aliases_t> aliases);
  ~face_t();
  face_t(const face_t&) = delete;
  face_t& operator=(const face_t&) = delete;

  // Whether the model has the face material (a table without it changes nothing).
  bool has_model() const { return model_ != nullptr; }
  // Shows `face` (or the newest live request's, unless fixed): 1 applied, 0 unchanged, -1 missing.
  std::int32_t select(face_id face);
  // Selects the base face again, through the aliases when it is missing.
  void reselect();
  // Sets the texture into the face material of every container that has it.
  void apply(const texture_ptr_t& texture);
  // Moves a cycle on; notices an expired newest request while a cycle shows.
  void update(double step);
  // The face the playing animation asks for (-1: none) and whether it fixes it.
  void set_anime_face(face_id face, bool fixed);
  // Shows `face` while the returned handle lives.
  std::shared_ptr<face_id> request(face_id face);

  face_id current_face() const { return current_; }
  face_id base_face() const { return base_; }
  const texture_ptr_t& applied() const { return applied_; }
  const texture_ptr_t& own_texture() const { return own_; }
  const std::vector<entry_t>& entries() const { return entries_; }
  std::int32_t material() const { return material_; }
  std::int32_t frame() const { return frame_; }
  double remaining() const { return remaining_; }

 private:
  entry_t make_entry(const face_entry_t& definition);

  wstring_t folder_;
  std::vector<entry_t> entries_;
  D3DObject* model_ = nullptr;  // one reference
  std::int32_t material_ = -1;
  std::vector<D3DMesh*> containers_;
  texture_ptr_t own_;
  std::shared_ptr<const face_aliases_t> aliases_;
  face_id base_ = default_face;
  bool fixed_ = false;
  std::deque<std::weak_ptr<face_id>> requests_;  // newest first
  face_id current_ = -1;
  texture_ptr_t applied_;
  const cycle_t* cycle_ = nullptr;
  std::int32_t frame_ = 0;
  double remaining_ = 0.0;
};

// Shows `face` on the table while the handle lives; the newest live request wins.
std::shared_ptr<face_id> set_face(implement_t::face_t& table, face_id face);
// Appends the table's textures: single faces and every frame of the cycles.
void collect_textures(const implement_t::face_t& table, std::vector<texture_ptr_t>& textures);

}  // namespace tovrane::puppet
