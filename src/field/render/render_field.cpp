// The field renderer's frame: preparation, clear and background, the scene draw of the main
// pass, and the device's states put back.
#include "field/render/render_field.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/dialogs/shell_predicates.h"
#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/texture.h"
#include "field/draw/device_states.h"
#include "field/draw/pass_flags.h"
#include "field/draw/scene_draw.h"
#include "field/geometry/picking_bounds.h"
#include "field/map/field_map.h"
#include "field/map/field_state.h"
#include "field/render/glare.h"
#include "field/render/pass_targets.h"
#include "field/render/shader_preparation.h"
#include "field/render/water_passes.h"
#include "fieldbase/field_setting.h"
#include "fieldbase/size_divisor.h"
#include "tlib/files/file_names.h"

namespace tovrane {
namespace {

using namespace field_states;

constexpr int FieldMapFileKind = 21;  // "mesh\map\%s"
// Feature bits the device loses without pixel shaders 2.0, or without vertex shaders 2.0.
constexpr std::uint32_t RenderWithoutPixelShader = 0xCBFFF6DF;
// Applied with &=, so it can only take bits away; it keeps the bits 0x30000000, which the pixel
// shader mask clears as well.
constexpr std::uint32_t RenderWithoutVertexShader = 0xFBFFF6DF;
// The horizon's distance without fog: far enough to be the vanishing line, near enough that
// the projection stays finite.
constexpr float HorizonWithoutFog = 1e30f;
// The reflection and under-water targets grow by a power of two per level.
constexpr int MostReflectionLevel = 4;

// The values bg_form is compared with; an image with any other form is not drawn.
enum BackgroundForm { Flat = 0, Pipe = 1, Sphere = 2, Landscape = 3 };

// The render, sampler and stage states the frame may change, read at its start and put back.
class SavedDeviceStates {
 public:
  // The values are stored without their state, by position alone, so these loops and those of the
  // destructor must walk the tables in the same order.
  SavedDeviceStates() {
    for (const D3DRENDERSTATETYPE state : kRender) render_.push_back(Get(state));
    for (DWORD s = 0; s < 2; ++s) {
      for (const D3DSAMPLERSTATETYPE type : kSampler) sampler_.push_back(GetSampler(s, type));
      for (const D3DTEXTURESTAGESTATETYPE type : kStage) stage_.push_back(GetStageState(s, type));
    }
  }
  // For the object in RenderField this runs at the return, after the saved render target has been
  // put back.
  ~SavedDeviceStates() {
    std::size_t i = 0;
    for (const D3DRENDERSTATETYPE state : kRender) Set(state, render_[i++]);
    std::size_t j = 0, k = 0;
    for (DWORD s = 0; s < 2; ++s) {
      for (const D3DSAMPLERSTATETYPE type : kSampler) SetSampler(s, type, sampler_[j++]);
      for (const D3DTEXTURESTAGESTATETYPE type : kStage) SetStage(s, type, stage_[k++]);
    }
  }
  SavedDeviceStates(const SavedDeviceStates&) = delete;
  SavedDeviceStates& operator=(const SavedDeviceStates&) = delete;

