/*
 * Copies Direct3D 9 fixed-function state into a D3DX effect so that a shaded draw can match the
 * unshaded ones beside it. The path around a draw is Begin, SetParameters, the draw, End. Begin
 * records the technique number that SetParameters later consults, and SetParameters reads the
 * device at the moment of the call, so world matrix, lights, material and fog have to be on the
 * device first. The eye and the lights are both brought into object space, where they can be
 * combined with untransformed vertices.
 */
#include "field/shader/field_shader.h"

#include <cstring>

#include "device/d3d/d3d_application.h"
#include "device/d3d/d3d_effect.h"
#include "device/d3d/texture.h"
#include "field/draw/device_states.h"
#include "platform/d3dx/d3dx9_effect.h"

namespace tovrane {
namespace {

using namespace field_states;

// Indexed by FieldShaderTechnique, so the order must follow the enum. The strings are looked up in
// the effect by GetTechniqueByName and have to match it exactly.
constexpr const char* kTechniqueNames[FieldShaderTechniques] = {
    "DefaultMap", "DefaultMap2", "NormalMap", "ParallaxMap", "ReflectMap", "WaterMap", "UnderMap", "WaterUnderMap"};

// The record of a light the effect skips.
constexpr D3DLIGHTTYPE NoLight = static_cast<D3DLIGHTTYPE>(0x7FFFFFFF);

// Direct3D 9 passes float render states as the raw bits of a DWORD; copying the bytes recovers the
// value, where a numeric cast would not. 0x3F800000 gives 1.0.
float AsFloat(const DWORD bits) {
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

D3DXMATRIX Transform(const D3DTRANSFORMSTATETYPE type) {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  // The identity set beforehand is what the caller gets when there is no device.
  if (IDirect3DDevice9* const device = GetD3DDevice()) device->GetTransform(type, &m);
  return m;
}

// A stage's texture transform when the stage uses one, else identity.
D3DXMATRIX TextureTransform(const DWORD stage) {
  // Flags of 0 are D3DTTFF_DISABLE: the stage ignores its matrix, and a stale one may still be
  // stored there, so identity is used instead.
  DWORD flags = 0;
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!device || FAILED(device->GetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, &flags)) || flags == 0) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    return identity;
  }
  return Transform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage));
}

IDirect3DBaseTexture9* Of(const D3DTexture* texture) { return texture ? texture->texture : nullptr; }

}  // namespace

const char* FieldShaderTechniqueName(const std::int32_t technique) {
  return technique >= 0 && technique < FieldShaderTechniques ? kTechniqueNames[technique] : nullptr;
}

// The shared slot holds the base type FieldPassResource; the cast gives null for an empty slot and
// for a resource of another class.
CFieldShader* FieldShaderInUse() { return dynamic_cast<CFieldShader*>(FieldState().normal_map_shader.get()); }

CFieldShader::CFieldShader(D3DEffect* const effect) : effect_(effect) {}

CFieldShader::~CFieldShader() {
  if (effect_) effect_->Release();
}

// Technique, effect and pass are started in that order, each step only if the one before
// succeeded. The number is stored before the lookup, so a failed call still changes what
// technique() reports.
HRESULT CFieldShader::Begin(const std::int32_t technique) {
  const char* const name = FieldShaderTechniqueName(technique);
  if (!name || !effect_ || !effect_->effect) return E_FAIL;
  technique_ = technique;
  ID3DXEffect* const fx = effect_->effect;
  const D3DXHANDLE handle = fx->GetTechniqueByName(name);
  if (!handle) return E_FAIL;
  HRESULT hr = fx->SetTechnique(handle);
  if (SUCCEEDED(hr)) hr = effect_->Begin();
  if (SUCCEEDED(hr)) hr = fx->BeginPass(0);
  return SUCCEEDED(hr) ? D3D_OK : hr;
}

