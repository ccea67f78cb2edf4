// The preparation of one subset: the extension section that applies (by material name, else by
// texture file name, else the defaults), the flags the device can honour, the draw routine, the
// textures the section names (second layer, cube map, animation frames), the vertex format, and
// what the load gathers of water and fading materials.
#include <algorithm>
#include <cstring>

#include "app/dialogs/shell_predicates.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/texture.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "field/draw/subset_draw.h"
#include "field/geometry/picking_bounds.h"
#include "field/map/anime_frames.h"
#include "field/map/field_map.h"
#include "field/map/field_state.h"
#include "field/map/subset_vertex_format.h"
#include "platform/files/paths.h"
#include "tlib/text/trans_code.h"

namespace tovrane {
namespace {

// Flags a device without pixel shaders 2.0 (vertex shaders 2.0) cannot honour are kept by these.
constexpr std::uint32_t WithoutPixelShader = 0xCBFFF6DF;
// Clears the bits 0x04000920. The pixel shader mask clears these and 0x30000000, so after that one
// this mask removes nothing more.
constexpr std::uint32_t WithoutVertexShader = 0xFBFFF6DF;
constexpr std::size_t SiblingUnits = 32768;

// Returned by reference, so it has to outlive the call; one constant record serves all subsets
// without a section.
const SMaterialExtendRecord& DefaultRecord() {
  static const SMaterialExtendRecord record;
  return record;
}

const SMaterialExtendRecord& RecordFor(const FieldLoadContext& context, const D3DMesh& container,
                                       const std::uint32_t index, const D3DTexture* texture) {
  const CXFileExtend* const extension = context.extension;
  if (!extension) return DefaultRecord();
  const SMaterialExtendRecord* record = nullptr;
  // The material name goes first, so two materials that share a texture can still take different
  // sections.
  if (index < container.material_names.size() && container.material_names[index])
    record = extension->Find(2, container.material_names[index]->c_str());
  if (!record && texture && texture->path) {
    const std::string file = TRANS_CODE::WstringToAnsiString(PathFindFileNameW(texture->path));
    record = extension->Find(1, file.c_str());
  }
  return record ? *record : DefaultRecord();
}

// Has to run before ChooseRoutine, which picks by the flags that are left: a subset with only
// MATEXT_CLIP draws as a standard one when the depth format has no stencil.
std::uint32_t DeviceFlags(std::uint32_t flags) {
  if (!shell::PixelShader2Available()) flags &= WithoutPixelShader;
  if (!shell::VertexShader2Available()) flags &= WithoutVertexShader;
  if (!DepthFormatHasStencil()) flags &= ~(MATEXT_POKET | MATEXT_CLIP);
  return flags;
}

// The first matching flag wins, in the order trans, poket, clip, water; a subset with both
// MATEXT_TRANS and MATEXT_CLIP gets the fading routines. The subset's extension must exist
// already, as the first branch writes to it.
void ChooseRoutine(const D3DMesh& container, FieldSubset& subset, FieldLoadContext& context) {
  const std::uint32_t flags = subset.flags;
  if (flags & MATEXT_TRANS) {
    context.flags |= MATEXT_TRANS;
    subset.update_hook = UpdateTransFade;
    subset.draw_hook = DrawSubsetFaded;
    subset.extension->material_alpha = container.pMaterials[subset.index].MatD3D.Diffuse.a;
  } else if (flags & MATEXT_POKET) {
    context.flags |= MATEXT_POKET;
    // Overrides the blend list the section asked for, here and in the clip branch.
    subset.blend = 1;
    subset.draw_hook = DrawSubsetStandard;
  } else if (flags & MATEXT_CLIP) {
    context.flags |= MATEXT_CLIP;
    subset.blend = 1;
    subset.draw_hook = DrawSubsetPlain;
  } else if (flags & MATEXT_WATER) {
    context.flags |= MATEXT_WATER;
    subset.draw_hook = DrawSubsetStandard;
    // The under-water pass is asked for only when the water has both waves and a normal map.
    if ((flags & MATEXT_WATER_WAVE) && (flags & MATEXT_NORMALMAP)) context.flags |= FIELD_FEATURE_UNDER;
  } else {
    subset.draw_hook = DrawSubsetStandard;
  }
  // These flags do not choose a routine, so they are passed on whichever branch was taken.
  context.flags |= flags & (MATEXT_REFLECT | MATEXT_BUMP | MATEXT_NORMALMAP);
}

// The slot takes over the caller's reference to the new texture. Null, as after a failed load,
// leaves the slot empty, with the old texture released all the same.
void Replace(D3DTexture*& slot, D3DTexture* texture) {
  if (slot) slot->Release();
  slot = texture;
}

// The second layer, the cube map and the animation frames the section names, beside the texture.
void LoadNamedTextures(D3DMesh& container, FieldSubset& subset, FieldLoadContext& context, const D3DTexture* texture) {
  SFieldMaterialExtend& extension = *subset.extension;
  const char16_t* const base = texture ? texture->path : nullptr;
  if (subset.flags & MATEXT_MULTI) {
    // The feature is reported even when there is no base path to load the texture from.
    context.flags |= MATEXT_MULTI;
    if (base && subset.index < container.second_textures.size())
      Replace(container.second_textures[subset.index], LoadSiblingTexture(base, extension.layer2_name, false));
  }
  if (subset.flags & MATEXT_CUBEMAP) {
    context.flags |= MATEXT_CUBEMAP;
    if (base) Replace(extension.cube_texture, LoadSiblingTexture(base, extension.cube_map_name, true));
  }
  if (extension.anime_frames.empty() || !base) return;
  const std::u16string file(PathFindFileNameW(base));
  if (file.empty()) return;
  // The section fixes the number of frames by the size of its list. Frame 0 of "wave03.png" is
  // that file itself; a name that does not fit or a file that does not load leaves its slot null.
  for (std::size_t k = 0; k < extension.anime_frames.size(); ++k) {
    const std::u16string frame = AnimeFrameName(file, static_cast<std::uint32_t>(k));
    Replace(extension.anime_frames[k], frame.empty() ? nullptr : LoadSiblingTexture(base, frame, false));
  }
}

// What a water or reflecting subset adds to the load's water surface: its centre, the bottom of
// its box and the normal of its vertices that points highest.
void GatherWater(const D3DMesh& container, const FieldContainerData& data, const FieldSubset& subset,
                 FieldLoadContext& context) {
  // Only a subset with an attribute range in the container's table adds a centre and a bottom; the
  // normals further down are read in either case.
  const bool ranged = std::any_of(data.attributes.begin(), data.attributes.end(),
                                  [&](const D3DXATTRIBUTERANGE& range) { return range.AttribId == subset.index; });
  if (ranged) {
    context.water_centre_sum += subset.centre;
    D3DXVECTOR3 low, high;
    if (SUCCEEDED(ComputeIndexedBoundingBox(&container, subset.vertices.data(),
                                            static_cast<std::uint32_t>(subset.vertices.size()), &low, &high))) {
      // The first box sets the bottom outright, as the initial 0 would win over any higher box:
      // bottoms of 3 and 5 give 3, not 0.
      context.water_bottom = context.water_count == 0 ? low.y : std::min(context.water_bottom, low.y);
      ++context.water_count;
    }
  }
  // The mesh, the normal's offset and the stride are read here, after ExtendVertexFormat has run,
  // so they match the layout that step left.
  ID3DXMesh* const mesh = container.mesh();
  const DWORD normal = GetVertexElementOffset(mesh, D3DDECLUSAGE_NORMAL, 0);
  BYTE* vertices = nullptr;
  if (normal == 0xFFFFFFFFu || FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&vertices))))
    return;
  const DWORD stride = mesh->GetNumBytesPerVertex();
  for (const std::uint32_t v : subset.vertices) {
    if (v >= mesh->GetNumVertices()) continue;
    D3DXVECTOR3 n;
    // Copied bytewise, since the normal lies at a byte offset inside a vertex of varying layout.
    std::memcpy(&n, vertices + std::size_t{v} * stride + normal, sizeof n);
    // The kept normal starts at y = 0, so level or downward normals are never taken. After (0,
    // 0.6, 0.8), a normal of (0, 1, 0) replaces it.
    if (n.y > context.water_normal.y) context.water_normal = n;
  }
  mesh->UnlockVertexBuffer();
}

