// Scopes that change one device state for one draw and put the old value back at scope end
// (only when the old value could be read), a scene of its own for drawing between frames, and the
// two colour conversions their callers use.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace tovrane {

inline constexpr std::int32_t NothingSaved = 0x7FFFFFFF;

struct scoped_render_state_t {
  scoped_render_state_t(D3DRENDERSTATETYPE state, DWORD value);
  ~scoped_render_state_t();
  scoped_render_state_t(const scoped_render_state_t&) = delete;
  scoped_render_state_t& operator=(const scoped_render_state_t&) = delete;

  std::int32_t id = NothingSaved;
  DWORD saved = 0;
};

struct scoped_sampler_state_t {
  scoped_sampler_state_t(D3DSAMPLERSTATETYPE type, DWORD value);
  ~scoped_sampler_state_t();
  scoped_sampler_state_t(const scoped_sampler_state_t&) = delete;
  scoped_sampler_state_t& operator=(const scoped_sampler_state_t&) = delete;

  DWORD sampler = 0;
  std::int32_t type = NothingSaved;
  DWORD saved = 0;
};

struct scoped_texture_stage_state_t {
  scoped_texture_stage_state_t(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
  ~scoped_texture_stage_state_t();
  scoped_texture_stage_state_t(const scoped_texture_stage_state_t&) = delete;
  scoped_texture_stage_state_t& operator=(const scoped_texture_stage_state_t&) = delete;

  DWORD stage = 0;
  std::int32_t type = NothingSaved;
  DWORD saved = 0;
};

// Drawing that may run between frames (a script's step, a load's replay, a menu's answer) opens
// a scene when none is open, and ends only the one it opened: the device draws nothing outside a
// scene.
class scoped_scene_t {
 public:
  scoped_scene_t();
  ~scoped_scene_t();
  scoped_scene_t(const scoped_scene_t&) = delete;
  scoped_scene_t& operator=(const scoped_scene_t&) = delete;

 private:
  IDirect3DDevice9Ex* device_ = nullptr;  // set when this scope opened the scene
};

// MINFILTER then MAGFILTER of sampler 0; restored in the opposite order.
struct scoped_sampler_filter_t {
  explicit scoped_sampler_filter_t(D3DTEXTUREFILTERTYPE filter);
  ~scoped_sampler_filter_t();
  scoped_sampler_filter_t(const scoped_sampler_filter_t&) = delete;
  scoped_sampler_filter_t& operator=(const scoped_sampler_filter_t&) = delete;

  struct entry_t {
    D3DSAMPLERSTATETYPE type;
    DWORD sampler;
    DWORD value;
    bool saved;
  };
  entry_t entries[2];
};

// Texture stage 0 as 2D pictures draw: colour and alpha both the texture times the diffuse colour.
void SetModulatedStage0(IDirect3DDevice9* device);

// Channels in 0..1, truncated, not clamped: A << 24 | R << 16 | G << 8 | B. Outside 0..1 a
// channel keeps the low 8 bits of its truncated value (-0.5 gives 0x81, 1.2 gives 0x32);
// non-finite and enormous values give 0.
DWORD D3DXCOLOR_to_ARGB(float r, float g, float b, float a);
// R, G and B scaled by alpha / 255 (integer division); alpha kept.
DWORD premultiply_alpha(DWORD argb);

}  // namespace tovrane
