// Reading and checking the model file.
#include "script/model/runtime/model_file.h"

#include <algorithm>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "script/model/runtime/file_rules.h"

namespace tovrane::charmodel {
namespace {

using Json = nlohmann::json;
using IdIndex = std::map<const Id*, std::int32_t>;

// A non-empty id, unique within its list.
const Id* read_unique_id(const Json& object, const std::string& where, IdIndex& seen, std::int32_t index) {
  // Ids are interned, so comparing addresses in the index is the same as comparing names. The
  // stored position is what find_index later hands out, so it must match the entry's place in the
  // model's list.
  const std::string name = read_text(object, "Id", where);
  if (name.empty()) refuse(member_path(where, "Id"), "empty");
  const Id* id = get_id(name);
  if (!seen.emplace(id, index).second) refuse(member_path(where, "Id"), "an id given twice");
  return id;
}

// Turns a name in the file into a list position once, at load time, so deform can index the arrays
// directly. The list referred to must already have been read, and a name absent from it refuses
// the file with the caller's rule text.
std::int32_t find_index(const IdIndex& index, const Json& object, std::string_view key, const std::string& where,
                        const char* rule) {
  const std::string name = read_text(object, key, where);
  const auto found = index.find(get_id(name));
  if (found == index.end()) refuse(member_path(where, key), rule);
  return found->second;
}

void read_canvas(const Json& root, ModelData& model) {
  const auto found = root.find("Canvas");
  if (found == root.end()) refuse("Canvas", "missing");
  if (!found->is_object()) refuse("Canvas", "not an object");
  model.canvas_width = static_cast<float>(read_number(*found, "Width", "Canvas"));
  model.canvas_height = static_cast<float>(read_number(*found, "Height", "Canvas"));
  // Tested after narrowing to float, so a tiny positive number that rounds to 0.0f is refused as
  // well. ModelMatrix divides by its canvas sides, which is why zero cannot pass.
  if (model.canvas_width <= 0.0f || model.canvas_height <= 0.0f) refuse("Canvas", "a side that is not above 0");
}

void read_parameters(const Json& root, ModelData& model, IdIndex& index) {
  const Json& list = read_array(root, "Parameters", "", kMostParameters);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = element_path("Parameters", i);
    const Json& entry = object_at(list, i, "Parameters");
    ParameterInfo parameter;
    parameter.id = read_unique_id(entry, where, index, static_cast<std::int32_t>(i));
    parameter.minimum = static_cast<float>(read_number(entry, "Min", where));
    parameter.maximum = static_cast<float>(read_number(entry, "Max", where));
    // std::clamp needs its low bound at or below its high one, both for the default below and for
    // each deformation. Equal bounds are accepted and pin the parameter to one value.
    if (parameter.minimum > parameter.maximum) refuse(where, "Min above Max");
    parameter.default_value = static_cast<float>(read_number(entry, "Default", where, 0.0));
    // A default outside the range moves to the nearer end: with Min 1, Max 3 and a default of 0,
    // the parameter starts at 1.
    parameter.default_value = std::clamp(parameter.default_value, parameter.minimum, parameter.maximum);
    model.parameters.push_back(parameter);
  }
}

void read_parts(const Json& root, ModelData& model, IdIndex& index) {
  const Json& list = read_array(root, "Parts", "", kMostParts);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = element_path("Parts", i);
    const Json& entry = object_at(list, i, "Parts");
    PartInfo part;
    part.id = read_unique_id(entry, where, index, static_cast<std::int32_t>(i));
    part.opacity = static_cast<float>(read_number(entry, "Opacity", where, 1.0));
    model.parts.push_back(part);
  }
}

// Names must match exactly, case included. A drawable without the member is Normal, and an unknown
// name refuses the file instead of falling back. The function can end on refuse because that
// throws.
BlendMode read_blend_mode(const Json& entry, const std::string& where) {
  const std::string blend = read_text(entry, "Blend", where, "Normal");
  if (blend == "Normal") return BlendMode::Normal;
  if (blend == "Additive") return BlendMode::Additive;
  if (blend == "Multiply") return BlendMode::Multiply;
  refuse(member_path(where, "Blend"), "not Normal, Additive or Multiply");
}

// Positions are stored before the indices are read, since each index is checked against the vertex
// count derived from them. A mesh with no positions therefore accepts no indices.
void read_mesh(const Json& entry, const std::string& where, DrawableInfo& drawable) {
  // Two numbers per vertex: the limit of 65536 vertices allows 131072 floats, and the highest
  // index, 65535, still fits in 16 bits.
  const std::vector<float> positions = read_numbers(entry, "Positions", where, 2 * kMostVertices);
  const std::vector<float> uvs = read_numbers(entry, "Uvs", where, 2 * kMostVertices);
  if (positions.size() % 2 != 0) refuse(member_path(where, "Positions"), "an odd count");
  if (uvs.size() != positions.size()) refuse(member_path(where, "Uvs"), "a count unlike the positions'");
  drawable.positions.assign(positions.begin(), positions.end());
  drawable.uvs.assign(uvs.begin(), uvs.end());

  const Json& indices = read_array(entry, "Indices", where, kMostIndices);
  const std::string indices_path = member_path(where, "Indices");
  if (indices.size() % 3 != 0) refuse(indices_path, "a partial triangle");
  drawable.indices.reserve(indices.size());
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const Json& value = indices[i];
    if (!value.is_number_integer()) refuse(element_path(indices_path, i), "not an integer");
    // A huge unsigned number would turn negative or wrap when converted, so it is capped at 65536
    // first. The cap is itself at or past any permitted vertex count, so the check below still
    // refuses it.
    const std::int64_t index = value.is_number_unsigned() ? static_cast<std::int64_t>(std::min<std::uint64_t>(value.get<std::uint64_t>(), kMostVertices))
                                                          : value.get<std::int64_t>();
    if (index < 0 || static_cast<std::size_t>(index) >= drawable.vertex_count())
      refuse(element_path(indices_path, i), "an index at or past the vertex count");
    drawable.indices.push_back(static_cast<std::uint16_t>(index));
  }
}

