// The field's records of a model's materials: the feature flags that loaded maps ask for, the
// context a load hands to every subset preparation, one subset record per material of a mesh
// container (blend list, layer, flags, the vertices its faces use, hooks and the material
// extension it took), and the per-container data that keeps those records with the container.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "device/objects/d3d_mesh.h"
#include "fieldbase/text/material_extend.h"
#include "platform/d3dx/d3dx9_math.h"
#include "platform/d3dx/d3dx9_mesh.h"

namespace tovrane {

class CFieldMap;
class CModel;
struct SFieldSetting;

// Feature flags: the low bits are the material flags (at least one subset has it), these are the
// map's own.
inline constexpr std::uint32_t FIELD_FEATURE_BG_IMAGE = 0x1000000;
inline constexpr std::uint32_t FIELD_FEATURE_SKY_IMAGE = 0x2000000;
inline constexpr std::uint32_t FIELD_FEATURE_UNDER = 0x4000000;
inline constexpr std::uint32_t FIELD_FEATURE_GLARE = 0x8000000;
inline constexpr std::uint32_t FIELD_FEATURE_SHADOW_CAST = 0x10000000;
inline constexpr std::uint32_t FIELD_FEATURE_SHADOW_RECEIVE = 0x20000000;
// What every first load of a model asks for besides its materials' flags (all but the
// under-water pass, which only a water subset asks for).
inline constexpr std::uint32_t FIELD_FEATURES_OF_LOAD = 0x3B000000;

// Blend lists 0..31 (the texts use 0..14); layers order the drawing inside a list.
inline constexpr int FieldBlendLists = 32;
// The layer value that stands for every layer of a list.
inline constexpr std::int32_t FieldAllLayers = 2147483647;

// What one load passes down to the preparation of every subset.
struct FieldLoadContext {
  const CXFileExtend* extension = nullptr;  // may be null
  const SFieldSetting* settings = nullptr;  // carried along
  std::uint32_t flags = 0;
  D3DXVECTOR3 water_centre_sum{0.0f, 0.0f, 0.0f};  // x and z are used
  float water_bottom = 0.0f;                       // the lowest bottom of the water subsets' boxes
  D3DXVECTOR3 water_normal{0.0f, 0.0f, 0.0f};     // the water vertices' normal of largest y
  std::uint32_t water_count = 0;
};

// The material extension a subset took (the section's values or the defaults), with the blend
// it had after its preparation; the fading subsets return to it. Deleting it releases its cube
// and animation frame textures.
struct SFieldMaterialExtend final : _SMaterialExtend, SCommonMaterialExtend {
  explicit SFieldMaterialExtend(const SCommonMaterialExtend& common) : SCommonMaterialExtend(common) {}
  std::int32_t saved_blend = 1;
};

struct FieldSubset;
// A subset's draw routine; 0 lets the default draw run, a negative result ends the list's draw.
using FieldDrawHook = int (*)(CModel* model, D3DXFRAME* frame, D3DMesh* container, FieldSubset* subset,
                              CFieldMap* map);
// A subset's per-frame routine, given the model's step times its speed; negative stops the walk.
using FieldUpdateHook = int (*)(CModel* model, D3DXFRAME* frame, D3DMesh* container, FieldSubset* subset,
                                CFieldMap* map, double step);

struct FieldSubset {
  std::uint32_t index = 0;  // the material (attribute) number
  std::int32_t blend = 1;   // the blend list it is drawn in
  std::int32_t layer = 0;   // its layer inside the list (0..15)
  std::uint32_t flags = 0;  // the material flags after the device's limits
  std::vector<std::uint32_t> vertices;  // used by the subset's faces, ascending, no repeats
  D3DXVECTOR3 centre{0.0f, 0.0f, 0.0f};  // of the listed vertices' box
  FieldUpdateHook update_hook = nullptr;
  FieldDrawHook draw_hook = nullptr;
  D3DXVECTOR3 last_light_direction{0.0f, 0.0f, 0.0f};
  std::unique_ptr<SFieldMaterialExtend> extension;
};

// The field's data of one mesh container, kept (and destroyed) with it.
struct FieldContainerData final : D3DMeshFieldData {
  bool attributes_copied = false;
  std::vector<D3DXATTRIBUTERANGE> attributes;
  std::vector<FieldSubset> subsets;  // one per material
};

// The container's field data, or null when it has none.
inline FieldContainerData* FieldDataOf(const D3DMesh* container) {
  return static_cast<FieldContainerData*>(container->field_data.get());
}

}  // namespace tovrane