// Each record starts as a skipped light and is filled only if the device has that light enabled,
// so the array is complete whatever the device holds.
void FieldShaderLights(const D3DXMATRIX& world, D3DLIGHT9 (&lights)[8]) {
  IDirect3DDevice9* const device = GetD3DDevice();
  const D3DApplication* const app = GetD3DApplication();
  const bool lighting = Get(D3DRS_LIGHTING) != 0;
  const DWORD active = app ? app->caps.MaxActiveLights : 0;
  D3DXMATRIX inverse;
  // A world matrix without an inverse, such as one with a zero scale, leaves the lights in world
  // space.
  if (!D3DXMatrixInverse(&inverse, nullptr, &world)) D3DXMatrixIdentity(&inverse);
  for (DWORD i = 0; i < 8; ++i) {
    D3DLIGHT9& out = lights[i];
    out = D3DLIGHT9{};
    out.Type = NoLight;
    out.Attenuation0 = 1.0f;
    BOOL enabled = FALSE;
    D3DLIGHT9 light{};
    if (!device || i >= active || FAILED(device->GetLightEnable(i, &enabled)) || !enabled ||
        FAILED(device->GetLight(i, &light)))
      continue;
    out.Type = light.Type;
    out.Diffuse = light.Diffuse;
    out.Specular = light.Specular;
    out.Ambient = light.Ambient;
    // With fixed-function lighting off, an enabled light keeps its kind and placement but shines
    // plain white, without specular or ambient, so the material's lighting colours do not come
    // from the device's lights.
    if (!lighting) {
      out.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
      out.Specular = {};
      out.Ambient = {};
    }
    D3DXVECTOR3 direction, position;
    // Directions take no translation while positions do, hence the two transform calls. The
    // inverse of a scaled world matrix changes the length, so the direction is made unit length
    // again.
    D3DXVec3TransformNormal(&direction, reinterpret_cast<const D3DXVECTOR3*>(&light.Direction), &inverse);
    D3DXVec3Normalize(&direction, &direction);
    D3DXVec3TransformCoord(&position, reinterpret_cast<const D3DXVECTOR3*>(&light.Position), &inverse);
    const auto vector = [](const D3DXVECTOR3& v) { return D3DVECTOR{v.x, v.y, v.z}; };
    switch (light.Type) {
      case D3DLIGHT_POINT:
        out.Position = vector(position);
        // The device's range is not passed on for a point light; its falloff is carried by the
        // three attenuation factors.
        out.Range = 1.0f;
        out.Attenuation0 = light.Attenuation0;
        out.Attenuation1 = light.Attenuation1;
        out.Attenuation2 = light.Attenuation2;
        break;
      case D3DLIGHT_SPOT:
        out.Position = vector(position);
        out.Direction = vector(direction);
        out.Range = light.Range;
        out.Falloff = light.Falloff;
        out.Theta = light.Theta;
        out.Phi = light.Phi;
        break;
      case D3DLIGHT_DIRECTIONAL:
        out.Direction = vector(direction);
        // A directional light has no cone, so these two fields carry the lighting switch: 1 and 0
        // with lighting on, 0 and 1 with it off.
        out.Theta = lighting ? 1.0f : 0.0f;
        out.Phi = lighting ? 0.0f : 1.0f;
        break;
      default: break;  // an unknown kind keeps only its type and colours
    }
  }
}

