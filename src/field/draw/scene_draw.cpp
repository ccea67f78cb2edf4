// The scene draw's sequence of blend lists and the list draws it is made of.
#include "field/draw/scene_draw.h"

#include <algorithm>
#include <vector>

#include "device/d3d/d3d_application.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "field/draw/device_states.h"
#include "field/draw/pass_flags.h"
#include "field/map/field_map.h"
#include "field/map/field_state.h"
#include "field/model/container_prepare.h"
#include "field/model/model.h"
#include "field/model/model_info.h"
#include "field/shader/shadow_map.h"

namespace tovrane {
namespace {

using namespace field_states;

// Draws one pass of the field's models as a fixed sequence of numbered blend lists. DrawFieldScene
// sets the base states, marks clip shapes if there are any, runs the opaque lists once, or three
// times with shadows, and then the translucent ones. Both groups draw through DrawBlendList or,
// where depth order matters, DrawSortedBlendList. Device states carry over from one list to the
// next, so moving a draw or a state call changes what follows. The shared pass_flags tell hooks
// and draws which sub-pass is running, and a hook that returns false ends the sequence.
constexpr std::uint32_t PlainOrFading = MATEXT_PLAIN | MATEXT_TRANS;

struct Filters {
  DWORD minification, magnification, anisotropy;
};

// Only sampler 0 is read, yet Apply writes the values to samplers 0 and 1, so both end up with the
// filters of the first.
Filters ReadFilters() {
  return {GetSampler(0, D3DSAMP_MINFILTER), GetSampler(0, D3DSAMP_MAGFILTER), GetSampler(0, D3DSAMP_MAXANISOTROPY)};
}
void Apply(const Filters& filters) {
  SetSamplerFilters(0, 1, filters.minification, filters.magnification, filters.anisotropy);
}

// The table holds the highest layer number of each list, with -1 for a list that has no layers.
bool HasSubset(const std::int32_t list) { return GlobalMaxLayers()[list] != -1; }

// The owner's hook at a stage; true to go on.
bool Hook(const std::int32_t stage, CFieldMap* map) {
  const FieldSharedState& state = FieldState();
  return !state.render_hook || state.render_hook(stage, state.pass_flags, map, state.render_user);
}

// The range of layers a list draw walks.
std::pair<std::int32_t, std::int32_t> Layers(const std::int32_t list, const std::int32_t layer) {
  // Both ends are inclusive, so {0, -1} is the empty range. A single named layer is returned
  // without a look at the table.
  if (layer != FieldAllLayers) return {layer, layer};
  if (list < 0 || list >= FieldBlendLists) return {0, -1};
  return {0, GlobalMaxLayers()[list]};
}

// The live models with CMODEL_VISIBLE, taken first so that a hook changing the list does not
// disturb the walk.
std::vector<CModel*> VisibleModels() {
  std::vector<CModel*> models;
  for (CModel* const model : LiveModels())
    if (model->flags & CMODEL_VISIBLE) models.push_back(model);
  return models;
}

// Fog, specular and lighting, saved and switched off, and put back.
struct LightingSwitch {
  // The states are read when the object is created, not when Off is called. One object can
  // therefore go through several Off and Back pairs.
  DWORD fog = Get(D3DRS_FOGENABLE), specular = Get(D3DRS_SPECULARENABLE), lighting = Get(D3DRS_LIGHTING);
  void Off() const {
    Set(D3DRS_FOGENABLE, FALSE);
    Set(D3DRS_SPECULARENABLE, FALSE);
    Set(D3DRS_LIGHTING, FALSE);
  }
  void Back() const {
    Set(D3DRS_FOGENABLE, fog);
    Set(D3DRS_SPECULARENABLE, specular);
    Set(D3DRS_LIGHTING, lighting);
  }
};

// Marks the pixels of the "@clip" shapes with 1 in the stencil, writing neither colour nor depth.
void MarkClipShapes(CFieldMap* map, const Filters& saved, const Filters& linear) {
  const DWORD shade = Get(D3DRS_SHADEMODE);
  Set(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  // With the depth test off, a shape marks its pixels even where something nearer covers it.
  Set(D3DRS_ZENABLE, FALSE);
  Set(D3DRS_ZWRITEENABLE, FALSE);
  Set(D3DRS_STENCILENABLE, TRUE);
  Set(D3DRS_STENCILREF, 0);
  Set(D3DRS_STENCILMASK, 0xFFFFFFFF);
  Set(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
  // Only pixels still at 0 pass, and each goes up to 1. Where a second shape overlaps, 1 no longer
  // equals 0, the test fails and the value is kept, so overlaps never count to 2. This relies on
  // the stencil being 0 beforehand.
  Set(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  Set(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
  Set(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
  Set(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
  SetSamplerFilters(0, 1, linear.minification, linear.magnification, 0);
  // Blending keeps the frame's colour: the shapes only mark the stencil.
  Set(D3DRS_ALPHABLENDENABLE, TRUE);
  Blend(D3DBLEND_ZERO, D3DBLEND_ONE);
  DrawBlendList(1, FieldAllLayers, MATEXT_CLIP, map);
  Set(D3DRS_ALPHABLENDENABLE, FALSE);
  Apply(saved);
  Set(D3DRS_SHADEMODE, shade);
  // Depth test and depth writes are switched on rather than put back, whatever they were before.
  // Only the filters and the shade mode return to saved values.
  Set(D3DRS_ZENABLE, TRUE);
  Set(D3DRS_ZWRITEENABLE, TRUE);
  Set(D3DRS_STENCILENABLE, FALSE);
}

// The sub-passes of the opaque lists: the colour pass, and with shadows the caster pass into the
// shadow map and the receiver pass over the frame.
enum SubPass { Colour = 0, Casters = 1, Receivers = 2 };

// Opens a shadow sub-pass (the caster pass first works out the light's matrices).
void BeginShadowSubPass(CShadowMap& shadow, const SubPass k) {
  FieldSharedState& state = FieldState();
  // Only the caster pass opens the shadow map's scene. The receiver pass runs inside that same
  // scene, so casters must come first, and the caller closes it with EndScene.
  if (k == Casters) {
    shadow.BeginScene();
    shadow.BeginCasterPass();
    state.pass_flags |= FIELD_PASS_SHADOW_CAST;
  } else {
    shadow.BeginReceiverPass();
    state.pass_flags |= FIELD_PASS_SHADOW_RECEIVE;
  }
}

void EndShadowSubPass(CShadowMap& shadow, const SubPass k) {
  FieldSharedState& state = FieldState();
  if (k == Casters) {
    state.pass_flags &= ~FIELD_PASS_SHADOW_CAST;
    shadow.EndCasterPass();
  } else {
    state.pass_flags &= ~FIELD_PASS_SHADOW_RECEIVE;
    shadow.EndReceiverPass();
  }
}

// The opaque and alpha-tested lists of one sub-pass; false when the hook stopped (a shadow
// sub-pass is closed first, so the frame is the target again).
bool DrawOpaqueLists(CFieldMap* map, const SubPass k, CShadowMap* shadow, const DWORD pass_cull, const Filters& saved,
                     const Filters& linear) {
  const bool colour = k == Colour;
  Set(D3DRS_CULLMODE, pass_cull);
  Set(D3DRS_ALPHABLENDENABLE, FALSE);
  Set(D3DRS_ALPHATESTENABLE, FALSE);
  Blend(D3DBLEND_ONE, D3DBLEND_ZERO);
  if (k == Casters) Apply(linear);
  if (!colour) BeginShadowSubPass(*shadow, k);
  if (FieldState().feature_flags & MATEXT_POKET) {
    // The clip marks belong to the frame, not to the shadow map, so the caster pass draws these
    // subsets without the stencil test.
    if (k == Casters) {
      DrawBlendList(1, FieldAllLayers, MATEXT_POKET, map);
    } else {
      // "@poket" subsets show only where a clip shape marked the stencil.
      Set(D3DRS_STENCILENABLE, TRUE);
      Set(D3DRS_STENCILREF, 1);
      Set(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
      // Keeping the stencil leaves the marks in place for the receiver pass, which tests them
      // again.
      Set(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
      if (colour) {
        Set(D3DRS_ALPHABLENDENABLE, TRUE);
        Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
      }
      DrawBlendList(1, FieldAllLayers, MATEXT_POKET, map);
      if (colour) {
        Set(D3DRS_ALPHABLENDENABLE, FALSE);
        Blend(D3DBLEND_ONE, D3DBLEND_ZERO);
      }
      Set(D3DRS_STENCILENABLE, FALSE);
    }
  }
  DrawBlendList(1, FieldAllLayers, PlainOrFading, map);
  // Lists 4 and 7 are drawn from both sides, with the alpha test cutting out their holes.
  Set(D3DRS_CULLMODE, D3DCULL_NONE);
  Set(D3DRS_ALPHATESTENABLE, TRUE);
  if (HasSubset(4)) {
    if (colour) Apply(linear);
    DrawBlendList(4, FieldAllLayers, PlainOrFading, map);
    if (colour) Apply(saved);
  }
  DrawBlendList(7, FieldAllLayers, PlainOrFading, map);
  Set(D3DRS_CULLMODE, pass_cull);
  // This stage runs in every sub-pass, up to three times a frame; pass_flags let the hook tell
  // them apart.
  if (!Hook(1, map)) {
    if (!colour) {
      EndShadowSubPass(*shadow, k);
      shadow->EndScene();
    }
    return false;
  }
  // Only the colour pass changes the blend factors here. A shadow sub-pass goes on with those
  // already in effect.
  if (colour) Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  Set(D3DRS_ALPHABLENDENABLE, TRUE);
  Set(D3DRS_ALPHATESTENABLE, FALSE);
  DrawSortedBlendList(2, FieldAllLayers, PlainOrFading, map);
  Set(D3DRS_CULLMODE, D3DCULL_NONE);
  if (HasSubset(3)) {
    Set(D3DRS_ALPHATESTENABLE, TRUE);
    if (colour) Apply(linear);
    DrawBlendList(3, FieldAllLayers, PlainOrFading, map);
    if (colour) Apply(saved);
    Set(D3DRS_ALPHATESTENABLE, FALSE);
  }
  if (k == Casters && (FieldState().feature_flags & MATEXT_TRANS)) {
    // Fading subsets cast shadows too.
    Set(D3DRS_CULLMODE, pass_cull);
    Set(D3DRS_ALPHATESTENABLE, TRUE);
    // In the frame these subsets are drawn at the very end, but the shadow map has to contain them
    // before the receiver pass uses it.
    DrawSortedBlendList(9, FieldAllLayers, MATEXT_TRANS, map);
    Set(D3DRS_ALPHATESTENABLE, FALSE);
  }
  if (!colour) EndShadowSubPass(*shadow, k);
  return true;
}

// The colour pass of the opaque lists, and with shadows their caster and receiver passes.
bool DrawOpaqueSubPasses(CFieldMap* map, CShadowMap* shadow, const DWORD pass_cull, const Filters& saved,
                         const Filters& linear) {
  if (!DrawOpaqueLists(map, Colour, shadow, pass_cull, saved, linear)) return false;
  if (!shadow) return true;
  // A stopped sub-pass has already closed the shadow scene itself, so this early return must not
  // call EndScene again.
  if (!DrawOpaqueLists(map, Casters, shadow, pass_cull, saved, linear) ||
      !DrawOpaqueLists(map, Receivers, shadow, pass_cull, saved, linear))
    return false;
  shadow->EndScene();
  // These are the states the colour pass leaves behind. Setting them again gives the translucent
  // lists the same start with and without shadows.
  Set(D3DRS_CULLMODE, D3DCULL_NONE);
  Set(D3DRS_ALPHABLENDENABLE, TRUE);
  Set(D3DRS_ALPHATESTENABLE, FALSE);
  Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  return true;
}

// The blended, added, multiplied and sorted lists after the opaque ones; false when the hook stopped.
bool DrawTranslucentLists(CFieldMap* map, CShadowMap* shadow, const DWORD pass_cull, const Filters& linear) {
  DrawBlendList(5, FieldAllLayers, PlainOrFading, map);
  if (!Hook(5, map)) return false;

  // The linear filters stay for the rest of the sequence; DrawFieldScene puts the saved ones back.
  Apply(linear);
  Set(D3DRS_CULLMODE, D3DCULL_NONE);
  Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  // From here on nothing writes depth by these states, so one translucent surface does not cut off
  // another drawn after it.
  Set(D3DRS_ZWRITEENABLE, FALSE);
  DrawSortedBlendList(8, FieldAllLayers, PlainOrFading, map);
  Set(D3DRS_CULLMODE, D3DCULL_NONE);
  if (!Hook(8, map)) return false;

  // Fog, specular and lighting are captured here and reused further down. List 12 switches off
  // only specular and lighting, so fog still applies to it.
  const LightingSwitch lighting;
  Set(D3DRS_SPECULARENABLE, FALSE);
  Set(D3DRS_LIGHTING, FALSE);
  Blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
  DrawBlendList(12, FieldAllLayers, PlainOrFading, map);
  if (!Hook(12, map)) return false;
  lighting.Back();

  Set(D3DRS_CULLMODE, D3DCULL_NONE);
  Set(D3DRS_ZWRITEENABLE, FALSE);
  // The frame is multiplied by the source: 0.8 under a source of 0.5 becomes 0.4, and white
  // changes nothing.
  Blend(D3DBLEND_ZERO, D3DBLEND_SRCCOLOR);
  if (HasSubset(6)) DrawBlendList(6, FieldAllLayers, PlainOrFading, map);
  if (!Hook(6, map)) return false;

  // Subtracting: the fog must not lighten what it darkens, so its colour is black meanwhile.
  lighting.Off();
  const DWORD fog_color = Get(D3DRS_FOGCOLOR);
  // lighting.fog is the saved value, since Off has already cleared the device state.
  if (lighting.fog) Set(D3DRS_FOGCOLOR, 0);
  // The frame is multiplied by one minus the source: 0.8 under a source of 0.25 becomes 0.6, and
  // black changes nothing.
  Blend(D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR);
  DrawBlendList(14, FieldAllLayers, PlainOrFading, map);
  if (!Hook(14, map)) return false;
  if (lighting.fog) Set(D3DRS_FOGCOLOR, fog_color);
  lighting.Back();

  Set(D3DRS_CULLMODE, D3DCULL_NONE);
  Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  Set(D3DRS_ZWRITEENABLE, FALSE);
  // Only the plain subsets of list 9 are drawn here. Its fading ones wait for the end of the
  // sequence.
  DrawSortedBlendList(9, FieldAllLayers, MATEXT_PLAIN, map);
  Set(D3DRS_CULLMODE, D3DCULL_NONE);
  if (!Hook(9, map)) return false;

  if (HasSubset(7)) {
    // The translucent rest of the "anti" subsets.
    Set(D3DRS_ALPHAFUNC, D3DCMP_LESS);
    Set(D3DRS_ALPHATESTENABLE, TRUE);
    DrawBlendList(7, FieldAllLayers, PlainOrFading, map);
    Set(D3DRS_ALPHATESTENABLE, FALSE);
    Set(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  }

  DrawSortedBlendList(10, FieldAllLayers, PlainOrFading, map);
  Set(D3DRS_CULLMODE, D3DCULL_NONE);
  if (!Hook(10, map)) return false;

  // Unlike list 12, which is also added to the frame, list 13 is drawn without fog.
  lighting.Off();
  Blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
  DrawBlendList(13, FieldAllLayers, PlainOrFading, map);
  if (!Hook(13, map)) return false;
  lighting.Back();

  Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  DrawSortedBlendList(11, FieldAllLayers, PlainOrFading, map);
  Set(D3DRS_CULLMODE, D3DCULL_NONE);
  if (!Hook(11, map)) return false;

  if (FieldState().feature_flags & MATEXT_TRANS) {
    // The fading subsets last, over everything they may hide, and then their shadows.
    Set(D3DRS_CULLMODE, pass_cull);
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    DrawSortedBlendList(9, FieldAllLayers, MATEXT_TRANS, map);
    Set(D3DRS_ALPHATESTENABLE, FALSE);
    if (shadow) {
      // The shadow scene was closed after the opaque lists, so it is opened again, for receivers
      // only. BeginShadowSubPass does not fit, because it opens the scene only together with a
      // caster pass.
      shadow->BeginScene();
      shadow->BeginReceiverPass();
      FieldState().pass_flags |= FIELD_PASS_SHADOW_RECEIVE;
      Set(D3DRS_CULLMODE, pass_cull);
      DrawSortedBlendList(9, FieldAllLayers, MATEXT_TRANS, map);
      Set(D3DRS_ALPHATESTENABLE, FALSE);
      EndShadowSubPass(*shadow, Receivers);
      shadow->EndScene();
    }
  }
  return true;
}

}  // namespace

void SetSamplerFilters(const DWORD first, const DWORD last, const DWORD minification, const DWORD magnification,
                       const DWORD anisotropy) {
  for (DWORD stage = first; stage <= last; ++stage) {
    SetSampler(stage, D3DSAMP_MINFILTER, minification);
    SetSampler(stage, D3DSAMP_MAGFILTER, magnification);
    SetSampler(stage, D3DSAMP_MAXANISOTROPY, anisotropy);
  }
}

void DrawBlendList(const std::int32_t list, const std::int32_t layer, const std::uint32_t mask, CFieldMap* map) {
  WaitForSkinningWorkers();
  const auto [first, last] = Layers(list, layer);
  if (first > last) return;
  const std::vector<CModel*> models = VisibleModels();
  // Layers form the outer loop: every model's layer 0 is drawn before any model's layer 1.
  for (std::int32_t i = first; i <= last; ++i)
    for (CModel* const model : models) model->DrawList(list, i, mask, map);
}

void DrawSortedBlendList(const std::int32_t list, const std::int32_t layer, const std::uint32_t mask,
                         CFieldMap* map) {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!device) return;
  FieldSortedContext sorted;
  // The view matrix is read once and handed to the collecting models through the context, so all
  // nodes are placed by the same view.
  device->GetTransform(D3DTS_VIEW, &sorted.view);
  WaitForSkinningWorkers();
  const auto [first, last] = Layers(list, layer);
  const std::vector<CModel*> models = first <= last ? VisibleModels() : std::vector<CModel*>{};
  for (std::int32_t i = first; i <= last; ++i) {
    for (CModel* const model : models) model->CollectSorted(list, i, mask, &sorted);
    // Larger z comes first, so farther subsets are drawn before nearer ones. The stable sort keeps
    // the collecting order at equal depth. Sorting is done within one layer, across all models.
    std::stable_sort(sorted.nodes.begin(), sorted.nodes.end(),
                     [](const FieldSortedNode& a, const FieldSortedNode& b) { return a.position.z > b.position.z; });
    // Root transform and container are set up again only when they differ from the previous
    // node's. For nodes A, A, B, A, each letter standing for one model and its container, the
    // setup runs three times.
    const FieldSortedNode* previous = nullptr;
    for (const FieldSortedNode& node : sorted.nodes) {
      CModel* const model = node.model;
      if (!previous || previous->model != model) model->ApplyRootTransform();
      if (!previous || previous->frame != node.frame || previous->container != node.container) {
        // A failed preparation abandons the remaining nodes and layers, not just this node.
        if (PrepareContainerForDrawing(model->object(), node.frame, node.container, Skinning::Now) < 0) return;
      }
      previous = &node;
      FieldSubset* const subset = node.subset;
      SetCurrentFieldDraw({subset->blend, subset->layer, mask, map});
      // A non-zero answer to the opening call, marked by 1, skips the subset, and the closing call
      // marked by 0 is then left out too.
      if (model->draw_hook &&
          model->draw_hook(model, 1, subset->blend, subset->layer, subset->flags, map, model->draw_user) != 0)
        continue;
      // A non-zero result from the subset's own hook means it has done the drawing, so the mesh
      // draw is skipped.
      const int drawn = subset->draw_hook ? subset->draw_hook(model, node.frame, node.container, subset, map) : 0;
      HRESULT hr = D3D_OK;
      if (drawn == 0) hr = node.container->DrawMaterialSubset(subset->index);
      // The closing call comes before the failure check, so the hook gets its pair even when the
      // draw failed.
      if (model->draw_hook) model->draw_hook(model, 0, subset->blend, subset->layer, subset->flags, map, model->draw_user);
      if (FAILED(hr)) return;
    }
    // The context is shared by all layers; without this, the next layer would draw these nodes
    // again.
    sorted.nodes.clear();
  }
}

int DrawFieldScene(CFieldMap* map) {
  FieldSharedState& state = FieldState();
  // A mirrored view reverses the winding of the triangles, so the reflection pass culls the
  // opposite side.
  const DWORD pass_cull = (state.pass_flags & FIELD_PASS_REFLECT) ? D3DCULL_CW : D3DCULL_CCW;
  Set(D3DRS_CULLMODE, pass_cull);
  if (!Hook(FieldStageBegin, map)) return 0;
  // The filters are read after the opening hook, so a change made by the hook is what gets
  // restored at the end.
  const Filters saved = ReadFilters();
  // The minimum turns anisotropic filtering into linear and leaves point filtering as it is.
  const Filters linear{std::min<DWORD>(saved.minification, D3DTEXF_LINEAR),
                       std::min<DWORD>(saved.magnification, D3DTEXF_LINEAR), saved.anisotropy};
  Set(D3DRS_ZWRITEENABLE, TRUE);
  Set(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  Set(D3DRS_ALPHABLENDENABLE, FALSE);
  Set(D3DRS_ALPHATESTENABLE, FALSE);
  if (state.feature_flags & MATEXT_CLIP) MarkClipShapes(map, saved, linear);
  // Shadows need the shadow map and a shadow feature, and are not drawn into the water images.
  CShadowMap* shadow = ShadowMapInUse();
  if (!(state.feature_flags & (FIELD_FEATURE_SHADOW_CAST | FIELD_FEATURE_SHADOW_RECEIVE)) ||
      (state.pass_flags & (FIELD_PASS_REFLECT | FIELD_PASS_UNDER)))
    shadow = nullptr;
  if (shadow) {
    // The shadow map takes its light from device light 0. Without a device the structure stays
    // zeroed.
    D3DLIGHT9 light{};
    if (IDirect3DDevice9* const device = GetD3DDevice()) device->GetLight(0, &light);
    shadow->SetLight(light);
  }
  const bool finished = DrawOpaqueSubPasses(map, shadow, pass_cull, saved, linear) &&
                        DrawTranslucentLists(map, shadow, pass_cull, linear);
  // The filters are put back whether or not a hook stopped the draw; the result tells the two
  // apart, 1 for a finished sequence and 0 for a stopped one.
  Apply(saved);
  return finished ? 1 : 0;
}

}  // namespace tovrane
