// What the drawing scopes save: device states with their key, the value read and whether
// the read succeeded. A scope sets its own value only after a successful read and restores
// only what it read, in the reverse order of saving.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "device/d3d/graphic_texture.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane::graphic {

enum class state_kind_t : std::uint8_t { render, sampler, stage };

struct state_key_t {
  state_kind_t kind;
  DWORD index;  // sampler or stage; 0 for render states
  DWORD type;
};

// One state a scope saves and, when `set`, sets to `value`.
struct state_setting_t {
  state_key_t key;
  bool set;
  DWORD value;
};

struct saved_state_t {
  state_key_t key{};
  DWORD value = 0;
  bool was_read = false;
};

// Reads the state and, when the read succeeded and the setting says so, sets it.
saved_state_t save_and_apply(IDirect3DDevice9* device, const state_setting_t& setting);
void restore(IDirect3DDevice9* device, const saved_state_t& saved);

// A render state's or a sampler state's setting; the `_saved` forms only save and restore.
constexpr state_setting_t render_setting(const D3DRENDERSTATETYPE type, const DWORD value) {
  return {{state_kind_t::render, 0, static_cast<DWORD>(type)}, true, value};
}
constexpr state_setting_t render_saved(const D3DRENDERSTATETYPE type) {
  return {{state_kind_t::render, 0, static_cast<DWORD>(type)}, false, 0};
}
constexpr state_setting_t sampler_setting(const DWORD sampler, const D3DSAMPLERSTATETYPE type, const DWORD value) {
  return {{state_kind_t::sampler, sampler, static_cast<DWORD>(type)}, true, value};
}
constexpr state_setting_t stage_setting(const DWORD stage, const D3DTEXTURESTAGESTATETYPE type, const DWORD value) {
  return {{state_kind_t::stage, stage, static_cast<DWORD>(type)}, true, value};
}
constexpr state_setting_t sampler_saved(const DWORD sampler, const D3DSAMPLERSTATETYPE type) {
  return {{state_kind_t::sampler, sampler, static_cast<DWORD>(type)}, false, 0};
}

// Saves and sets up to twelve states for its lifetime and restores what it read in reverse
// order; nothing is allocated.
class scoped_states_t {
 public:
  scoped_states_t(std::initializer_list<state_setting_t> settings);
  ~scoped_states_t();
  scoped_states_t(const scoped_states_t&) = delete;
  scoped_states_t& operator=(const scoped_states_t&) = delete;

 private:
  IDirect3DDevice9* device_;
  std::array<saved_state_t, 12> saved_{};
  std::size_t count_ = 0;
};

// The vertex format read at construction and, when read, replaced by `fvf`; put back at the
// end. The one way the drawers save the FVF.
class scoped_fvf_t {
 public:
  explicit scoped_fvf_t(DWORD fvf);
  ~scoped_fvf_t();
  scoped_fvf_t(const scoped_fvf_t&) = delete;
  scoped_fvf_t& operator=(const scoped_fvf_t&) = delete;

 private:
  IDirect3DDevice9* device_;
  DWORD saved_ = 0;
  bool read_ = false;
};

// A device transform read at construction and, when read, replaced by `matrix`; put back at
// the end. Nothing is allocated.
class scoped_transform_t {
 public:
  scoped_transform_t(D3DTRANSFORMSTATETYPE type, const D3DMATRIX& matrix);
  ~scoped_transform_t();
  scoped_transform_t(const scoped_transform_t&) = delete;
  scoped_transform_t& operator=(const scoped_transform_t&) = delete;

 private:
  IDirect3DDevice9* device_;
  D3DTRANSFORMSTATETYPE type_;
  D3DMATRIX saved_{};
  bool read_ = false;
};

// The viewport read at construction and, when read and one is given, replaced by it; put back
// at the end (also into the application record's copy) only when read.
class scoped_viewport_t {
 public:
  scoped_viewport_t();
  explicit scoped_viewport_t(const D3DVIEWPORT9& viewport);
  ~scoped_viewport_t();
  scoped_viewport_t(const scoped_viewport_t&) = delete;
  scoped_viewport_t& operator=(const scoped_viewport_t&) = delete;

 private:
  D3DVIEWPORT9 saved_{};
  bool read_ = false;
};

// The stage-0 texture, stream source 0 and the index buffer, each read (with a counted
// reference), then cleared; put back and released at restore.
struct saved_bindings_t {
  void save_and_clear(IDirect3DDevice9* device);
  void restore(IDirect3DDevice9* device);

  std::optional<scoped_stage_texture_t> texture;
  IDirect3DVertexBuffer9* stream = nullptr;
  UINT stream_offset = 0;
  UINT stream_stride = 0;
  bool stream_read = false;
  IDirect3DIndexBuffer9* indices = nullptr;
  bool indices_read = false;
};

}  // namespace tovrane::graphic
