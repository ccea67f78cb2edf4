// The subsets' draw and update routines.
#include "field/draw/subset_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/d3d_effect.h"
#include "device/d3d/texture.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "field/draw/device_states.h"
#include "field/draw/pass_flags.h"
#include "field/map/field_map.h"
#include "field/shader/field_shader.h"
#include "field/shader/shadow_map.h"
#include "field/map/field_state.h"
#include "field/model/model.h"
#include "field/model/model_info.h"
#include "fieldbase/size_divisor.h"
#include "platform/d3dx/d3dx9_mesh.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {

using namespace field_states;

// Above the three real D3DCULL values (1 to 3), so one cull field can hold either a device mode or
// one of these two-draw orders.
constexpr std::int32_t CullBothClockwiseFirst = 12;
constexpr std::int32_t CullBothCounterFirst = 13;
// Depth is written while a zero/one blend leaves the colour as it was.
constexpr std::int32_t DepthWriteOnly = 2;
// Direct3D 9 has eight texture transforms, D3DTS_TEXTURE0 to D3DTS_TEXTURE7.
constexpr DWORD MaxScrollStages = 8;

// Folds every success code into 1 and keeps failures as negative values, so callers can test the
// result with a plain "> 0".
int Drawn(const HRESULT hr) { return FAILED(hr) ? static_cast<int>(hr) : 1; }

// The index is a subset number and a texture list may be shorter than that, so a number past its
// end counts as no texture.
D3DTexture* TextureAt(const std::vector<D3DTexture*>& textures, const std::uint32_t index) {
  return index < textures.size() ? textures[index] : nullptr;
}

HRESULT BindTexture(const DWORD stage, D3DTexture* texture) {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!device) return E_FAIL;
  const HRESULT hr = device->SetTexture(stage, texture ? texture->texture : nullptr);
  if (FAILED(hr)) LogPrintfA("%s: %s", "D3D_SetTexture", GetHResultText(hr));
  return hr;
}

// Truncates towards zero, so the sign stays: 1.25 gives 0.25 and -1.25 gives -0.25.
double Frac(const double x) { return x - std::trunc(x); }

// Whether the pass leaves the subset out.
bool LeftOutOfPass(const std::uint32_t flags, const std::uint32_t pass) {
  if ((flags & (MATEXT_WATER_WAVE | MATEXT_REFLECT)) && (pass & (FIELD_PASS_REFLECT | FIELD_PASS_UNDER))) return true;
  if ((pass & FIELD_PASS_REFLECT) && (flags & MATEXT_NO_REFLECTION)) return true;
  // The opposite case of the test above: a subset carrying both flags is left out of every pass.
  return !(pass & FIELD_PASS_REFLECT) && (flags & MATEXT_REFLECTION_ONLY);
}

// The mesh whose vertices the subset's vertex numbers index: the skin's source for a skinned one.
ID3DXMesh* SourceMesh(D3DMesh* container) {
  return container->skinned() && container->bind_pose ? container->bind_pose : container->mesh();
}

// Calls write(vertex bytes) for every vertex of the subset that has the element.
template <class Write>
bool ForSubsetVertices(ID3DXMesh* mesh, const FieldSubset& subset, const BYTE usage, Write&& write) {
  if (!mesh) return false;
  const DWORD offset = GetVertexElementOffset(mesh, usage, 0);
  // The offset is looked up before locking, so a mesh without the element is turned away with its
  // buffer untouched.
  if (offset == 0xFFFFFFFFu) return false;
  void* data = nullptr;
  if (FAILED(mesh->LockVertexBuffer(0, &data))) return false;
  const DWORD stride = mesh->GetNumBytesPerVertex(), count = mesh->GetNumVertices();
  // Numbers beyond the mesh's vertex count are skipped instead of writing past the locked buffer.
  // A subset with no vertices still counts as success.
  for (const std::uint32_t v : subset.vertices)
    if (v < count) write(static_cast<BYTE*>(data) + static_cast<std::size_t>(v) * stride + offset);
  mesh->UnlockVertexBuffer();
  return true;
}

