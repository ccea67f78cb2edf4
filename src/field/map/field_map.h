// CFieldMap: one loaded 3D scene, a .x model whose materials the model's extension text extends,
// prepared for the field renderer. Every map is in the process-wide list of live maps; the first
// map of an empty list zeroes the shared field state and the last one to go releases it.
// Reference counted (one reference after construction); main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "core/scene3d/field_scene.h"
#include "field/map/field_subset.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane {

class D3DTexture;

class CModel;
class CXFileExtend;
struct SFieldSetting;

class CFieldMap : public core::field_map_t {
 public:
  CFieldMap();
  CFieldMap(const CFieldMap&) = delete;
  CFieldMap& operator=(const CFieldMap&) = delete;
  virtual ~CFieldMap();

  void AddRef() { ++reference_count_; }
  // The count left; the map is deleted at zero.
  std::int32_t Release();
  void add_ref() override { AddRef(); }
  void release() override { Release(); }

  // Loads the model of `path` (a .x file) with its material extension (may be null), the
  // caller's settings, a placement matrix (may be null), its own copy of an already loaded
  // object when `unique`, and the mesh options of a fresh load. Replaces the map's model; the
  // model on success, else null. Only the first map of a model adds its features and water to
  // the shared state.
  CModel* Load(const char16_t* path, CXFileExtend* extension, const SFieldSetting* settings,
               const D3DXMATRIX* placement, bool unique, std::uint32_t mesh_options);
  // Empties the name, sets the shared feature flags to 0 and releases the model.
  void Clear();

  // The first live map whose model's object was loaded from `path` (without case), or null.
  static CFieldMap* Find(const char16_t* path);

  CModel* model() const { return model_; }
  std::u16string name;

 private:
  static CFieldMap* FindHolder(const char16_t* path, const CFieldMap* other_than);

  std::int32_t reference_count_ = 1;
  CModel* model_ = nullptr;  // one reference
  std::list<CFieldMap*>::iterator listed_;
};

// The live maps, oldest first.
const std::list<CFieldMap*>& LiveFieldMaps();

// The preparation of one subset, called by the model load for every material of every mesh
// container; always 0 (go on).
int SetupFieldSubset(CModel* model, D3DXFRAME* frame, D3DMesh* container, FieldSubset* subset,
                     FieldLoadContext* context);

// A texture (a cube texture when asked) named beside the base path; null when it does not load.
D3DTexture* LoadSiblingTexture(const char16_t* base, const std::u16string& name, bool cube);

// Rewrites the tangents and binormals D3DXComputeTangent left: with normal N and tangent T,
// the tangent becomes T x N and the binormal T turned about N by atan2(-N.z, N.x). Nothing
// happens when an element is missing or the mesh cannot be locked.
void FixTangentFrame(ID3DXMesh* mesh);

}  // namespace tovrane
