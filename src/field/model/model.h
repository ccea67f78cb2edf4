// CModel: one placed instance of a 3D object in the field: one reference of the object, its
// placement (world = base x transform), its own clock and speed, its flags and a draw hook of
// its owner. Every model is in the process-wide list of live models, which the list draws, the
// update and the layer maxima walk in order. Models of one file share the object and its field
// preparation unless a model asks for its own copy. Main thread only; every reader of mesh data
// here waits for the skinning workers first (or passes their lock once).
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "field/map/field_subset.h"
#include "platform/d3dx/d3dx9_math.h"
#include "platform/d3dx/d3dx9_mesh.h"

namespace tovrane {

class CFieldMap;
class D3DObject;

inline constexpr std::uint8_t CMODEL_VISIBLE = 0x1;  // drawn by the blend-list draws
inline constexpr std::uint8_t CMODEL_ANIMATE = 0x2;  // advanced by UpdateAllModels
inline constexpr std::uint8_t CMODEL_CLOCK = 0x4;    // its time follows the field clock
inline constexpr std::uint8_t CMODEL_MIRROR = 0x8;   // culling directions swapped while it draws

// The owner's hook around the model's drawing: phase 1 before (non-zero skips the model), 0
// after. The depth-sorted draw calls it per subset with the subset's blend, layer and flags.
using ModelDrawHook = int (*)(CModel* model, int phase, std::int32_t list, std::int32_t layer, std::uint32_t mask,
                              CFieldMap* map, void* user);
// A visitor of ForEach: 0 ends the walk, a negative result skips what lies below the call.
using ModelVisitor = int (*)(CModel* model, D3DXFRAME* frame, D3DMesh* container, FieldSubset* subset, void* user);
// The preparation of one subset at the first load of an object.
using FieldSubsetSetup = int (*)(CModel* model, D3DXFRAME* frame, D3DMesh* container, FieldSubset* subset,
                                 FieldLoadContext* context);

// One subset gathered for a depth-sorted list: the view-space position of its centre and where
// it lives.
struct FieldSortedNode {
  D3DXVECTOR3 position;
  CModel* model;
  D3DXFRAME* frame;
  D3DMesh* container;
  FieldSubset* subset;
};
struct FieldSortedContext {
  D3DXMATRIX view;  // the view matrix when the list's draw began
  std::vector<FieldSortedNode> nodes;
};

class alignas(16) CModel {
 public:
  CModel();
  CModel(const CModel&) = delete;
  CModel& operator=(const CModel&) = delete;
  virtual ~CModel();

  void AddRef() { ++reference_count_; }
  // The count left; the model is deleted at zero.
  std::int32_t Release();

  // Takes the object of `path` (shared, or a copy when `unique` or animated) and prepares it
  // for the field at its first load. 0, or a negative result code.
  HRESULT Load(const char16_t* path, FieldLoadContext* context, const D3DXMATRIX* placement, bool unique,
               std::uint32_t mesh_options);
  // Prepares the containers of the frame tree that no preparation reached yet, depth first;
  // a negative result of `setup` stops the walk and is returned.
  int PrepareFrame(D3DXFRAME* frame, FieldSubsetSetup setup, FieldLoadContext* context);
  // transform = matrix; the object's root becomes base x transform, its frames marked.
  void SetWorldMatrix(const D3DXMATRIX& matrix);
  // Plays animation set `index` of the object, cross-fading over `blend` seconds; E_FAIL without
  // an object.
  HRESULT SetAnimation(int index, double blend);
  // Advances the clock and the animation and runs the subsets' update hooks.
  int Update(double seconds, CFieldMap* map);
  // Whether the model's bounding sphere can be on the screen.
  bool IsVisible() const;
  // Draws the subsets of one blend list and layer whose flags meet the mask. 0 or negative.
  int DrawList(std::int32_t list, std::int32_t layer, std::uint32_t mask, CFieldMap* map);
  // Appends the matching subsets (any layer for FieldAllLayers) to a depth-sorted list.
  int CollectSorted(std::int32_t list, std::int32_t layer, std::uint32_t mask, FieldSortedContext* sorted);
  // Visits frames, containers and subsets; 0 when a visitor ended the walk, else 1.
  int ForEach(ModelVisitor visitor, void* user);

  D3DObject* object() const { return object_; }
  // base x transform.
  D3DXMATRIX WorldMatrix() const;
  // The root of the frame matrices becomes base x transform and the frames are recomputed.
  void ApplyRootTransform();

  D3DXMATRIX transform;
  D3DXMATRIX base;
  double time = 0.0;
  double speed = 1.0;
  std::uint8_t flags = CMODEL_VISIBLE | CMODEL_ANIMATE;
  ModelDrawHook draw_hook = nullptr;
  void* draw_user = nullptr;

 private:
  HRESULT TakeObject(const char16_t* path, bool unique, std::uint32_t mesh_options);
  HRESULT PrepareObject(FieldLoadContext* context);
  int DrawSubsets(std::int32_t list, std::int32_t layer, std::uint32_t mask, CFieldMap* map);

  std::int32_t reference_count_ = 1;
  D3DObject* object_ = nullptr;  // one reference
  std::list<CModel*>::iterator listed_;
};

// The list, layer, mask and map of the model draw in progress (the subsets' draw routines read it).
struct FieldDrawState {
  std::int32_t list = 0;
  std::int32_t layer = 0;
  std::uint32_t mask = 0;
  CFieldMap* map = nullptr;
};
const FieldDrawState& CurrentFieldDraw();
void SetCurrentFieldDraw(const FieldDrawState& state);

// The live models, oldest first.
const std::list<CModel*>& LiveModels();

// Advances every live model with CMODEL_ANIMATE (the first live map as context when `map` is
// null) and the field clock; the animated models' skinning runs on the skinning workers, and the
// outermost call waits for them. Then the layer maxima, when something they count changed.
void UpdateAllModels(CFieldMap* map, double seconds);
// The field clock in seconds.
double FieldClock();
void SetFieldClock(double seconds);

// Widens the box by the boxes of every mesh under the frame (its siblings and children too),
// in the world space of each container. 0 or the negative result of a box.
HRESULT ComputeBoundingBoxMesh(CModel* model, D3DXFRAME* frame, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum);

}  // namespace tovrane