// The camera-facing turn of a "@trace" subset, or false when its flags ask for none.
bool CameraFacing(const std::uint32_t flags, D3DXMATRIX* turn) {
  const D3DApplication* const app = GetD3DApplication();
  if (!app || !(flags & (MATEXT_TRACE_1 | MATEXT_TRACE_2))) return false;
  const D3DXVECTOR3 d = app->look_at - app->eye;
  D3DXQUATERNION q;
  bool have = false;
  if (flags & MATEXT_TRACE_2) {
    const D3DXVECTOR3 y_axis(0.0f, 1.0f, 0.0f);
    // Turns local +Z to the view's horizontal heading: a view along +X gives atan2(1, 0), a
    // quarter turn about Y.
    D3DXQuaternionRotationAxis(&q, &y_axis, std::atan2(d.x, d.z));
    have = true;
  }
  if (flags & MATEXT_TRACE_1) {
    const float length = D3DXVec3Length(&d);
    D3DXVECTOR3 axis;
    D3DXVec3Cross(&axis, &app->up, &d);
    // With eye and target in one place, or a view parallel to the up vector, there is no axis to
    // tilt about. The tilt is then skipped, and a subset with only this flag keeps its own
    // orientation.
    if (length > 0.0f && D3DXVec3LengthSq(&axis) > 0.0f) {
      D3DXQUATERNION a;
      // The tilt brings local +Y round towards the viewer: a level view gives asin(0) - 90 = -90
      // degrees, standing a flat-lying face upright, while a view almost straight down gives
      // nearly 0. The clamp keeps rounding from pushing the argument outside asin's range.
      D3DXQuaternionRotationAxis(&a, &axis, std::asin(std::clamp(-d.y / length, -1.0f, 1.0f)) - D3DX_PI / 2);
      // The heading turn applies first and the tilt second, because the tilt axis is the view's
      // sideways direction in world space.
      if (have) D3DXQuaternionMultiply(&q, &q, &a);
      else q = a;
      have = true;
    }
  }
  if (!have) return false;
  D3DXMatrixRotationQuaternion(turn, &q);
  return true;
}

