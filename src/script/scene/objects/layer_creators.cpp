// The creators of layers, sprites and models and the cross-fade overlay.
#include "script/scene/objects/layer_creators.h"

#include <cmath>
#include <memory>

#include "device/d3d/d3d_application.h"
#include "device/d3d/texture.h"
#include "platform/kernel/strings.h"
#include "script/model/runtime/framework.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/objects/tween_runner.h"
#include "tlib/files/file_names.h"

namespace tovrane::script {

namespace {

// Builds colour, picture and capture layers, sprites and character models, and puts each finished
// one in the shared scene object list. Each creator clears the objects of the requested name,
// builds the new one off the list, and appends it as its last step, so a failure leaves no
// half-made entry, though the cleared object does not come back. Layers take their pixels from a
// flat colour, a file, another layer or a device surface, and are then placed within the visual
// area. A path starting with "#" looks its source up in the same list and copies it.
constexpr int kCreatorPictureFileKind = 17;
constexpr int kCreatorModelFileKind = 16;
constexpr float kQuadZ = 0.1f;
constexpr std::int32_t kSpritePriority = 110;
constexpr double kLargestCapture = 16384.0;  // pixels per side

// Without an application object the area is 1280 x 720 at the origin, so the creators can still
// place things.
RECT CreatorVisualArea() {
  const D3DApplication* const app = GetD3DApplication();
  return app ? app->view_rect : RECT{0, 0, 1280, 720};
}

// A quad from (-0.5, -0.5) to (w - 0.5, h - 0.5) with texture coordinates up to (u, v).
HRESULT MakeQuad(CLayer& layer, const float w, const float h, const float u, const float v) {
  // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lines texels up
  // with pixels: w = 100 runs from -0.5 to 99.5 and covers centres 0 to 99. The corners follow
  // triangle strip order: top left, top right, bottom left, bottom right.
  const ScreenVertex quad[4] = {{-0.5f, -0.5f, kQuadZ, 1.0f, layer.color, 0.0f, 0.0f},
                                {w - 0.5f, -0.5f, kQuadZ, 1.0f, layer.color, u, 0.0f},
                                {-0.5f, h - 0.5f, kQuadZ, 1.0f, layer.color, 0.0f, v},
                                {w - 0.5f, h - 0.5f, kQuadZ, 1.0f, layer.color, u, v}};
  const HRESULT hr = layer.CreateVB(D3DPT_TRIANGLESTRIP, PlaneFvfTex1, quad, 4, 0, D3DPOOL_SYSTEMMEM);
  if (SUCCEEDED(hr)) layer.flags |= PlanePositionsChanged;
  return hr;
}

// Comes last in the layer creators, after every step that can fail. The list entry then carries
// the layer pointer, so the caller must not release it on success.
void Append(const std::int32_t kind, const std::u16string& name, CLayer* layer, const std::int32_t priority) {
  layer->SetName(name.c_str());
  scene_object_list().push_back(scene_object_entry_make(kind, name, layer, priority));
}

// A "#" copy: the source's texture shared and its look taken over, without its items.
HRESULT CopyLayer(CLayer& layer, const CLayer& source) {
  // The pointer is assigned directly, so the count is raised by hand; source and copy then hold
  // one reference each to the same texture.
  if (source.texture) {
    ++source.texture->reference_count;
    layer.texture = source.texture;
    layer.flags |= PlaneHasTexture;
  }
  layer.content_width = source.content_width;
  layer.content_height = source.content_height;
  layer.pivot[0] = source.pivot[0];
  layer.pivot[1] = source.pivot[1];
  layer.position[0] = source.position[0];
  layer.position[1] = source.position[1];
  // Depth is reset, not taken from the source.
  layer.position[2] = 0.0f;
  layer.scale[0] = source.scale[0];
  layer.scale[1] = source.scale[1];
  layer.rotation = source.rotation;
  layer.color = source.color;
  layer.texture_filter = source.texture_filter;
  layer.source_blend = source.source_blend;
  layer.destination_blend = source.destination_blend;
  layer.scale_x = source.scale_x;
  layer.scale_y = source.scale_y;
  layer.shake_x = source.shake_x;
  layer.shake_y = source.shake_y;
  layer.rest_x = source.rest_x;
  layer.rest_y = source.rest_y;
  layer.shake_timer = source.shake_timer;
  layer.scroll_u = source.scroll_u;
  layer.scroll_v = source.scroll_v;
  layer.base_scale = source.base_scale;
  // A source without vertices is no failure: the copy keeps the texture and look and gets no
  // vertex buffer.
  if (source.vertex_count <= 0 || source.vertex_copy.empty()) return S_OK;
  // The copy gets its own buffer, filled from the source's vertices as they stand now, so texture
  // scroll already applied to the source carries over while later scrolling of either layer leaves
  // the other alone.
  const HRESULT hr = layer.CreateVB(source.primitive_type, source.fvf, source.vertex_copy.data(), source.vertex_count,
                                    0, D3DPOOL_SYSTEMMEM);
  if (SUCCEEDED(hr)) layer.flags |= PlanePositionsChanged;
  return hr;
}

// The picture through a staging texture that the scene draw uploads: false when the layer
// cannot make its own texture (the layer is then spoiled and must be replaced).
enum class Staged { kDone, kNoStaging, kNoTexture };
// After kNoStaging the layer is untouched and the caller may go on using it; after kNoTexture it
// may not. On kDone the layer has an empty texture of the picture's used size, and the pixels wait
// in the staging texture.
Staged LoadStaged(CLayer& layer, const std::u16string& path) {
  D3DTexture* staging = nullptr;
  if (FAILED(D3D_LoadTexture(path.c_str(), &staging, D3DLoadFresh, 0, D3DFMT_UNKNOWN, D3DPOOL_SYSTEMMEM)) || !staging)
    return Staged::kNoStaging;
  if (FAILED(layer.CreateTexture(staging->used_width, staging->used_height, 0, staging->format, true))) {
    staging->Release();
    return Staged::kNoTexture;
  }
  const std::u16string shown = staging->display_name ? staging->display_name : u"";
  layer.texture->SetFileName(shown.c_str());
  staging->SetFileName((shown + u"(Tmp)").c_str());
  // Marks the whole staging texture as changed, because UpdateTexture in Direct3D 9 copies only
  // dirty regions.
  if (IDirect3DTexture9* const plain = staging->Plain()) plain->AddDirtyRect(nullptr);
  // The layer takes over the staging reference, which is why only the failure path above releases
  // it.
  layer.staging = staging;
  layer.staging_pending = 1;
  return Staged::kDone;
}

// The layer pointer is passed by reference because a spoiled layer is swapped for a new one. The
// caller must use and release the pointer as it stands after the call, and must set nothing on the
// layer before it.
HRESULT LoadPicture(CLayer*& layer, const std::u16string& path, const bool file) {
  std::u16string resolved = path;
  if (file) {
    const LPCWSTR built = CreateFileName(ResourceFileNames, kCreatorPictureFileKind, path.c_str());
    // A null result becomes an empty path, since a string cannot be built from null.
    resolved = built ? built : u"";
    const Staged staged = LoadStaged(*layer, resolved);
    if (staged == Staged::kDone) return S_OK;
    if (staged == Staged::kNoTexture) {
      layer->Release();
      layer = new CLayer();
    }
  }
  // Reached by paths used as given, and as the fallback when staging did not work out.
  return layer->LoadTexture(resolved.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED);
}

// Puts the pivot at the picture's centre and the position half a picture in from the area's
// corner. The position uses whole-number halves: a width of 801 gives a pivot of 400.5 but an
// offset of 400, which keeps the position on a whole pixel.
HRESULT PlacePicture(CLayer& layer, const float tile_x, const float tile_y, const std::int32_t kind) {
  const D3DTexture* const texture = layer.texture;
  // The surface sizes are divisors below, so a zero must stop here.
  if (!texture || !texture->surface_width || !texture->surface_height) return E_FAIL;
  const std::uint32_t w = texture->used_width, h = texture->used_height;
  const RECT area = CreatorVisualArea();
  layer.pivot[0] = static_cast<float>(w) * 0.5f;
  layer.pivot[1] = static_cast<float>(h) * 0.5f;
  layer.position[0] = layer.rest_x = static_cast<float>(area.left + static_cast<LONG>(w / 2));
  layer.position[1] = layer.rest_y = static_cast<float>(area.top + static_cast<LONG>(h / 2));
  const float scale = kind == OBJECT_KIND_STAND ? 1.0f : display_scale();
  const float quad_w = static_cast<float>(w) * tile_x * scale, quad_h = static_cast<float>(h) * tile_y * scale;
  // The picture may fill only part of its surface, so the coordinates end at the used part: 800
  // used of 1024 with tile_x 1 gives u = 0.78125, and with tile_x 2 gives 1.5625.
  const float u = tile_x * static_cast<float>(w) / static_cast<float>(texture->surface_width);
  const float v = tile_y * static_cast<float>(h) / static_cast<float>(texture->surface_height);
  layer.scale_x = tile_x;
  layer.scale_y = tile_y;
  return MakeQuad(layer, quad_w, quad_h, u, v);
}

// A surface level 0 of the texture, or of the back buffer when it is null (one reference).
IDirect3DSurface9* SourceSurface(const D3DTexture* texture) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  IDirect3DSurface9* surface = nullptr;
  // A texture without a plain surface gives null and does not fall back to the back buffer. Both
  // getters add a reference, so the caller must release what it receives.
  if (texture) {
    IDirect3DTexture9* const plain = texture->Plain();
    if (!plain || FAILED(plain->GetSurfaceLevel(0, &surface))) return nullptr;
  } else if (!device || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface))) {
    return nullptr;
  }
  return surface;
}