 private:
  static DWORD GetStageState(const DWORD stage, const D3DTEXTURESTAGESTATETYPE type) {
    DWORD value = 0;
    if (IDirect3DDevice9* const device = GetD3DDevice()) device->GetTextureStageState(stage, type, &value);
    return value;
  }
  // A state that a pass changes but these tables lack would stay changed after the frame; the
  // sampler and stage tables cover stages 0 and 1 only.
  static constexpr D3DRENDERSTATETYPE kRender[] = {
      D3DRS_ZENABLE,       D3DRS_ZWRITEENABLE,    D3DRS_ZFUNC,          D3DRS_ALPHABLENDENABLE, D3DRS_ALPHATESTENABLE,
      D3DRS_ALPHAFUNC,     D3DRS_ALPHAREF,        D3DRS_SRCBLEND,       D3DRS_DESTBLEND,        D3DRS_CULLMODE,
      D3DRS_SHADEMODE,     D3DRS_STENCILENABLE,   D3DRS_STENCILREF,     D3DRS_STENCILMASK,      D3DRS_STENCILWRITEMASK,
      D3DRS_STENCILFUNC,   D3DRS_STENCILPASS,     D3DRS_STENCILZFAIL,   D3DRS_STENCILFAIL,      D3DRS_FOGENABLE,
      D3DRS_FOGCOLOR,      D3DRS_LIGHTING,        D3DRS_SPECULARENABLE, D3DRS_AMBIENT,          D3DRS_DEPTHBIAS};
  static constexpr D3DSAMPLERSTATETYPE kSampler[] = {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MAXANISOTROPY,
                                                     D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV};
  static constexpr D3DTEXTURESTAGESTATETYPE kStage[] = {D3DTSS_COLOROP,   D3DTSS_COLORARG1, D3DTSS_COLORARG2,
                                                        D3DTSS_ALPHAOP,   D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2,
                                                        D3DTSS_TEXCOORDINDEX};
  std::vector<DWORD> render_, sampler_, stage_;
};

D3DCOLOR ScaleColor(const D3DCOLOR color, const float factor) {
  D3DCOLOR out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // Alpha is scaled like the colours. A factor of 0.5 turns 0xFF into 0x80, and a factor of 2
    // stops at 0xFF.
    const float channel = static_cast<float>((color >> shift) & 0xFF) / 255.0f * factor;
    const auto byte = static_cast<D3DCOLOR>(std::clamp(channel, 0.0f, 1.0f) * 255.0f + 0.5f);
    out |= byte << shift;
  }
  return out;
}

// A screen quad over the rectangle with texture coordinates u0..u1 and v0..v1.
void DrawScreenQuad(D3DTexture* image, const RECT& v, const D3DCOLOR color, const float u0, const float u1,
                    const float v0, const float v1) {
  // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lines texels up
  // with pixels.
  const float left = static_cast<float>(v.left) - 0.5f, right = static_cast<float>(v.right) - 0.5f;
  const float top = static_cast<float>(v.top) - 0.5f, bottom = static_cast<float>(v.bottom) - 0.5f;
  const ScreenVertex quad[4] = {{left, top, 0.0f, 1.0f, color, u0, v0},
                                {right, top, 0.0f, 1.0f, color, u1, v0},
                                {left, bottom, 0.0f, 1.0f, color, u0, v1},
                                {right, bottom, 0.0f, 1.0f, color, u1, v1}};
  D3D_DrawTexturedQuad(image, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, quad, sizeof(ScreenVertex));
}

// The turn of the camera about the vertical axis, and the view direction.
float CameraYaw(D3DXVECTOR3* direction) {
  const D3DApplication* const app = GetD3DApplication();
  *direction = app->look_at - app->eye;
  // The angle is 0 looking along +z and a quarter turn looking along +x, in the range -pi to pi.
  return std::atan2(direction->x, direction->z);
}

void DrawBackgroundImage(const SFieldSetting& settings, D3DTexture* image, const RECT& v, const D3DCOLOR color,
                         const DWORD saved_fog) {
  const D3DApplication* const app = GetD3DApplication();
  const float fov = app->perspective[0], aspect = app->perspective[1];
  const float two_pi = 2.0f * D3DX_PI;
  switch (settings.bg_form) {
    case Flat: {
      SetSampler(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
      SetSampler(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
      const D3DFloatRect destination{static_cast<float>(v.left), static_cast<float>(v.top),
                                     static_cast<float>(v.right), static_cast<float>(v.bottom)};
      // The source is given in image pixels: a 512 wide image with a first value of 0.5 shows its
      // left 256 pixels.
      const D3DFloatRect source{0.0f, 0.0f, static_cast<float>(image->image_width) * settings.bg_image_values[0],
                                static_cast<float>(image->image_height) * settings.bg_image_values[1]};
      D3D_SetTexture(image, &destination, &source, color, 0.0f);
      break;
    }
    case Pipe: {
      if (image->surface_width == 0) break;
      // The yaw can be negative and so can u; mirroring reflects the texture there instead of
      // jumping to its opposite edge.
      SetSampler(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
      // The share of u that one full turn covers. The image may fill only part of its surface: 600
      // pixels in a 1024 surface give 0.586 times the setting's value.
      const float w = static_cast<float>(image->image_width) / static_cast<float>(image->surface_width) *
                      settings.bg_image_values[0];
      D3DXVECTOR3 d;
      const float u0 = CameraYaw(&d) / two_pi * w;
      // The left edge sits at the camera's yaw, and a field of view of pi/2 spans a quarter of w.
      DrawScreenQuad(image, v, color, u0, u0 + fov / two_pi * w, 0.0f, 1.0f);
      break;
    }
    case Sphere: {
      if (image->surface_width == 0 || image->surface_height == 0) break;
      SetSampler(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
      SetSampler(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
      const float w = static_cast<float>(image->image_width) / static_cast<float>(image->surface_width) *
                      settings.bg_image_values[0];
      const float h = static_cast<float>(image->image_height) / static_cast<float>(image->surface_height) *
                      settings.bg_image_values[1];
      const float t = fov / two_pi;
      D3DXVECTOR3 d;
      const float u = CameraYaw(&d) / two_pi * w;
      const float length = D3DXVec3Length(&d);
      // Looking up gives a negative pitch. The clamp keeps rounding from pushing the ratio outside
      // asin's domain, and a zero view direction counts as level.
      const float pitch = length > 0.0f ? std::asin(std::clamp(-d.y / length, -1.0f, 1.0f)) : 0.0f;
      // Maps the pitch onto the image height: straight up gives 0, level gives h / 2 and straight
      // down gives h.
      const float centre = (pitch / (D3DX_PI / 2) + 1.0f) / 2.0f * h;
      DrawScreenQuad(image, v, color, u - w * t, u + w * t, centre - t * aspect * h, centre + t * aspect * h);
      break;
    }
    case Landscape:
      // DrawBackground turned fog off; this form needs it back because DrawLandscape writes a fog
      // factor into its vertices.
      Set(D3DRS_FOGENABLE, saved_fog);
      DrawLandscape(v, image, color, settings);
      break;
    default: return;  // nothing is drawn, and the sampler is left as it is
  }
  SetSampler(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  SetSampler(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
}

// The clear and the background of the main pass.
void DrawBackground(const SFieldSetting& settings, const RECT& v, const DWORD saved_fog, const D3DCOLOR fog_color,
                    const DWORD saved_lighting) {
  D3DTexture* const image = FieldState().bg_image;
  const bool landscape = settings.bg_form == Landscape;
  if (!image) {
    // Passing true for the landscape gives an unset colour of 0 the fog colour, or black without
    // fog, whatever the form is.
    ClearFieldTarget(true, BackgroundColor(settings, true, saved_fog != 0, fog_color));
    return;
  }
  const D3DCOLOR color = BackgroundColor(settings, landscape, saved_fog != 0, fog_color);
  // The landscape strip covers only the part below the horizon, so the colour is cleared too; the
  // quads of the other forms span the viewport and need only depth and stencil cleared.
  ClearFieldTarget(landscape, color);
  Set(D3DRS_ALPHABLENDENABLE, FALSE);
  Set(D3DRS_ALPHATESTENABLE, FALSE);
  Blend(D3DBLEND_ONE, D3DBLEND_ZERO);
  Set(D3DRS_LIGHTING, FALSE);
  Set(D3DRS_FOGENABLE, FALSE);
  // Without depth test and writes the background leaves the cleared depth alone, so the scene
  // always draws over it.
  Set(D3DRS_ZENABLE, FALSE);
  Set(D3DRS_ZWRITEENABLE, FALSE);
  DrawBackgroundImage(settings, image, v, color, saved_fog);
  Set(D3DRS_LIGHTING, saved_lighting);
  Set(D3DRS_FOGENABLE, saved_fog);
  Set(D3DRS_ZENABLE, TRUE);
  Set(D3DRS_ZWRITEENABLE, TRUE);
}

// The fog factor of a point at view depth z by the device's fog mode (vertex, else table), or
// -1 for a mode without one.
float FogFactor(const float z) {
  DWORD mode = Get(D3DRS_FOGVERTEXMODE);
  if (mode == D3DFOG_NONE) mode = Get(D3DRS_FOGTABLEMODE);
  // Direct3D hands float render states over as the raw bits of a DWORD, so they are copied rather
  // than converted.
  const auto as_float = [](DWORD bits) {
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  };
  const float density = as_float(Get(D3DRS_FOGDENSITY));
  const float start = as_float(Get(D3DRS_FOGSTART)), end = as_float(Get(D3DRS_FOGEND));
  switch (mode) {
    case D3DFOG_EXP: return 1.0f / std::exp(density * z);
    case D3DFOG_EXP2: return 1.0f / std::exp((density * z) * (density * z));
    // 1 means no fog and 0 full fog: start 100, end 500 and depth 300 give 0.5. Equal ends would
    // divide by zero and count as no fog.
    case D3DFOG_LINEAR: return end != start ? (end - z) / (end - start) : 1.0f;
    default: return -1.0f;
  }
}

// Loads an image of the field-map folder into the slot; false when it cannot be read.
bool LoadFieldImage(const std::u16string& name, D3DTexture** slot) {
  const WCHAR* const path = CreateFileName(ResourceFileNames, FieldMapFileKind, name.c_str());
  D3DTexture* image = nullptr;
  if (!path || !path[0] || FAILED(D3D_LoadTexture(path, &image, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT)) || !image)
    return false;
  *slot = image;
  return true;
}

// The settings' reflection level, 0 (no reflection or under-water image) to the largest.
int ReflectionLevel() { return std::clamp(Settings().ReflectLevel, 0, MostReflectionLevel); }

// The member order is the one Direct3D fixes for XYZRHW, DIFFUSE, SPECULAR and TEX1; reordering
// the fields would make the device misread the strip.
struct LandscapeVertex {
  float x, y, z, rhw;
  D3DCOLOR diffuse, specular;
  float u, v;
};

}  // namespace

UINT RenderTargetBaseSize(const UINT width, const UINT height) {
  const UINT smaller = std::min(width, height);
  // Doubles up to the first power of two not below the smaller side: 800 x 600 gives 1024 and 1920
  // x 1080 gives 2048. The bound in the loop stops before the shift would overflow to 0.
  UINT size = 256;
  while (size < smaller && size < 0x80000000u) size <<= 1;
  return size;
}

D3DCOLOR BackgroundColor(const SFieldSetting& settings, const bool landscape, const bool fog_on,
                         const D3DCOLOR fog_color) {
  D3DCOLOR color = settings.bg_color;
  // A colour of 0 means "not set" only for a landscape; otherwise it is used as it is.
  if (landscape && color == 0) color = fog_on ? fog_color : 0xFF000000;
  return settings.light_factor != 1.0f ? ScaleColor(color, settings.light_factor) : color;
}

void PrepareRenderTargets(const SFieldSetting& settings, CFieldMap* map) {
  const UINT divisor = FieldSizeDivisor();
  // The divisor applies to the images loaded and targets made until it is put back to 1 at the
  // end, so an early return in between would leave it set.
  SetTextureSizeDivisor(divisor);
  FieldSharedState& state = FieldState();
  // A reference to the shared flags, so a bit cleared here is seen by the tests below and by the
  // passes drawn later.
  std::uint32_t& features = state.feature_flags;
  if (!shell::PixelShader2Available()) features &= RenderWithoutPixelShader;
  if (!shell::VertexShader2Available()) features &= RenderWithoutVertexShader;
  if (!DepthFormatHasStencil()) features &= ~(MATEXT_POKET | MATEXT_CLIP);
  const D3DApplication* const app = GetD3DApplication();
  const UINT base = app ? RenderTargetBaseSize(app->present_parameters.BackBufferWidth,
                                               app->present_parameters.BackBufferHeight)
                        : 256;
  const int level = ReflectionLevel();
  const bool passes = Settings().BumpEnable != 0 && level != 0;
  // Each level doubles the side. With a base of 1024, level 3 and divisor 1 the scale is 4, giving
  // 1024 for the reflection and 2048 for the under-water image.
  const UINT scale = level > 0 ? 1u << (level - 1) : 0u;

  if (passes && (features & MATEXT_REFLECT)) {
    // The image is loaded only while its slot is empty. A failure clears the bit, which also keeps
    // the load from being tried again every frame.
    if ((features & FIELD_FEATURE_SKY_IMAGE) && !settings.sky_name.empty() && !state.sky_image &&
        !LoadFieldImage(settings.sky_name, &state.sky_image))
      features &= ~FIELD_FEATURE_SKY_IMAGE;
    const UINT side = scale * (base / 4) / divisor;
    if (!KeepOrMakeTarget(state.reflect_target, side, side, u"REFLECT")) features &= ~MATEXT_REFLECT;
  }
  // Tested anew rather than as an else, because a target that could not be made has just cleared
  // the bit, and the sky image must then go too.
  if (!passes || !(features & MATEXT_REFLECT)) {
    ReleaseTarget(state.sky_image);
    ReleaseTarget(state.reflect_target);
  }
  if (passes && (features & FIELD_FEATURE_UNDER)) {
    const UINT side = scale * (base / 2) / divisor;
    if (!KeepOrMakeTarget(state.under_target, side, side, u"UNDER")) features &= ~FIELD_FEATURE_UNDER;
  } else {
    ReleaseTarget(state.under_target);
  }
  PrepareGlareTargets(settings, base, divisor);

  if ((features & FIELD_FEATURE_BG_IMAGE) && !settings.bg_image_name.empty() && !state.bg_image &&
      !LoadFieldImage(settings.bg_image_name, &state.bg_image))
    features &= ~FIELD_FEATURE_BG_IMAGE;
  // Compared before the new size is stored, so that PrepareShaders learns of the change.
  const bool base_changed = base != state.target_base_size;
  state.target_base_size = base;
  PrepareShaders(settings, map, base, divisor, base_changed);
  SetTextureSizeDivisor(1);
}

void DrawLandscape(const RECT& v, D3DTexture* image, const D3DCOLOR color, const SFieldSetting& settings) {
  D3DApplication* const app = GetD3DApplication();
  if (!app) return;
  D3DXVECTOR3 d = app->look_at - app->eye;
  // Only the heading matters for the horizon; a camera looking straight up or down has none, and
  // nothing is drawn.
  d.y = 0.0f;
  if (D3DXVec3LengthSq(&d) == 0.0f) return;
  D3DXVec3Normalize(&d, &d);
  const float distance = settings.fog != 0 ? settings.fog_end : HorizonWithoutFog;
  D3DXVECTOR3 horizon = app->look_at + d * distance;
  horizon.y = settings.landscape;
  D3DXMATRIX view_projection;
  D3DXMatrixMultiply(&view_projection, &app->view, &app->projection);
  D3DXVECTOR4 clip;
  D3DXVec3Transform(&clip, &horizon, &view_projection);
  if (!(clip.w > 0.0f)) return;  // behind the camera: no horizon on the screen
  const float top = static_cast<float>(v.top), bottom = static_cast<float>(v.bottom);
  // Clip y runs from 1 at the top to -1 at the bottom: a ratio of 0.2 in a viewport from 0 to 600
  // gives 240.
  const float horizon_y = top + (1.0f - clip.y / clip.w) * (bottom - top) / 2.0f;
  // A horizon at or below the bottom edge leaves no ground in view; one above the top is cut to
  // the top, so the strip fills the viewport.
  if (!(horizon_y < bottom)) return;
  const float upper = std::max(top, horizon_y);
  const float width = static_cast<float>(v.right - v.left);
  const D3DXPLANE ground(0.0f, 1.0f, 0.0f, -settings.landscape);
  // The pick rays are measured in world space.
  const D3DXMATRIX saved_world = app->world;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  D3D_SetTransform(D3DTS_WORLD, &identity);
  const float corners[4][2] = {{0.0f, upper - top}, {width, upper - top}, {0.0f, bottom - top}, {width, bottom - top}};
  LandscapeVertex strip[4];
  bool complete = true;
  for (int i = 0; i < 4 && complete; ++i) {
    D3DXVECTOR3 origin, direction, end, point;
    ScreenToRay(&origin, &direction, corners[i][0], corners[i][1], &v);
    end = origin + direction;
    // A ray parallel to the ground has no intersection, and one missing corner drops the whole
    // strip.
    if (!D3DXPlaneIntersectLine(&point, &ground, &origin, &end)) {
      complete = false;
      break;
    }
    D3DXVECTOR4 p;
    D3DXVec3Transform(&p, &point, &view_projection);
    D3DXVECTOR3 in_view;
    D3DXVec3TransformCoord(&in_view, &point, &app->view);
    // The intersection is taken along the whole line, so it can lie behind the camera, where the
    // divisions below would give a wrong place.
    if (!(p.w > 0.0f) || !(in_view.z > 0.0f)) {
      complete = false;
      break;
    }
    LandscapeVertex& out = strip[i];
    out.x = static_cast<float>(v.left) + corners[i][0] - 0.5f;
    out.y = top + corners[i][1] - 0.5f;
    out.z = p.z / p.w;
    // The reciprocal view depth makes the device interpolate the texture in perspective across the
    // flat quad.
    out.rhw = 1.0f / in_view.z;
    out.diffuse = color;
    const float fog = FogFactor(in_view.z);
    // Vertices that are already transformed get their fog from the specular alpha: a factor of 0.5
    // is stored as 127, and a mode without a factor stores 0.
    out.specular = fog < 0.0f ? 0 : static_cast<D3DCOLOR>(std::clamp(fog, 0.0f, 1.0f) * 255.0f) << 24;
    // The two values are the world lengths one image repeat covers: with 50, u grows by 1 every 50
    // units. The minus sign points the image's top towards +z.
    out.u = point.x / settings.bg_image_values[0];
    out.v = -point.z / settings.bg_image_values[1];
  }
  // Restored before the test for completeness, so that a dropped strip does not leave the identity
  // matrix behind.
  D3D_SetTransform(D3DTS_WORLD, &saved_world);
  if (!complete) return;
  D3D_DrawTexturedQuad(image, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1, strip,
                       sizeof(LandscapeVertex));
}

int RenderField(D3DTexture* target, const SFieldSetting* settings, const RECT* rectangle, CFieldMap* map) {
  D3DApplication* const app = GetD3DApplication();
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!app || !device) return 0;
  if (!map && !LiveFieldMaps().empty()) map = LiveFieldMaps().front();
  if (settings) PrepareRenderTargets(*settings, map);
  // Saved before the first state below is set; from here on each way out of the function puts the
  // states back.
  const SavedDeviceStates saved_states;
  IDirect3DSurface9* saved_target = nullptr;
  // GetRenderTarget adds a reference, which the end of the function releases after putting the
  // target back.
  device->GetRenderTarget(0, &saved_target);

  SetSampler(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  SetSampler(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  Set(D3DRS_ALPHABLENDENABLE, FALSE);
  Set(D3DRS_ALPHATESTENABLE, FALSE);
  Set(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  Set(D3DRS_ALPHAREF, 96);
  Set(D3DRS_ZENABLE, TRUE);
  SetStage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  SetStage(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  SetStage(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  SetStage(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  for (DWORD stage = 0; stage < 2; ++stage) {
    SetStage(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStage(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
    SetStage(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    SetStage(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  }
  // Read once before any pass draws, so the background gets the caller's lighting and fog whatever
  // the passes set.
  const FrameLighting frame = ReadFrameLighting();
  const DWORD lighting = frame.lighting, fog = frame.fog, fog_color = frame.fog_color;
  // Both passes come before the main target and viewport are set, so nothing has to be put back
  // between them.
  DrawReflectionPass(map, settings, frame);
  DrawUnderWaterPass(map);

  FieldSharedState& state = FieldState();
  // With a scene target the frame goes there first, and DrawGlare brings it to the caller's
  // target; without one it is drawn there directly.
  D3D_SetRenderTarget(state.scene_target ? state.scene_target : target);
  RECT v{0, 0, 0, 0};
  if (rectangle) {
    v = *rectangle;
  } else if (target) {
    v.right = static_cast<LONG>(target->surface_width);
    v.bottom = static_cast<LONG>(target->surface_height);
  } else {
    v.right = static_cast<LONG>(app->present_parameters.BackBufferWidth);
    v.bottom = static_cast<LONG>(app->present_parameters.BackBufferHeight);
  }
  const D3DVIEWPORT9 viewport{static_cast<DWORD>(v.left), static_cast<DWORD>(v.top),
                              static_cast<DWORD>(std::max<LONG>(0, v.right - v.left)),
                              static_cast<DWORD>(std::max<LONG>(0, v.bottom - v.top)), 0.0f, 1.0f};
  D3D_SetViewport(&viewport);

  // Without settings nothing is cleared, and the scene draws over what the target holds.
  if (settings) DrawBackground(*settings, v, fog, fog_color, lighting);

  state.pass_flags = 0;
  DrawFieldScene(map);
  DrawGlare(target, v, settings);
  if (state.render_hook)
    state.render_hook(FieldStageFrameEnd, state.pass_flags, map, state.render_user);

  if (saved_target) {
    device->SetRenderTarget(0, saved_target);
    // SetRenderTarget resets the device's viewport to the whole target, so the application's copy
    // is read back to match.
    device->GetViewport(&app->viewport);
    saved_target->Release();
  }
  return 0;
}

}  // namespace tovrane