HRESULT DrawFixedFunction(D3DMesh* container, FieldSubset* subset, D3DTexture* decal, const bool reflect,
                          const bool mirrored) {
  const SFieldMaterialExtend& e = *subset->extension;
  D3DTexture* const second = TextureAt(container->second_textures, subset->index);
  // The flag matters as well as the texture: the same list also holds normal maps, which must not
  // be multiplied in as colour.
  if (second && (subset->flags & MATEXT_MULTI)) {
    SetSampler(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    SetSampler(1, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    SetStage(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetStage(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    BindTexture(0, decal);
    BindTexture(1, second);
    const HRESULT hr = DrawSubsetWithStates(reflect, mirrored, container, subset);
    // Stage 1 is switched off and unbound again, since device state outlives this draw and the
    // next subset would otherwise inherit the second layer.
    SetStage(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    SetStage(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    BindTexture(1, nullptr);
    return hr;
  }
  // Only from mode 2 on has the standard draw given stage 1 a scroll matrix of its own.
  if (e.scroll_mode >= 2) {
    // The decal twice, the second stage scrolling over the first on the same coordinates.
    SetStage(1, D3DTSS_TEXCOORDINDEX, 0);
    // Doubling the alpha product at both stages makes up for multiplying two alphas, which would
    // otherwise thin the decal out.
    SetStage(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE2X);
    SetStage(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE2X);
    SetStage(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetSampler(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    SetSampler(1, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    BindTexture(0, decal);
    BindTexture(1, decal);
    const HRESULT hr = DrawSubsetWithStates(reflect, mirrored, container, subset);
    // Puts back coordinate set 1 and the plain alpha product, which the second-texture branch
    // above relies on without setting them.
    SetStage(1, D3DTSS_TEXCOORDINDEX, 1);
    SetStage(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    SetStage(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    SetStage(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    BindTexture(1, nullptr);
    return hr;
  }
  BindTexture(0, decal);
  return DrawSubsetWithStates(reflect, mirrored, container, subset);
}

// A caster draws its depth into the shadow map, a receiver its shadow over the frame; other
// subsets are left out of these sub-passes.
HRESULT DrawShadowSubPass(D3DMesh* container, FieldSubset* subset, const std::uint32_t pass, const bool mirrored) {
  CShadowMap* const shadow = ShadowMapInUse();
  const bool caster = (pass & FIELD_PASS_SHADOW_CAST) != 0;
  // Being left out is reported as success, so it is not taken for a failed draw.
  if (!shadow || !(subset->flags & (caster ? MATEXT_CASTER : MATEXT_RECEIVER))) return D3D_OK;
  ID3DXEffect* const fx = shadow->shadow_effect ? shadow->shadow_effect->effect : nullptr;
  if (!fx) return D3D_OK;
  D3DTexture* const texture = TextureAt(container->textures, subset->index);
  fx->SetTexture("SceneTex", texture ? texture->texture : nullptr);
  shadow->SetObjectMatrices(caster, !caster);
  // The shadow weakens as the subset fades: with density 0.4, opacity 1 leaves 0.6 of the light
  // and opacity 0.5 leaves 0.8.
  if (!caster) fx->SetFloat("LightAmbient", 1.0f - subset->extension->opacity * shadow->density);
  // Parameters changed inside an open effect pass reach the device only once they are committed.
  fx->CommitChanges();
  return DrawSubsetWithStates(false, mirrored, container, subset);
}

// Whether the normal-map shader can draw the subset; loads its normal map the first time, and
// gives the normal map up when the shader cannot be used.
bool NormalMapReady(D3DMesh* container, FieldSubset* subset, const D3DTexture* decal) {
  if (!(subset->flags & MATEXT_NORMALMAP) || subset->index >= container->second_textures.size()) return false;
  // A reference into the container's list, so a loaded map is kept for later draws and a released
  // one is cleared there too.
  D3DTexture*& second = container->second_textures[subset->index];
  // The subset's flag stays set here, so the map is loaded again once the setting and the shader
  // are both available.
  if (!Settings().BumpEnable || !FieldShaderInUse()) {
    if (second) second->Release();
    second = nullptr;
    return false;
  }
  if (second) return true;
  const D3DTexture* const base = TextureAt(container->textures, subset->index);
  // The subset's own texture comes before the decal passed in, which may be just the current
  // animation frame.
  const D3DTexture* const named = base ? base : decal;
  if (named && named->path) {
    // The divisor is shared by texture loads, so it is raised for this one and set back to 1
    // straight after.
    SetTextureSizeDivisor(FieldSizeDivisor());
    second = LoadSiblingTexture(named->path, subset->extension->normal_map_name, false);
    SetTextureSizeDivisor(1);
  }
  // A map that could not be loaded drops the flag, so the load is not tried again at every draw.
  if (!second) subset->flags &= ~MATEXT_NORMALMAP;
  return second != nullptr;
}

// The normal-map techniques for a subset with its normal map; the default techniques under the
// fixed-function draw when the field shader exists; the fixed-function draw alone otherwise.
HRESULT DrawWithFieldShader(D3DMesh* container, FieldSubset* subset, D3DTexture* decal, const std::uint32_t pass,
                            const bool mirrored) {
  const bool image_pass = (pass & (FIELD_PASS_REFLECT | FIELD_PASS_UNDER)) != 0;
  // Asked before the image-pass and shader tests, so a map that can no longer be used is released
  // even when the fixed-function draw follows.
  const bool normal_map = NormalMapReady(container, subset, decal);
  CFieldShader* const shader = FieldShaderInUse();
  if (image_pass || !shader) return DrawFixedFunction(container, subset, decal, (pass & FIELD_PASS_REFLECT) != 0, mirrored);
  const SFieldMaterialExtend& e = *subset->extension;
  const FieldSharedState& state = FieldState();
  D3DTexture* const second = TextureAt(container->second_textures, subset->index);
  if (normal_map && second) {
    const bool reflect = (subset->flags & MATEXT_REFLECT) && state.reflect_target;
    const bool cube = (subset->flags & MATEXT_CUBEMAP) && e.cube_texture;
    bool under = e.underwater_wave != 0.0f && state.under_target;
    std::int32_t technique = FieldShaderNormalMap;
    if (subset->flags & MATEXT_WATER) {
      // For water, a usable under image together with a reflection source takes the combined
      // technique, the under image alone the under technique, and anything else the plain water
      // one.
      technique = under && (reflect || cube) ? FieldShaderWaterUnderMap : under ? FieldShaderUnderMap : FieldShaderWaterMap;
      if (technique == FieldShaderWaterMap) under = false;
    } else if (reflect || cube) {
      // Reflection comes before parallax: a subset with both gets the reflecting technique.
      technique = FieldShaderReflectMap;
    } else if (e.parallax_scale != 0.0f) {
      technique = FieldShaderParallaxMap;
    }
    // A technique that cannot begin falls back to the fixed-function draw. One that does begin
    // stays open through the draw and is ended by DrawSubsetStandard.
    if (FAILED(shader->Begin(technique))) return DrawFixedFunction(container, subset, decal, false, mirrored);
    shader->SetParameters(decal, second, state.reflect_target, e.cube_texture, under ? state.under_target : nullptr,
                          e.water_wave, e.underwater_wave, e.parallax_scale);
    return DrawSubsetWithStates(reflect, mirrored, container, subset);
  }
  // The choice matches DrawFixedFunction's two-stage branch for scroll modes from 2 on. If the
  // technique does not begin, the fixed-function draw below still runs by itself.
  if (decal && SUCCEEDED(shader->Begin(e.scroll_mode >= 2 ? FieldShaderDefaultMap2 : FieldShaderDefaultMap)))
    shader->SetParameters(decal, second, nullptr, nullptr, nullptr, 0.06f, 0.02f, 0.03f);
  return DrawFixedFunction(container, subset, decal, false, mirrored);
}

}  // namespace

std::uint32_t AnimationFrameAt(const std::size_t count, const double time, const double cycle) {
  // Written as a negated comparison so that a cycle that is not a number also gives frame 0.
  if (count == 0 || !(cycle > 0.0)) return 0;
  const double quotient = static_cast<double>(count) * time / cycle;
  // Past 2^64 (or below 0, or not a number) the conversion has no meaning.
  if (!(quotient >= 0.0 && quotient < 18446744073709551616.0)) return 0;
  // Four frames over a 2 second cycle at time 2.6 give 5.2, so 5 % 4 = frame 1. The remainder is
  // taken in 64 bits before narrowing, so long running times still wrap correctly.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(quotient) % count);
}

D3DXMATRIX MakeScrollMatrix(const std::array<float, 3>& scroll, const bool has_frames, const double time,
                            const int stage) {
  double u = scroll[0], v = scroll[1], t = time;
  // With a period, the first two values act as the swing's reach rather than as speeds. For u =
  // 0.25 and period 4 the offset is 0.25 at time 0, 0 at time 1 and -0.25 at time 2.
  if (scroll[2] != 0.0f) {
    // Back and forth: the speeds turn round while the cosine is negative.
    const double c = std::cos(2.0 * D3DX_PI * std::fmod(time, scroll[2]) / scroll[2]);
    t = std::fabs(c);
    if (c < 0.0) u = -u, v = -v;
  }
  // Whole repeats look the same on a wrapping texture, so only the fraction is kept. Taking it in
  // double before narrowing keeps the scroll smooth at large times.
  const float a = static_cast<float>(Frac(u * t)), b = static_cast<float>(Frac(v * t));
  D3DXMATRIX m;
  // Later stages are scaled and turned by 3.6 degrees so that a second layer of the same decal
  // does not coincide with the first. Animated subsets keep nearly full scale.
  if (stage == 0) {
    D3DXMatrixIdentity(&m);
  } else {
    D3DXMATRIX scaling, rotation;
    D3DXMatrixScaling(&scaling, has_frames ? 0.98f : 0.6f, has_frames ? 0.98f : 0.5f, 1.0f);
    D3DXMatrixRotationZ(&rotation, 0.06283185f);
    D3DXMatrixMultiply(&m, &scaling, &rotation);
  }
  // Two-component texture coordinates are extended with a 1 in third place, so the offset belongs
  // in the third row. Set after the multiplication, it is neither scaled nor turned.
  m._31 = a;
  m._32 = b;
  return m;
}

// A skinned container gets the normal in its bind pose, from which its skinned vertices are made.
bool SetSubsetNormals(D3DMesh* container, const FieldSubset& subset, const D3DXVECTOR3& normal) {
  return ForSubsetVertices(SourceMesh(container), subset, D3DDECLUSAGE_NORMAL,
                           [&](BYTE* at) { std::memcpy(at, &normal, sizeof normal); });
}

HRESULT DrawSubsetWithStates(const bool reflect, const bool mirrored, D3DMesh* container, FieldSubset* subset) {
  ID3DXMesh* const mesh = container->mesh();
  if (!mesh) return E_FAIL;
  const SFieldMaterialExtend* const e = subset->extension.get();
  // Without an extension the subset is drawn under whatever states the device holds.
  if (!e) return mesh->DrawSubset(subset->index);
  // Reflection and mirroring each reverse the winding and together cancel out. When they are
  // equal, first is 2 (D3DCULL_CW) and second is 3 (D3DCULL_CCW); when only one holds, the two
  // swap.
  const bool s = reflect != mirrored;
  const DWORD first = (s ? 1 : 0) + 2, second = (s ? 0 : 1) + 2;
  // Read before anything changes, as the end of the method puts these values back whether or not
  // the draw succeeded.
  const DWORD z_enable = Get(D3DRS_ZENABLE), z_write = Get(D3DRS_ZWRITEENABLE), cull = Get(D3DRS_CULLMODE);
  const DWORD source = Get(D3DRS_SRCBLEND), destination = Get(D3DRS_DESTBLEND);
  if (e->depth_test != MaterialModeNotGiven) Set(D3DRS_ZENABLE, static_cast<DWORD>(e->depth_test));
  const bool depth_only = e->depth_write == DepthWriteOnly;
  if (e->depth_write != MaterialModeNotGiven) {
    Set(D3DRS_ZWRITEENABLE, e->depth_write != 0 ? TRUE : FALSE);
    if (depth_only) Blend(D3DBLEND_ZERO, D3DBLEND_ONE);
  }
  const auto draw = [&] { return mesh->DrawSubset(subset->index); };
  // Splits the faces by winding into two draws, so that in a blended subset the second side lies
  // over the first. A failure of the first draw skips the second.
  const auto twice = [&](DWORD a, DWORD b) {
    Set(D3DRS_CULLMODE, a);
    HRESULT hr = draw();
    Set(D3DRS_CULLMODE, b);
    if (SUCCEEDED(hr)) hr = draw();
    return hr;
  };
  HRESULT hr = D3D_OK;
  bool keep_cull = false;
  const std::int32_t list = subset->blend;
  switch (e->cull) {
    case CullBothClockwiseFirst: hr = twice(first, second); break;
    case CullBothCounterFirst: hr = twice(second, first); break;
    case D3DCULL_NONE:
    case D3DCULL_CW:
    case D3DCULL_CCW: {
      DWORD mode = static_cast<DWORD>(e->cull);
      // A mirrored model's triangles wind the other way, so the requested direction is exchanged;
      // D3DCULL_NONE has none to exchange.
      if (mirrored && mode != D3DCULL_NONE) mode = mode == D3DCULL_CW ? D3DCULL_CCW : D3DCULL_CW;
      Set(D3DRS_CULLMODE, mode);
      hr = draw();
      break;
    }
    default:
      if (list >= 8 && list <= 11) {
        hr = twice(first, second);
        // Both sides are drawn here, and the cull mode is left at the second direction.
        keep_cull = true;  // the scene draw sets its own cull mode after these lists
      } else if (list == 2 && !depth_only) {
        // The first draw leaves the colour alone and, where depth writing is on, lays down depth,
        // so the blended second draw is tested against the subset's own nearest faces. Depth-only
        // subsets are kept out because that second draw would give them colour.
        Blend(D3DBLEND_ZERO, D3DBLEND_ONE);
        hr = draw();
        Blend(source, destination);
        if (SUCCEEDED(hr)) hr = draw();
      } else {
        hr = draw();
      }
      break;
  }
  Set(D3DRS_ZENABLE, z_enable);
  Set(D3DRS_ZWRITEENABLE, z_write);
  Blend(source, destination);
  if (!keep_cull) Set(D3DRS_CULLMODE, cull);
  return hr;
}

int DrawSubsetStandard(CModel* model, D3DXFRAME*, D3DMesh* container, FieldSubset* subset, CFieldMap*) {
  SFieldMaterialExtend* const e = subset->extension.get();
  if (!e) return Drawn(container->DrawMaterialSubset(subset->index));
  const std::uint32_t flags = subset->flags, pass = FieldState().pass_flags;
  // Checked before any device state is touched. The 1 makes a left-out subset look drawn, so a
  // caller that stops on failure carries on.
  if (LeftOutOfPass(flags, pass)) return 1;
  IDirect3DDevice9* const device = GetD3DDevice();
  D3DApplication* const app = GetD3DApplication();
  if (!device || !app) return E_FAIL;

  const DWORD fog = Get(D3DRS_FOGENABLE), lighting = Get(D3DRS_LIGHTING);
  const bool fog_switched = (flags & MATEXT_FOG_DISABLE) && fog;
  const bool lighting_switched = (flags & MATEXT_LIGHT_DISABLE) && lighting;
  if (fog_switched) Set(D3DRS_FOGENABLE, FALSE);
  if (lighting_switched) Set(D3DRS_LIGHTING, FALSE);

  const double time = model ? model->time : 0.0;
  D3DTexture* decal = TextureAt(container->textures, subset->index);
  // Animation frames replace the container's texture altogether, chosen by the model's time;
  // without a model the time is 0.
  if (!e->anime_frames.empty()) decal = e->anime_frames[AnimationFrameAt(e->anime_frames.size(), time, e->anime_frame_time)];

  if (flags & MATEXT_NORMAL_LIGHT) {
    BOOL enabled = FALSE;
    D3DLIGHT9 light{};
    if (SUCCEEDED(device->GetLightEnable(0, &enabled)) && enabled && SUCCEEDED(device->GetLight(0, &light))) {
      // The light's direction reversed points back at the light, so the whole subset is lit as if
      // facing it squarely.
      const D3DXVECTOR3 normal(-light.Direction.x, -light.Direction.y, -light.Direction.z);
      // Rewriting normals locks the vertex buffer, so it is done only when the direction has
      // changed. The direction is remembered only after a successful write, so a failed one is
      // tried again at the next draw.
      if (normal != subset->last_light_direction && SetSubsetNormals(container, *subset, normal))
        subset->last_light_direction = normal;
    }
  }

  if (subset->index < container->NumMaterials) device->SetMaterial(&container->pMaterials[subset->index].MatD3D);
  const bool biased = e->depth_bias != 0.0f;
  if (biased) Set(D3DRS_DEPTHBIAS, static_cast<DWORD>(std::clamp(e->depth_bias, 0.0f, 16.0f)));

  // The clamp comes before the cast: a negative mode would otherwise become a huge unsigned stage
  // count.
  const DWORD scrolled = static_cast<DWORD>(std::clamp(e->scroll_mode, 0, static_cast<int>(MaxScrollStages)));
  for (DWORD i = 0; i < scrolled; ++i) {
    const D3DXMATRIX m = MakeScrollMatrix(e->scroll_values, !e->anime_frames.empty(), time, static_cast<int>(i));
    device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + i), &m);
    SetStage(i, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  }

  D3DXMATRIX turn;
  const D3DXMATRIX saved_world = app->world;
  const bool facing = CameraFacing(flags, &turn);
  if (facing) {
    D3DXMATRIX world;
    // With row vectors the left matrix applies first, so the subset turns about its local origin
    // before being placed in the world.
    D3DXMatrixMultiply(&world, &turn, &saved_world);
    D3D_SetTransform(D3DTS_WORLD, &world);
  }

  const bool mirrored = model && (model->flags & CMODEL_MIRROR);
  // The shadow sub-passes take precedence and bypass the material's own shader and texture stages.
  const HRESULT hr = (pass & (FIELD_PASS_SHADOW_CAST | FIELD_PASS_SHADOW_RECEIVE))
                         ? DrawShadowSubPass(container, subset, pass, mirrored)
                         : DrawWithFieldShader(container, subset, decal, pass, mirrored);

  // From here on everything switched above is put back, also after a failed draw, which is why the
  // result is held until the end.
  for (DWORD i = 0; i < scrolled; ++i) SetStage(i, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  if (biased) Set(D3DRS_DEPTHBIAS, 0);
  if (facing) D3D_SetTransform(D3DTS_WORLD, &saved_world);
  if (fog_switched) Set(D3DRS_FOGENABLE, fog);
  if (lighting_switched) Set(D3DRS_LIGHTING, lighting);
  // Ends the technique DrawWithFieldShader left open. The comparison leaves another current
  // effect, such as the shadow map's, running for its owner.
  if (CFieldShader* const shader = FieldShaderInUse(); shader && shader->effect() == GetCurrentEffect()) shader->End();
  return Drawn(hr);
}

// No pass rules, material, textures or extension states: the caller's device states alone decide
// what the faces write.
int DrawSubsetPlain(CModel*, D3DXFRAME*, D3DMesh* container, FieldSubset* subset, CFieldMap*) {
  return Drawn(container->mesh()->DrawSubset(subset->index));
}

int DrawSubsetFaded(CModel* model, D3DXFRAME* frame, D3DMesh* container, FieldSubset* subset, CFieldMap* map) {
  SFieldMaterialExtend* const e = subset->extension.get();
  const std::uint32_t pass = FieldState().pass_flags;
  if (!e || (pass & (FIELD_PASS_SHADOW_CAST | FIELD_PASS_SHADOW_RECEIVE)) || !(e->opacity < 1.0f))
    return DrawSubsetStandard(model, frame, container, subset, map);
  // Saved here because a faded subset sits in list 9, where DrawSubsetWithStates may leave the
  // cull mode changed.
  const DWORD cull = Get(D3DRS_CULLMODE);
  const bool copy = e->saved_blend == 1;
  if (copy) {
    // Depth first, so that the faded subset hides what lies behind it and only shows itself.
    Blend(D3DBLEND_ZERO, D3DBLEND_ONE);
    Set(D3DRS_ZWRITEENABLE, TRUE);
    Set(D3DRS_ALPHATESTENABLE, FALSE);
    CFieldShader* const shader = (pass & (FIELD_PASS_REFLECT | FIELD_PASS_UNDER)) ? nullptr : FieldShaderInUse();
    const bool shaded = shader && SUCCEEDED(shader->Begin(FieldShaderDefaultMap));
    if (shaded)
      shader->SetParameters(TextureAt(container->textures, subset->index), nullptr, nullptr, nullptr, nullptr, 0.06f,
                            0.02f, 0.03f);
    container->DrawMaterialSubset(subset->index);
    if (shaded) shader->End();
    // Depth is already in place, so the visible draw blends by alpha and need not write it again.
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    Set(D3DRS_ZWRITEENABLE, FALSE);
  } else {
    // Two draws share the subset by alpha. This one, under the greater-or-equal test expected on
    // entry, takes the more solid pixels and writes their depth.
    Set(D3DRS_CULLMODE, D3DCULL_NONE);
    Set(D3DRS_ZWRITEENABLE, TRUE);
    Set(D3DRS_ALPHATESTENABLE, TRUE);
  }
  int result = DrawSubsetStandard(model, frame, container, subset, map);
  if (!copy && result > 0) {
    // The opposite test picks exactly the pixels the first draw rejected. They blend without
    // writing depth, so thin edges do not hide what is drawn later.
    Set(D3DRS_ALPHAFUNC, D3DCMP_LESS);
    Set(D3DRS_ZWRITEENABLE, FALSE);
    result = DrawSubsetStandard(model, frame, container, subset, map);
    Set(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  }
  // Of the states set directly here, the cull mode and alpha function go back; blending, depth
  // writing and the alpha-test switch stay as last set.
  Set(D3DRS_CULLMODE, cull);
  return result;
}

int UpdateTransFade(CModel*, D3DXFRAME* frame, D3DMesh* container, FieldSubset* subset, CFieldMap*,
                    const double step) {
  SFieldMaterialExtend* const e = subset->extension.get();
  const D3DApplication* const app = GetD3DApplication();
  if (!e || !app || !container->mesh()) return 0;
  bool hit = false;
  D3DXMATRIX world, inverse;
  // Skinned vertices are taken as already in world space, so the ray needs no conversion. Other
  // meshes have the ray brought into their frame's space instead of moving every vertex.
  if (container->skinned()) D3DXMatrixIdentity(&world);
  else world = static_cast<D3DObjectFrame*>(frame)->combined;
  // A matrix that cannot be inverted, such as one with a zero scale, counts as no hit, so the
  // subset returns towards opaque.
  if (D3DXMatrixInverse(&inverse, nullptr, &world)) {
    D3DXVECTOR3 origin, direction;
    // Not normalised, as only the direction counts. The ray does not stop at the target, so faces
    // beyond it are hit too.
    const D3DXVECTOR3 towards = app->look_at - app->eye;
    D3DXVec3TransformCoord(&origin, &app->eye, &inverse);
    D3DXVec3TransformNormal(&direction, &towards, &inverse);
    const D3DXVECTOR3 low(e->subset_min[0], e->subset_min[1], e->subset_min[2]);
    const D3DXVECTOR3 high(e->subset_max[0], e->subset_max[1], e->subset_max[2]);
    // The box test is a cheap way to rule out the subset before its triangles are tested one by
    // one.
    if (D3DXBoxBoundProbe(&low, &high, &origin, &direction)) {
      BOOL met = FALSE;
      hit = SUCCEEDED(D3DXIntersectSubset(container->mesh(), subset->index, &origin, &direction, &met, nullptr,
                                          nullptr, nullptr, nullptr, nullptr, nullptr)) &&
            met;
    }
  }
  const float before = e->opacity;
  const float moved = static_cast<float>(2.0 * step);
  // A step of 0.1 moves the opacity by 0.2: from 0.5 it goes to 0.3 on a hit, or to the minimum if
  // that is higher, and to 0.7 without one, never above 1.
  e->opacity = hit ? std::max(e->min_opacity, before - moved) : std::min(1.0f, before + moved);
  // Any translucency moves the subset to list 9; it returns to its saved list only when the
  // opacity is back at exactly 1, which the upper limit guarantees it can reach.
  const std::int32_t blend = e->opacity < 1.0f ? 9 : e->saved_blend;
  // Changing lists can change a list's highest layer, so the stored maxima are marked stale, but
  // only on a real change.
  if (subset->blend != blend) {
    subset->blend = blend;
    MarkLayerMaximaStale();
  }
  // At either end of the fade the opacity stands still, and the vertex buffer is not locked.
  if (e->opacity != before) {
    const auto alpha = static_cast<BYTE>(std::clamp(std::floor(e->opacity * e->material_alpha * 255.0f), 0.0f, 255.0f));
    // A D3DCOLOR lies in memory as blue, green, red, alpha, so byte 3 is the alpha. Opacity 0.5
    // with material alpha 1 gives 127.5, stored as 127.
    ForSubsetVertices(SourceMesh(container), *subset, D3DDECLUSAGE_COLOR,
                      [alpha](BYTE* at) { at[3] = alpha; });
  }
  return 0;
}

}  // namespace tovrane