// Copies the whole source over the whole of level 0, stretching when the sizes differ. The source
// stays the caller's; the level's reference is dropped whether or not the copy worked.
HRESULT StretchInto(IDirect3DSurface9* source, const D3DTexture& target, const D3DTEXTUREFILTERTYPE filter) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  IDirect3DTexture9* const plain = target.Plain();
  IDirect3DSurface9* level = nullptr;
  if (!device || !plain || FAILED(plain->GetSurfaceLevel(0, &level))) return E_FAIL;
  const HRESULT hr = device->StretchRect(source, nullptr, level, nullptr, filter);
  level->Release();
  return hr;
}

HRESULT FillCapture(CLayer& layer, IDirect3DSurface9* source, const float scale) {
  D3DSURFACE_DESC desc{};
  if (FAILED(source->GetDesc(&desc))) return E_FAIL;
  // Sizes are rounded down: 1366 x 768 at scale 0.25 gives 341 x 192.
  const double w = std::floor(desc.Width * static_cast<double>(scale));
  const double h = std::floor(desc.Height * static_cast<double>(scale));
  // Written as a negated test so that NaN is refused too. The limits are checked while the sizes
  // are still doubles, before the casts to UINT could overflow.
  if (!(w >= 1.0 && h >= 1.0 && w <= kLargestCapture && h <= kLargestCapture)) return E_INVALIDARG;
  // StretchRect in Direct3D 9 can only write into a texture that was made as a render target.
  HRESULT hr = layer.CreateTexture(static_cast<UINT>(w), static_cast<UINT>(h), D3DUSAGE_RENDERTARGET, desc.Format, true);
  // At scale 1 both sizes match, so point filtering copies pixel for pixel; other scales need
  // blending.
  if (SUCCEEDED(hr)) hr = StretchInto(source, *layer.texture, scale == 1.0f ? D3DTEXF_POINT : D3DTEXF_LINEAR);
  return hr;
}

}  // namespace

