// The model file ("*.mesh.json"): the canvas, parameters with their ranges, parts with their
// opacities and drawables with their meshes and parameter keys. A file is read whole and
// checked whole (the consistency check): one broken rule refuses all of it.
//
// {"Canvas": {"Width": w, "Height": h},            model units: canvas pixels, origin at the
//                                                   centre, y up
//  "Parameters": [{"Id", "Min", "Max", "Default"}],
//  "Parts": [{"Id", "Opacity"}],
//  "Drawables": [{"Id", "Part", "Texture", "Order", "Opacity", "Blend": "Normal" | "Additive" |
//                 "Multiply", "Positions": [x, y, ...], "Uvs": [u, v, ...], "Indices": [...],
//                 "Keys": [{"Parameter", "Values": [ascending], "Offsets": [[x, y, ...] per value],
//                           "Opacities": [one per value]}]}]}
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "script/model/runtime/framework.h"
#include "script/model/runtime/ids.h"

namespace tovrane::charmodel {

inline constexpr std::size_t kMostParameters = 1024;
inline constexpr std::size_t kMostParts = 1024;
inline constexpr std::size_t kMostDrawables = 1024;
inline constexpr std::size_t kMostVertices = 65536;  // per drawable
inline constexpr std::size_t kMostIndices = 6 * kMostVertices;
inline constexpr std::size_t kMostKeys = 64;         // per drawable
inline constexpr std::size_t kMostKeyValues = 32;    // per key

enum class BlendMode : std::int32_t { Normal = 0, Additive = 1, Multiply = 2 };

struct ParameterInfo {
  const Id* id = nullptr;
  float minimum = 0.0f, maximum = 0.0f, default_value = 0.0f;
};

struct PartInfo {
  const Id* id = nullptr;
  float opacity = 1.0f;
};

// One parameter's effect on a drawable: at values[i] the vertices move by offsets[i] (one x, y
// pair per vertex, stored one value after the other) and the drawable's opacity is multiplied
// by opacities[i]; between two values both are interpolated linearly.
struct KeyInfo {
  std::int32_t parameter = 0;  // index into the parameters
  RuntimeArray<float> values;
  RuntimeArray<float> offsets;  // values.size() x the drawable's position count
  RuntimeArray<float> opacities;
};

struct DrawableInfo {
  const Id* id = nullptr;
  std::int32_t part = -1;  // index into the parts, -1 for none
  std::int32_t texture = 0;
  std::int32_t order = 0;
  float opacity = 1.0f;
  BlendMode blend = BlendMode::Normal;
  RuntimeArray<float> positions;  // x, y per vertex
  RuntimeArray<float> uvs;        // u, v per vertex
  RuntimeArray<std::uint16_t> indices;  // whole triangles
  RuntimeArray<KeyInfo> keys;
  std::size_t vertex_count() const { return positions.size() / 2; }
};

struct ModelData {
  float canvas_width = 0.0f, canvas_height = 0.0f;
  RuntimeArray<ParameterInfo> parameters;
  RuntimeArray<PartInfo> parts;
  RuntimeArray<DrawableInfo> drawables;
};

// The model file's contents; throws FileRefused naming the first broken rule.
std::shared_ptr<const ModelData> read_model_file(const void* bytes, std::size_t size);

}  // namespace tovrane::charmodel
