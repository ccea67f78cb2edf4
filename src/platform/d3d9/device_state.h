// All the state a device holds between calls, in one plain record that the setters
// fill and the rasteriser reads. Bound objects are held with one reference each by the device.
#pragma once

#include <vector>

#include "platform/d3d9/d3d9.h"

namespace platform::d3d9 {

constexpr UINT kRenderStateCount = 256;      // indexes D3DRENDERSTATETYPE
constexpr UINT kSamplerStateCount = 14;      // indexes D3DSAMPLERSTATETYPE
constexpr UINT kStageStateCount = 33;        // indexes D3DTEXTURESTAGESTATETYPE
constexpr UINT kTextureStages = 8;           // fixed-function stages
constexpr UINT kPixelSamplers = 16;
constexpr UINT kSamplerSlots = kPixelSamplers + 5;  // + displacement map and 4 vertex samplers
constexpr UINT kWorldMatrices = 256;
constexpr UINT kStreams = 16;
constexpr UINT kRenderTargets = 4;
constexpr UINT kClipPlanes = 6;
constexpr UINT kMaxActiveLights = 8;

// Slot of a sampler number (0..15, D3DDMAPSAMPLER, D3DVERTEXTEXTURESAMPLER0..3), or
// kSamplerSlots when the number is not a sampler.
UINT SamplerSlot(DWORD sampler);

struct StreamSource {
  IDirect3DVertexBuffer9* buffer = nullptr;
  UINT offset = 0;
  UINT stride = 0;
  UINT frequency = 1;
};

struct LightSlot {
  bool defined = false;
  BOOL enabled = FALSE;
  D3DLIGHT9 light{};
};

struct DeviceState {
  DWORD render_states[kRenderStateCount];
  DWORD sampler_states[kSamplerSlots][kSamplerStateCount];
  DWORD stage_states[kTextureStages][kStageStateCount];

  D3DMATRIX world[kWorldMatrices];
  D3DMATRIX view;
  D3DMATRIX projection;
  D3DMATRIX texture_transforms[kTextureStages];

  D3DVIEWPORT9 viewport;
  D3DMATERIAL9 material;
  std::vector<LightSlot> lights;  // indexed by light number; grows on SetLight/LightEnable
  float clip_planes[kClipPlanes][4];
  RECT scissor;
  D3DCLIPSTATUS9 clip_status;

  IDirect3DBaseTexture9* textures[kSamplerSlots];
  StreamSource streams[kStreams];
  DWORD fvf;
  IDirect3DVertexDeclaration9* declaration;
  IDirect3DIndexBuffer9* indices;
  IDirect3DSurface9* render_targets[kRenderTargets];
  IDirect3DSurface9* depth_stencil;

  BOOL software_vertex_processing;
  bool in_scene;
};

// The documented defaults of a fresh (or reset) device for a back buffer of the given size;
// zenable follows the automatic depth buffer. Bound objects are left to the caller.
void SetDefaultStates(DeviceState& state, UINT width, UINT height, bool auto_depth);

}  // namespace platform::d3d9
