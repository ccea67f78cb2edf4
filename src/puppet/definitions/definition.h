// One visual of the puppet definition file: its named points, shadow points, trail, accessory
// points, face table and animations.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <variant>
#include <vector>

#include "puppet/definitions/anime.h"
#include "puppet/implement/implement.h"
#include "tlib/text/basic_string.h"

namespace tovrane::puppet {

struct trail_t {
  wstring_t texture;
  std::int32_t value = 0;  // the trails' UV mode
  float scale = 1.0f;
  std::int32_t edge_points[2] = {-1, -1};  // indices into the locater names
};

struct face_frame_t {
  double duration = 0.0;  // seconds
  std::int32_t texture = -1;  // index into the face's texture names
};
struct animated_face_t {
  std::vector<wstring_t> textures;
  std::vector<face_frame_t> frames;
};
// Empty, one texture name, or an animated face.
using face_entry_t = std::variant<std::monostate, wstring_t, animated_face_t>;
struct face_table_t {
  std::vector<face_entry_t> entries;  // by face number
  wstring_t material_name;
};

using anime_table_t = std::unordered_map<string_t, std::shared_ptr<implement_t::anime_inf_t>, narrow_key_hash>;

struct definition_t {
  anime_table_t animations;
  anime_table_t made_animations;          // made on demand for requests without loop
  anime_table_t made_looping_animations;  // made on demand for requests with loop
  std::int32_t sprite_variant = 0;  // 1: two-digit direction suffixes
  std::int32_t model_variant = 0;   // 1: the model is loaded as its own copy
  std::vector<wstring_t> locater_names;
  std::vector<std::uint32_t> shadow_points;  // indices into the locater names
  std::unique_ptr<trail_t> trail;
  std::unique_ptr<std::vector<std::int32_t>> accessory_points;
  std::unique_ptr<face_table_t> face_table;
};

// The shared table: the cached one while any holder keeps it, else read again from the file.
std::shared_ptr<implement_t::shared_t> get_definitions();
// Reads the definition file; never fails (nothing read gives an empty table).
implement_t::shared_t load_puppet_file();
// The table of a definition document's bytes.
implement_t::shared_t read_puppet_definitions(const std::uint8_t* bytes, std::size_t size);

}  // namespace tovrane::puppet
