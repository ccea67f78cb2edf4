// The field object: its maps, its frame's update and overlay capture, the field render with the
// view set-up of the current settings, and the render hook that draws the other objects and
// the effect layers at the renderer's stages.
#include "field/objects/field_map_object.h"

#include <cmath>
#include <string>

#include "app/settings/settings_values.h"
#include "app/settings/texture_filters.h"
#include "core/scene3d/effect_runtime.h"
#include "core/sprite/sprite.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/texture.h"
#include "device/objects/d3d_object.h"
#include "field/map/field_map.h"
#include "field/map/field_state.h"
#include "field/model/model.h"
#include "field/objects/current_field_setting.h"
#include "field/render/render_field.h"
#include "fieldbase/field_camera.h"
#include "fieldbase/size_divisor.h"
#include "fieldbase/text/material_extend.h"
#include "platform/files/paths.h"
#include "tlib/files/file_names.h"
#include "tlib/releaser.h"

namespace tovrane::dunsoke {
namespace {

// Owns the loaded maps and serves them in two phases. Update advances the track, the models and
// the effects, and may copy the back buffer into the overlay texture. Render puts the current
// settings on the device, installs the render hook and calls RenderField, whose stages come back
// to OnRenderStage through that hook. The overlay is drawn last and needs the pending bit that a
// capture sets and the drawing clears. Both phases work on the record of CurrentFieldSetting,
// which LoadFieldSettings replaces as a whole.
constexpr int kMapMeshFileKind = 20;
constexpr std::uint32_t kMeshOptions = 0x110;
constexpr std::uint32_t kShadowPasses = 0x10000000u | 0x20000000u;
constexpr double kOverlayTick = 1.0 / 60.0;

bool RenderHook(const std::int32_t stage, const std::uint32_t pass_flags, CFieldMap* map, void* user) {
  // The user pointer must be the CFieldObj that Render registered with the hook, which is why the
  // destructor takes the hook away.
  return static_cast<CFieldObj*>(user)->OnRenderStage(stage, pass_flags, map);
}

IDirect3DDevice9Ex* Device() { return GetD3DDevice(); }

void SetState(const D3DRENDERSTATETYPE state, const DWORD value) {
  if (IDirect3DDevice9Ex* const device = Device()) device->SetRenderState(state, value);
}

DWORD GetState(const D3DRENDERSTATETYPE state) {
  // The value returned when there is no device.
  DWORD value = 0;
  if (IDirect3DDevice9Ex* const device = Device()) device->GetRenderState(state, &value);
  return value;
}

// Alpha blending on, everything else that would disturb a flat drawing off.
void FlatDrawingStates() {
  // Nothing is saved here: the states stay as set after the call, both at stage 15 and at the end
  // of Render.
  SetState(D3DRS_ALPHATESTENABLE, FALSE);
  SetState(D3DRS_ALPHABLENDENABLE, TRUE);
  SetState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  SetState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  SetState(D3DRS_FOGENABLE, FALSE);
  SetState(D3DRS_LIGHTING, FALSE);
  SetState(D3DRS_SPECULARENABLE, FALSE);
  SetState(D3DRS_ZENABLE, FALSE);
  SetState(D3DRS_ZWRITEENABLE, FALSE);
}

void DrawAllObjects(const int pass) {
  for (const std::shared_ptr<CObject>& object : FieldObjectList()) object->Draw(pass, 1);
}

void ClearEffectViewFlags() {
  core::effect_table_state_t& table = core::effect_table_state();
  if (table.view_changed[0]) {
    table.view_changed[0] = 0;
    table.view_changed[1] = 0;
  }
}

}  // namespace

double& FieldOverlayClock() {
  // One clock for all field objects, returned by reference so that CaptureOverlay can advance it.
  static double clock = 0.0;
  return clock;
}

std::u16string MakeFieldSettingsPath(const std::u16string& path) {
  const std::size_t folder_end = path.find_last_of(u"\\/");
  const std::size_t name_start = folder_end == std::u16string::npos ? 0 : folder_end + 1;
  const std::size_t dot = path.find_last_of(u'.');
  // A dot before the name belongs to a folder and is no extension: "maps/town.x" gives
  // "maps/town_env.txt", and "maps.v2/town" gives "maps.v2/town_env.txt".
  const std::size_t stem_end = dot != std::u16string::npos && dot >= name_start ? dot : path.size();
  return path.substr(0, stem_end) + u"_env.txt";
}

bool LoadFieldSettings(const char16_t* path) {
  SFieldSetting& settings = CurrentFieldSetting();
  // Starts from defaults so that nothing of the previous field's settings carries over into this
  // load.
  settings = SFieldSetting();
  std::u16string settings_path = MakeFieldSettingsPath(path ? path : u"");
  if (PathIsRelativeW(settings_path.c_str())) {
    const char16_t* const resolved = CreateFileName(ResourceFileNames, kMapMeshFileKind, settings_path.c_str());
    // Assigning a null pointer to the string would be undefined, so a failed lookup becomes an
    // empty path.
    settings_path = resolved ? resolved : u"";
  }
  if (settings.Load(settings_path.c_str())) return true;
  // Drops whatever the failed load left in the record, so the caller gets plain defaults along
  // with false.
  settings = SFieldSetting();
  return false;
}

CFieldObj::CFieldObj() : CObject("dunsoke::CFieldObj") { desc.Init(FOBJ_KIND_FIELD); }

CFieldObj::~CFieldObj() {
  CFieldObj::Release();
  // The hook would call this object after its end.
  const FieldSharedState& state = FieldState();
  // Removed only when it is this object's own, so a hook that another field object has installed
  // since stays in place.
  if (state.render_hook == &RenderHook && state.render_user == this) SetFieldRenderHook(nullptr, nullptr);
}

void CFieldObj::Release() {
  maps_.clear();
  overlay_.reset();
}

std::shared_ptr<CFieldMap> CFieldObj::LoadMap(const char16_t* path, const bool with_extension,
                                              const D3DXMATRIX* placement) {
  auto* const map = new CFieldMap();
  // Set around this load alone: it is back at 1 before either return, so it does not reach later
  // loads.
  SetTextureSizeDivisor(FieldSizeDivisor());
  const char16_t* const resolved =
      path && PathIsRelativeW(path) ? CreateFileName(ResourceFileNames, kMapMeshFileKind, path) : path;
  const std::u16string full = resolved ? resolved : u"";
  std::unique_ptr<CXFileExtend> extension = with_extension ? load_material_extension(full.c_str()) : nullptr;
  CModel* const loaded =
      map->Load(full.c_str(), extension.get(), &CurrentFieldSetting(), placement, false, kMeshOptions);
  // The extension was lent as a raw pointer and ends here, so the map must not keep it.
  extension.reset();
  SetTextureSizeDivisor(1);
  if (!loaded) {
    // No smart pointer holds the map yet, so the failure path has to release it by hand.
    map->Release();
    return {};
  }
  return std::shared_ptr<CFieldMap>(map, smart_ptr::releaser_t{});
}

bool CFieldObj::Load(const char16_t* path) {
  // The old maps and overlay go before the new load is tried, so a failed load leaves the object
  // empty.
  Release();
  std::shared_ptr<CFieldMap> map = LoadMap(path, true, nullptr);
  if (!map) return false;
  // The animation is started only where the object has a controller to play it.
  if (CModel* const model = map->model(); model && model->object() && model->object()->controller)
    model->object()->SetAnimation(0, 0.0);
  maps_.push_back(std::move(map));
  return true;
}

// Adds to the maps already there, without a material extension and without starting an animation.
// The caller shares ownership with maps_.
std::shared_ptr<CFieldMap> CFieldObj::AddMap(const char16_t* path, const D3DXMATRIX* placement) {
  std::shared_ptr<CFieldMap> map = LoadMap(path, false, placement);
  if (map) maps_.push_back(map);
  return map;
}

void CFieldObj::Update(const double dt) {
  if (!(flags & FOBJ_UPDATE) || maps_.empty()) return;
  const double step = GetSpeed() * dt;
  RunTrack(step);
  // Read after RunTrack, so that a value the track sets in this frame reaches the shake without a
  // frame's delay.
  CurrentFieldSetting().shake = run_time_value;
  // Advances every live model flagged CMODEL_ANIMATE, not just those of this object's maps; with a
  // null map the first live one is passed to the hooks.
  UpdateAllModels(nullptr, step);
  core::update_effect_view();
  core::apply_effect_lights();
  core::update_all_effects(step);
  ClearEffectViewFlags();
  if (overlay_alpha > 0.0f) CaptureOverlay(step);
}

void CFieldObj::CaptureOverlay(const double step) {
  IDirect3DDevice9Ex* const device = Device();
  D3DApplication* const app = GetD3DApplication();
  if (!device || !app) return;
  // The first call just creates the texture and returns; copying starts with a later one. The size
  // is that of the back buffer at creation and stays until Release.
  if (!overlay_) {
    D3DTexture* texture = nullptr;
    const D3DPRESENT_PARAMETERS& p = app->present_parameters;
    if (FAILED(D3D_CreateTexture(&texture, p.BackBufferWidth, p.BackBufferHeight, D3DUSAGE_RENDERTARGET,
                                 p.BackBufferFormat, D3DPOOL_DEFAULT)) ||
        !texture)
      return;
    overlay_ = std::shared_ptr<D3DTexture>(texture, [](D3DTexture* t) { t->Release(); });
    return;
  }
  double& clock = FieldOverlayClock();
  const double ticks_before = std::floor(clock / kOverlayTick);
  clock += step;
  // Captures when the clock enters a new 1/60 second tick. From 0.030 (tick 1), a step of 0.002
  // ends at 1.92 ticks and copies nothing, while a step of 0.005 ends at 2.1 and copies once.
  if (std::floor(clock / kOverlayTick) == ticks_before) return;
  IDirect3DTexture9* const plain = overlay_->Plain();
  IDirect3DSurface9* back_buffer = nullptr;
  IDirect3DSurface9* surface = nullptr;
  if (plain && SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer)) &&
      SUCCEEDED(plain->GetSurfaceLevel(0, &surface)) &&
      SUCCEEDED(device->StretchRect(back_buffer, nullptr, surface, nullptr, D3DTEXF_LINEAR)))
    render_options |= FIELD_OVERLAY_PENDING;
  // Both getters add a reference, and the chain above may stop halfway, so each surface is
  // released if it was obtained.
  if (surface) surface->Release();
  if (back_buffer) back_buffer->Release();
}