// Builds one key whose three arrays agree in length, as locate and deform index them without
// checks of their own. The position count comes from the drawable's mesh, which must already be
// read.
KeyInfo read_key(const Json& entry, const std::string& where, std::size_t position_count, const IdIndex& parameters) {
  KeyInfo key;
  key.parameter = find_index(parameters, entry, "Parameter", where, "an unknown parameter id");
  const std::vector<float> values = read_numbers(entry, "Values", where, kMostKeyValues);
  if (values.empty()) refuse(member_path(where, "Values"), "empty");
  for (std::size_t i = 1; i < values.size(); ++i)
    if (!(values[i - 1] < values[i])) refuse(member_path(where, "Values"), "values not ascending");
  key.values.assign(values.begin(), values.end());

  const Json& offsets = read_array(entry, "Offsets", where, kMostKeyValues, /*required=*/true);
  const std::string offsets_path = member_path(where, "Offsets");
  if (offsets.size() != values.size()) refuse(offsets_path, "not one offset list per value");
  // The lists are flattened into one block. Three values on a four-vertex mesh give 3 x 8 = 24
  // floats, with the third list starting at 16.
  key.offsets.reserve(values.size() * position_count);
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    const std::string list_path = element_path(offsets_path, i);
    if (!offsets[i].is_array()) refuse(list_path, "not an array");
    // Each list is checked separately, because one short and one long list could add up to the
    // right total and still shift every row after them.
    if (offsets[i].size() != position_count) refuse(list_path, "an offset list of the wrong length");
    const std::vector<float> list = numbers_of(offsets[i], list_path);
    key.offsets.insert(key.offsets.end(), list.begin(), list.end());
  }

  const std::vector<float> opacities = read_numbers(entry, "Opacities", where, kMostKeyValues, /*required=*/false);
  // The contains test separates an absent member from an empty list: absent means full opacity at
  // each value, while an empty list has the wrong count and is refused.
  if (entry.contains("Opacities") && opacities.size() != values.size())
    refuse(member_path(where, "Opacities"), "not one opacity per value");
  if (opacities.empty()) key.opacities.assign(values.size(), 1.0f);
  else key.opacities.assign(opacities.begin(), opacities.end());
  return key;
}

void read_drawables(const Json& root, ModelData& model, const IdIndex& parameters, const IdIndex& parts) {
  const Json& list = read_array(root, "Drawables", "", kMostDrawables);
  // Serves only to catch repeated ids among drawables. Each kind of entry has its own index, so a
  // drawable may share its name with a part or a parameter.
  IdIndex drawables;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = element_path("Drawables", i);
    const Json& entry = object_at(list, i, "Drawables");
    DrawableInfo drawable;
    drawable.id = read_unique_id(entry, where, drawables, static_cast<std::int32_t>(i));
    // Without a Part member the field keeps its -1, which deform reads as a part opacity of 1.
    if (entry.contains("Part")) drawable.part = find_index(parts, entry, "Part", where, "an unknown part id");
    drawable.texture = static_cast<std::int32_t>(read_integer(entry, "Texture", where, 0));
    if (drawable.texture < 0) refuse(member_path(where, "Texture"), "below 0");
    drawable.order = static_cast<std::int32_t>(read_integer(entry, "Order", where, 0));
    drawable.opacity = static_cast<float>(read_number(entry, "Opacity", where, 1.0));
    drawable.blend = read_blend_mode(entry, where);
    // Must precede the keys, whose offset lists are measured against the number of positions.
    read_mesh(entry, where, drawable);
    const Json& keys = read_array(entry, "Keys", where, kMostKeys);
    for (std::size_t k = 0; k < keys.size(); ++k)
      drawable.keys.push_back(read_key(object_at(keys, k, member_path(where, "Keys")),
                                       element_path(member_path(where, "Keys"), k), drawable.positions.size(), parameters));
    model.drawables.push_back(std::move(drawable));
  }
}

}  // namespace

// Parameters and parts are read before drawables because the drawables resolve their references
// through the two indexes filled here. A refusal at any step throws, so a caller gets either a
// complete model or none. The result is shared as const, so a Model keeps its changing values
// outside it.
std::shared_ptr<const ModelData> read_model_file(const void* bytes, std::size_t size) {
  const Json root = parse_document(bytes, size);
  auto model = std::make_shared<ModelData>();
  IdIndex parameters, parts;
  read_canvas(root, *model);
  read_parameters(root, *model, parameters);
  read_parts(root, *model, parts);
  read_drawables(root, *model, parameters, parts);
  return model;
}

}  // namespace tovrane::charmodel