void CFieldShader::SetParameters(D3DTexture* const decal, D3DTexture* const normal, D3DTexture* const reflection,
                                 D3DTexture* const cube, D3DTexture* const under, const float water_wave,
                                 const float under_wave, const float height_scale) {
  if (!effect_ || !effect_->effect) return;
  ID3DXEffect* const fx = effect_->effect;
  const D3DXMATRIX world = Transform(D3DTS_WORLD), view = Transform(D3DTS_VIEW);
  D3DXMATRIX world_view;
  D3DXMatrixMultiply(&world_view, &world, &view);
  fx->SetMatrix("mWV", &world_view);

  D3DXMATRIX inverse;
  // The camera sits at the origin of view space, so sending the origin back through world × view
  // gives the eye in object space. An object moved by (10, 0, 0) under an identity view sees the
  // eye at (-10, 0, 0).
  if (!D3DXMatrixInverse(&inverse, nullptr, &world_view)) D3DXMatrixIdentity(&inverse);
  D3DXVECTOR4 eye;
  const D3DXVECTOR4 origin(0.0f, 0.0f, 0.0f, 1.0f);
  D3DXVec4Transform(&eye, &origin, &inverse);
  fx->SetVector("vEyePos", &eye);

  const bool lighting = Get(D3DRS_LIGHTING) != 0;
  D3DXVECTOR4 ambient(0.0f, 0.0f, 0.0f, 0.0f);
  if (lighting) {
    // The state is packed as ARGB bytes: 0x00FF8000 becomes (1, 0.502, 0), and the alpha byte is
    // dropped.
    const DWORD a = Get(D3DRS_AMBIENT);
    ambient = {static_cast<float>((a >> 16) & 0xFF) / 255.0f, static_cast<float>((a >> 8) & 0xFF) / 255.0f,
               static_cast<float>(a & 0xFF) / 255.0f, 0.0f};
  }
  fx->SetVector("AmbientColor", &ambient);

  D3DLIGHT9 lights[8];
  FieldShaderLights(world, lights);
  // The records are copied as raw bytes, so the effect's light structure must have the same field
  // order and sizes as D3DLIGHT9.
  fx->SetValue("LightObj", lights, sizeof lights);

  D3DMATERIAL9 material{};
  if (IDirect3DDevice9* const device = GetD3DDevice()) device->GetMaterial(&material);
  fx->SetValue("Material", &material, sizeof material);
  D3DXVECTOR4 specular(0.0f, 0.0f, 0.0f, 0.0f);
  if (lighting) specular = {material.Specular.r, material.Specular.g, material.Specular.b, 0.0f};
  fx->SetVector("LightSpecular", &specular);
  fx->SetFloat("Power", lighting ? material.Power : 0.0f);

  D3DXVECTOR4 fog(0.0f, 0.0f, 0.0f, 0.0f);
  const float start = AsFloat(Get(D3DRS_FOGSTART)), end = AsFloat(Get(D3DRS_FOGEND));
  // The pair is linear fog rewritten as x + y × depth. For start 100 and end 500 it is (1.25,
  // -0.0025), which gives 1 at depth 100 and 0 at 500. Equal ends would divide by zero and leave
  // the fog at zero.
  if (Get(D3DRS_FOGENABLE) && end != start) fog = {end / (end - start), -1.0f / (end - start), 0.0f, 0.0f};
  fx->SetVector("vFog", &fog);

  fx->SetTexture("DecaleTex", Of(decal));
  const D3DXMATRIX texture0 = TextureTransform(0), texture1 = TextureTransform(1);
  fx->SetMatrix("mTex0", &texture0);
  fx->SetMatrix("mTex1", &texture1);

  // A missing texture leaves the previous subset's one in the effect. ReflectEnable and CubeEnable
  // are therefore written on each pass through this block, also when false.
  if (technique_ != FieldShaderDefaultMap && technique_ != FieldShaderDefaultMap2) {
    if (normal) fx->SetTexture("NormalMap", Of(normal));
    if (reflection || cube) {
      fx->SetFloat("WaterWave", water_wave);
      if (reflection) {
        fx->SetTexture("ReflectMap", Of(reflection));
        // The reflection image's own proportions; a square target gives 1.
        const float aspect = reflection->surface_height != 0 ? static_cast<float>(reflection->surface_width) /
                                                                   static_cast<float>(reflection->surface_height)
                                                             : 1.0f;
        fx->SetFloat("Aspect", aspect);
      }
    }
    fx->SetBool("ReflectEnable", reflection != nullptr);
    if (cube) fx->SetTexture("CubeMap", Of(cube));
    fx->SetBool("CubeEnable", cube != nullptr);
    if (under) {
      fx->SetTexture("UnderMap", Of(under));
      fx->SetFloat("UnderWave", under_wave);
    }
    fx->SetFloat("HeightScale", height_scale);
  }
  // Begin has already started the pass, and D3DX does not send parameters changed inside a pass to
  // the device until they are committed.
  fx->CommitChanges();
}

// The pass has to end before the effect. Both calls run even if the first fails, and the first
// failure is the one returned.
HRESULT CFieldShader::End() {
  if (!effect_ || !effect_->effect) return E_FAIL;
  const HRESULT pass = effect_->effect->EndPass();
  const HRESULT ended = effect_->End();  // clears the device layer's current effect under its lock
  return FAILED(pass) ? pass : ended;
}

}  // namespace tovrane