// A false answer would make OnRenderStage skip the stage's drawing; here every stage is accepted.
bool CFieldObj::AcceptRenderStage(std::int32_t, std::uint32_t, CFieldMap*) { return true; }

void CFieldObj::Render(const RECT* viewport, D3DTexture* target) {
  IDirect3DDevice9Ex* const device = Device();
  D3DApplication* const app = GetD3DApplication();
  if (!(flags & FOBJ_DRAW) || maps_.empty() || !device || !app) return;
  SetTextureFilters(Settings().TextureFilterMin, Settings().TextureFilterMag, 1);
  const RECT area = viewport ? *viewport
                             : RECT{0, 0, static_cast<LONG>(app->present_parameters.BackBufferWidth),
                                    static_cast<LONG>(app->present_parameters.BackBufferHeight)};
  // Right and bottom are exclusive edges: an area of (100, 50, 740, 530) gives a port of 640 by
  // 480.
  const D3DVIEWPORT9 port{static_cast<DWORD>(area.left), static_cast<DWORD>(area.top),
                          static_cast<DWORD>(area.right - area.left), static_cast<DWORD>(area.bottom - area.top), 0.0f,
                          1.0f};
  D3D_SetViewport(&port);
  SFieldSetting& settings = CurrentFieldSetting();
  // Each skip bit leaves its part of the device state as it was before the call, for a caller that
  // has set it up itself.
  if (!(render_options & FIELD_SKIP_VIEW)) ApplyFieldCamera(settings);
  if (!(render_options & FIELD_SKIP_PERSPECTIVE)) {
    // Written back into the shared settings, replacing any loaded aspect; 640 by 480 gives 1.333.
    // The area needs a height above 0.
    settings.perspective.aspect = static_cast<float>(port.Width) / static_cast<float>(port.Height);
    D3D_SetPerspective(settings.perspective.fov, settings.perspective.aspect, settings.perspective.near_plane,
                       settings.perspective.far_plane);
  }
  if (!(render_options & FIELD_SKIP_LIGHTS)) ApplyFieldLights(settings);
  if (!(render_options & FIELD_SKIP_AMBIENT)) ApplyFieldAmbient(settings);
  if (!(render_options & FIELD_SKIP_SPECULAR)) SetState(D3DRS_SPECULARENABLE, settings.specular ? TRUE : FALSE);
  if (!(render_options & FIELD_SKIP_FOG)) ApplyFieldFog(settings);
  UpdateDerivedCamera();
  UpdateAllSprites(0.0);
  // Without rectangles Clear fills the current viewport, so just the offset area turns black.
  if (area.left != 0 || area.top != 0) device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  core::update_effect_view();
  core::apply_effect_lights();
  // Installed at each render because another field object may have put its own hook there since.
  SetFieldRenderHook(&RenderHook, this);
  RenderField(target, &settings, &area, nullptr);
  ClearEffectViewFlags();
  FlatDrawingStates();
  // Set again in case RenderField left another viewport on the device.
  D3D_SetViewport(&port);
  DrawOverlay();
}