CLayer* create_color_layer(const std::u16string& name, const std::uint32_t argb, const std::int32_t priority,
                           const float width, const float height) {
  clear_objects(&name);
  auto* const layer = new CLayer();
  const float scale = display_scale();
  const float w = width * scale, h = height * scale;
  // Must be set before MakeQuad, which copies the layer's colour into the vertices.
  layer->color = argb;
  if (FAILED(MakeQuad(*layer, w, h, 1.0f, 1.0f))) {
    layer->Release();
    return nullptr;
  }
  const RECT area = CreatorVisualArea();
  // The quad runs right and down from the position, so the area's corner is used directly, without
  // the half-size offset that pictures need.
  layer->position[0] = layer->rest_x = static_cast<float>(area.left);
  layer->position[1] = layer->rest_y = static_cast<float>(area.top);
  layer->fill_width = w;
  layer->fill_height = h;
  Append(OBJECT_KIND_LAYER, name, layer, priority);
  return layer;
}

HRESULT create_picture_layer(const std::u16string& path, const std::int32_t priority, const float tile_x,
                             const float tile_y, const bool file, const std::int32_t kind, const std::u16string& name) {
  clear_objects(&name);
  auto* layer = new CLayer();
  HRESULT hr = E_FAIL;
  // A copy takes its tiling and position from the source, so tile_x and tile_y are not used here.
  // If no such layer is found, hr keeps E_FAIL.
  if (!path.empty() && path[0] == u'#') {
    const SceneObject* const source = find_layer(path.substr(1));
    if (source && source->layer) hr = CopyLayer(*layer, *source->layer);
  } else {
    hr = LoadPicture(layer, path, file);
    if (SUCCEEDED(hr)) hr = PlacePicture(*layer, tile_x, tile_y, kind);
  }
  if (FAILED(hr)) {
    // LoadPicture may have replaced the layer, so this releases the current one.
    layer->Release();
    return hr;
  }
  Append(kind, name, layer, priority);
  return S_OK;
}

