// The field shader: one effect ("NormalMap") whose eight techniques draw the materials the
// fixed-function pipeline cannot (normal and parallax maps, reflecting, cube-mapped and water
// surfaces) and reproduce its look where both kinds of drawing meet. Around one subset's draw
// it selects a technique, copies the device's fixed-function state (transforms, lights,
// material, ambient, fog, texture transforms) into the effect's parameters with the subset's
// textures and water values, and ends the technique afterwards. Main thread only.
#pragma once

#include <cstdint>

#include "field/map/field_state.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane {

class D3DEffect;
class D3DTexture;

enum FieldShaderTechnique : std::int32_t {
  FieldShaderDefaultMap = 0,
  FieldShaderDefaultMap2 = 1,
  FieldShaderNormalMap = 2,
  FieldShaderParallaxMap = 3,
  FieldShaderReflectMap = 4,
  FieldShaderWaterMap = 5,
  FieldShaderUnderMap = 6,
  FieldShaderWaterUnderMap = 7,
};
inline constexpr std::int32_t FieldShaderTechniques = 8;

// The technique's name in the effect file, or null outside 0-7.
const char* FieldShaderTechniqueName(std::int32_t technique);

class CFieldShader final : public FieldPassResource {
 public:
  // Takes over one reference of the effect.
  explicit CFieldShader(D3DEffect* effect);
  ~CFieldShader() override;
  CFieldShader(const CFieldShader&) = delete;
  CFieldShader& operator=(const CFieldShader&) = delete;

  // Selects the technique and begins it with its pass 0; E_FAIL outside 0-7 or for a technique
  // the effect lacks, with nothing begun.
  HRESULT Begin(std::int32_t technique);
  // The device's state and the subset's textures and values as the effect's parameters,
  // committed. The map, water and height parameters are left alone by techniques 0 and 1.
  void SetParameters(D3DTexture* decal, D3DTexture* normal, D3DTexture* reflection, D3DTexture* cube,
                     D3DTexture* under, float water_wave, float under_wave, float height_scale);
  // Ends the pass and the effect (no longer the device layer's current effect).
  HRESULT End();

  D3DEffect* effect() const { return effect_; }
  std::int32_t technique() const { return technique_; }

 private:
  D3DEffect* effect_;
  std::int32_t technique_ = FieldShaderNormalMap;
};

// The field shader the shared field state holds, or null.
CFieldShader* FieldShaderInUse();

// The eight light records the effect reads ("LightObj"): the device's lights 0-7 in the space
// of the object drawn with the world matrix, as the fixed-function pipeline would light it.
void FieldShaderLights(const D3DXMATRIX& world, D3DLIGHT9 (&lights)[8]);

}  // namespace tovrane