void CFieldObj::DrawOverlay() {
  if (!overlay_ || !(overlay_alpha > 0.0f) || !(render_options & FIELD_OVERLAY_PENDING)) return;
  const float w = static_cast<float>(overlay_->image_width ? overlay_->image_width : overlay_->surface_width);
  const float h = static_cast<float>(overlay_->image_height ? overlay_->image_height : overlay_->surface_height);
  // Zooms about the overlay centre, which stays in place: with w = 1000, a zoom of 1.2 and a
  // centre of 0.5, z is 0.2 and the drawing runs from -100 to 1100. A centre of 0 would keep the
  // left edge fixed.
  const float z = overlay_zoom - 1.0f;
  const D3DFloatRect destination{-(w * z * overlay_centre_x), -(h * z * overlay_centre_y),
                                 w + (1.0f - overlay_centre_x) * w * z, h + (1.0f - overlay_centre_y) * h * z};
  const D3DFloatRect source{0.0f, 0.0f, w, h};
  // An alpha of 0.5 becomes 127 and the colour 0x7FFFFFFF. The shift leaves the low 24 bits zero,
  // so the addition cannot carry into the alpha.
  const D3DCOLOR color = (static_cast<D3DCOLOR>(static_cast<std::int32_t>(overlay_alpha * 255.0f)) << 24) + 0xFFFFFFu;
  D3D_SetTexture(overlay_.get(), &destination, &source, color, 0.0f);
  // Each capture is drawn once; another drawing needs a new one.
  render_options &= ~FIELD_OVERLAY_PENDING;
}