HRESULT create_capture_layer(const std::u16string* name, const std::u16string* source, const float scale,
                             const std::int32_t priority) {
  clear_objects(name);
  const std::u16string object_name = name && !name->empty() ? *name : u"BG";
  const D3DTexture* source_texture = nullptr;
  if (source && !source->empty()) {
    const SceneObject* const found = find_layer(*source);
    // The result 1 also passes SUCCEEDED, so a caller that needs to know whether a layer was made
    // must compare with S_OK.
    if (!found || !found->layer) return 1;
    source_texture = found->layer->texture;
    // A null texture would make SourceSurface take the back buffer, so a source layer without one
    // has to fail here.
    if (!source_texture) return E_FAIL;
  }
  IDirect3DSurface9* const surface = SourceSurface(source_texture);
  if (!surface) return E_FAIL;
  auto* const layer = new CLayer();
  const HRESULT hr = FillCapture(*layer, surface, scale);
  // Released before the result is looked at, so both outcomes give the reference back.
  surface->Release();
  if (FAILED(hr)) {
    layer->Release();
    return hr;
  }
  layer->texture->SetFileName(object_name.c_str());
  layer->pivot[0] = static_cast<float>(layer->content_width) * 0.5f;
  layer->pivot[1] = static_cast<float>(layer->content_height) * 0.5f;
  layer->captured = 1;
  const RECT area = CreatorVisualArea();
  // Rounding keeps the centre on a whole pixel: an area from 0 to 1281 gives 640.5, which becomes
  // 641.
  layer->position[0] = layer->rest_x = std::round((area.left + area.right) * 0.5f);
  layer->position[1] = layer->rest_y = std::round((area.top + area.bottom) * 0.5f);
  layer->flags |= PlanePositionsChanged;
  Append(OBJECT_KIND_LAYER, object_name, layer, priority);
  return S_OK;
}

// Stretches into the texture at the size it was created with. If the texture or back buffer is
// missing, the layer simply keeps its last picture.
void refresh_capture_layer(CLayer& layer) {
  if (!layer.texture) return;
  IDirect3DSurface9* const back = SourceSurface(nullptr);
  if (!back) return;
  StretchInto(back, *layer.texture, D3DTEXF_LINEAR);
  back->Release();
}