// A fading subset keeps its box; without one it draws as a standard subset.
void KeepFadeBounds(const D3DMesh& container, FieldSubset& subset) {
  D3DXVECTOR3 low, high;
  if (FAILED(ComputeIndexedBoundingBox(&container, subset.vertices.data(),
                                       static_cast<std::uint32_t>(subset.vertices.size()), &low, &high))) {
    // The flag and both hooks go together, so the subset is not left with a fading routine that
    // lacks its box.
    subset.flags &= ~MATEXT_TRANS;
    subset.draw_hook = DrawSubsetStandard;
    subset.update_hook = nullptr;
    return;
  }
  SFieldMaterialExtend& extension = *subset.extension;
  extension.trans_mode = 2;
  extension.subset_min = {low.x, low.y, low.z};
  extension.subset_max = {high.x, high.y, high.z};
}

}  // namespace

// Fills a subset in a fixed order: the record gives the extension, blend, layer and flags, the
// flags choose the routine, and textures, vertex format and bounds follow. The result is 0 even
// when the subset is skipped, so the model's walk goes on.
int SetupFieldSubset(CModel*, D3DXFRAME*, D3DMesh* container, FieldSubset* subset, FieldLoadContext* context) {
  // A draw hook or an extension marks a subset that is already prepared; it is left alone, and its
  // water is not counted twice.
  if (!container || !subset || !context || container->NumMaterials == 0 || subset->draw_hook || subset->extension ||
      subset->index >= container->NumMaterials)
    return 0;
  const FieldContainerData* const data = FieldDataOf(container);
  D3DTexture* const texture = subset->index < container->textures.size() ? container->textures[subset->index] : nullptr;
  const SMaterialExtendRecord& record = RecordFor(*context, *container, subset->index, texture);
  subset->extension = std::make_unique<SFieldMaterialExtend>(record);
  subset->blend = record.blend;
  subset->layer = record.layer;
  subset->flags = DeviceFlags(record.flags);
  ChooseRoutine(*container, *subset, *context);
  LoadNamedTextures(*container, *subset, *context, texture);
  // Taken only after ChooseRoutine, which may have changed the blend to 1.
  subset->extension->saved_blend = subset->blend;
  ExtendVertexFormat(*container, *subset);
  if ((subset->flags & (MATEXT_WATER_WAVE | MATEXT_REFLECT)) && data) GatherWater(*container, *data, *subset, *context);
  // Tests the flags left by DeviceFlags, so a subset that lost its fading there needs no box.
  if (subset->flags & MATEXT_TRANS) KeepFadeBounds(*container, *subset);
  return 0;
}

// On success the caller owns the texture's reference; Replace stores it in a slot and releases it
// when the slot is filled again.
D3DTexture* LoadSiblingTexture(const char16_t* base, const std::u16string& name, const bool cube) {
  std::u16string path(SiblingUnits, u'\0');
  MakeSiblingPath(path.data(), path.size(), base, name.c_str());
  // The buffer starts zeroed, so an empty first unit means that no path was made.
  if (path[0] == u'\0') return nullptr;
  D3DTexture* texture = nullptr;
  const HRESULT hr = cube ? D3D_LoadCubeTexture(path.c_str(), &texture)
                          : D3D_LoadTexture(path.c_str(), &texture, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT);
  return SUCCEEDED(hr) ? texture : nullptr;
}

}  // namespace tovrane