bool CFieldObj::OnRenderStage(const std::int32_t stage, const std::uint32_t pass_flags, CFieldMap* map) {
  IDirect3DDevice9Ex* const device = Device();
  D3DApplication* const app = GetD3DApplication();
  // Shadow passes leave before the world transform is touched, so there is nothing to put back.
  if ((pass_flags & kShadowPasses) || !device || !app) return true;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  device->SetTransform(D3DTS_WORLD, &identity);
  if (AcceptRenderStage(stage, pass_flags, map)) {
    switch (stage) {
      case 8:
        core::draw_effect_layer(1);
        break;
      case 9: {
        const DWORD z_enable = GetState(D3DRS_ZENABLE), z_write = GetState(D3DRS_ZWRITEENABLE);
        const DWORD alpha_test = GetState(D3DRS_ALPHATESTENABLE), alpha_func = GetState(D3DRS_ALPHAFUNC);
        const DWORD alpha_ref = GetState(D3DRS_ALPHAREF), fog = GetState(D3DRS_FOGENABLE);
        // Fog stays off for both object passes and for effect layers 0 and 2, and comes back at
        // the end of the stage.
        SetState(D3DRS_FOGENABLE, FALSE);
        SetState(D3DRS_ZENABLE, TRUE);
        SetState(D3DRS_ZWRITEENABLE, TRUE);
        SetState(D3DRS_ALPHATESTENABLE, FALSE);
        core::draw_effect_layer(0);
        SetState(D3DRS_ALPHATESTENABLE, TRUE);
        SetState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        // With GREATEREQUAL, a pixel of alpha 96 passes and one of 95 is dropped before it can
        // write depth, so faint edges do not hide what is drawn behind them later.
        SetState(D3DRS_ALPHAREF, 96);
        DrawAllObjects(0);
        SetState(D3DRS_ALPHAFUNC, D3DCMP_LESS);
        SetState(D3DRS_ZENABLE, z_enable);
        SetState(D3DRS_ZWRITEENABLE, z_write);
        SetState(D3DRS_ALPHATESTENABLE, alpha_test);
        SetState(D3DRS_ALPHAREF, alpha_ref);
        DrawAllObjects(1);
        core::draw_effect_layer(2);
        SetState(D3DRS_FOGENABLE, fog);
        (void)alpha_func;  // the alpha function stays LESS
        break;
      }
      case 12:
        core::draw_effect_layer(4);
        break;
      case 13:
        DrawAllObjects(2);
        core::draw_effect_layer(5);
        break;
      case 14:
        // Not DrawAllObjects, because each object's shadow has to follow its own drawing directly.
        for (const std::shared_ptr<CObject>& object : FieldObjectList()) {
          object->Draw(3, 1);
          object->DrawShadow();
        }
        core::draw_effect_layer(6);
        break;
      case 15:
        FlatDrawingStates();
        core::draw_effect_layer(8);
        break;
      default:
        break;
    }
  }
  // Outside the test, since the identity was set before the stage was accepted or refused.
  device->SetTransform(D3DTS_WORLD, &app->world);
  return true;
}

}  // namespace tovrane::dunsoke