// The unique_ptr frees the sprite on the early returns; on success the list entry takes it over,
// and the returned pointer is only borrowed from the list.
CSprite* create_sprite_object(const std::u16string& name, const std::u16string& file) {
  auto sprite = std::make_unique<CSprite>();
  clear_objects(&name);
  if (!file.empty() && file[0] == u'#') {
    const SceneObject* const source = find_sprite(file.substr(1));
    if (!source || !source->sprite) return nullptr;
    source->sprite->copy_to(sprite.get());  // shares the data, takes the next serial
  } else if (!sprite->load(file.c_str(), 1)) {
    return nullptr;
  }
  // The rest position comes from the loaded or copied sprite, but its scale is replaced by the
  // display scale, even for a copy.
  sprite->rest_x = sprite->position.x;
  sprite->rest_y = sprite->position.y;
  const float scale = display_scale();
  sprite->scale = {scale, scale};
  sprite->camera_offset = 1.0f;  // the third scale member
  sprite->filter = sprite->is_transformed() ? 2 : 1;
  sprite->name = name;
  SceneObject entry = scene_object_entry_make(OBJECT_KIND_SPRITE, name, nullptr, kSpritePriority);
  entry.sprite = sprite.release();
  scene_object_list().push_back(std::move(entry));
  return scene_object_list().back().sprite;
}

std::int32_t layer_command_priority(const std::u16string& object_name, const std::int32_t priority) {
  if (priority >= 0) return priority;
  return object_name == u"BG" ? 0 : 1;
}

namespace {
// When set, it replaces file loading only; "#" paths still copy a listed model.
CL2DModel* (*g_model_double)(const std::u16string& path, int load_mode) = nullptr;
}  // namespace

CL2DModel* create_model_object(const std::u16string& name, const std::int32_t kind, const std::u16string& path,
                               const std::int32_t priority) {
  // Leaves before anything is cleared, so an older object of the name survives this failure.
  if (!g_model_double && !charmodel::is_started()) return nullptr;
  const int load_mode = kind == OBJECT_KIND_L2D_LAYER ? 1 : 3;
  const std::u16string object_name = kind == OBJECT_KIND_L2D_LAYER && name.empty() ? u"BG" : name;
  CL2DModel* model = nullptr;
  if (!path.empty() && path[0] == u'#') {
    // Copied before the older object of the name goes: "#BG" may copy "BG" onto itself.
    const SceneObject* const source = find_l2d_model(path.substr(1));
    auto copy = std::make_unique<CL2DModel>();
    const bool copied = source && source->model && source->model->DuplicateInto(*copy);
    // Runs even when the copy failed, so the older object goes in either case.
    clear_objects(&object_name);
    if (!copied) return nullptr;
    model = copy.release();  // listed by the model manager, which deletes it
  } else if (g_model_double) {
    clear_objects(&object_name);
    model = g_model_double(path, load_mode);
  } else {
    clear_objects(&object_name);
    const LPCWSTR resolved = CreateFileName(ResourceFileNames, kCreatorModelFileKind, path.c_str());
    auto loaded = std::make_unique<CL2DModel>();
    if (!resolved || !loaded->LoadModelFile(resolved, load_mode)) return nullptr;
    model = loaded.release();  // listed by the model manager, which deletes it
  }
  if (!model) return nullptr;
  // Only this kind is moved to the area's corner; the other kind keeps the pose it was loaded or
  // copied with.
  if (kind == OBJECT_KIND_L2D_LAYER) {
    const RECT area = CreatorVisualArea();
    ModelPose pose = model->pose();
    pose.x = static_cast<float>(area.left);
    pose.y = static_cast<float>(area.top);
    model->set_pose(pose);
  }
  // Taken after the pose is final, so the rest point matches where the model really stands.
  model->rest_x = model->pose().x;
  model->rest_y = model->pose().y;
  model->name = object_name;
  SceneObject entry = scene_object_entry_make(kind, object_name, nullptr, priority);
  entry.model = model;
  scene_object_list().push_back(std::move(entry));
  return model;
}

}  // namespace tovrane::script

namespace tovrane::script::test {
// The setting lasts until the next call, so a test must pass null when it is done.
void SetModelDouble(CL2DModel* (*make)(const std::u16string& path, int load_mode)) { g_model_double = make; }
}  // namespace tovrane::script::test
