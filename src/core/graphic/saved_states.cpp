// Saving, setting and restoring single device states and the stage-0 bindings.
#include "core/graphic/saved_states.h"

#include <stdexcept>

#include "device/d3d/d3d_application.h"

namespace tovrane::graphic {
namespace {

HRESULT Read(IDirect3DDevice9* const device, const state_key_t& key, DWORD* const value) {
  switch (key.kind) {
    case state_kind_t::render: return device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(key.type), value);
    case state_kind_t::sampler:
      return device->GetSamplerState(key.index, static_cast<D3DSAMPLERSTATETYPE>(key.type), value);
    case state_kind_t::stage:
      return device->GetTextureStageState(key.index, static_cast<D3DTEXTURESTAGESTATETYPE>(key.type), value);
  }
  // A kind outside the enum counts as a failed read, so the state is neither set nor restored
  // later.
  return D3DERR_INVALIDCALL;
}

void Write(IDirect3DDevice9* const device, const state_key_t& key, const DWORD value) {
  switch (key.kind) {
    case state_kind_t::render: device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(key.type), value); return;
    case state_kind_t::sampler:
      device->SetSamplerState(key.index, static_cast<D3DSAMPLERSTATETYPE>(key.type), value);
      return;
    case state_kind_t::stage:
      device->SetTextureStageState(key.index, static_cast<D3DTEXTURESTAGESTATETYPE>(key.type), value);
      return;
  }
}

template <class T>
void Release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

}  // namespace

// The key is filled in even when nothing is read; `was_read` alone decides whether restore writes,
// so a record made without a device is harmless to restore.
saved_state_t save_and_apply(IDirect3DDevice9* const device, const state_setting_t& setting) {
  saved_state_t saved;
  saved.key = setting.key;
  if (!device) return saved;
  saved.was_read = SUCCEEDED(Read(device, setting.key, &saved.value));
  if (saved.was_read && setting.set) Write(device, setting.key, setting.value);
  return saved;
}

void restore(IDirect3DDevice9* const device, const saved_state_t& saved) {
  if (device && saved.was_read) Write(device, saved.key, saved.value);
}

// Each call needs one restore: the getters overwrite `stream` and `indices`, and their counted
// references are given back only there, as the struct has no destructor of its own.
void saved_bindings_t::save_and_clear(IDirect3DDevice9* const device) {
  if (!device) return;
  texture.emplace(0).set(nullptr);
  stream_read = SUCCEEDED(device->GetStreamSource(0, &stream, &stream_offset, &stream_stride));
  if (stream_read) device->SetStreamSource(0, nullptr, 0, 0);
  indices_read = SUCCEEDED(device->GetIndices(&indices));
  if (indices_read) device->SetIndices(nullptr);
}

// Undoes the saves backwards. The references are released after the buffers are bound again, so
// the buffers stay alive until the device holds them. Without a device the releases still happen.
// The read flags stay set while the pointers become null, so a second call would bind null
// buffers.
void saved_bindings_t::restore(IDirect3DDevice9* const device) {
  if (device && indices_read) device->SetIndices(indices);
  if (device && stream_read) device->SetStreamSource(0, stream, stream_offset, stream_stride);
  texture.reset();
  Release(indices);
  Release(stream);
}

scoped_fvf_t::scoped_fvf_t(const DWORD fvf) : device_(GetD3DDevice()) {
  // A missing device leaves `read_` false, which is why the destructor can test that flag alone
  // before using the pointer.
  read_ = device_ && SUCCEEDED(device_->GetFVF(&saved_));
  if (read_) device_->SetFVF(fvf);
}

scoped_fvf_t::~scoped_fvf_t() {
  if (read_) device_->SetFVF(saved_);
}

scoped_viewport_t::scoped_viewport_t() {
  IDirect3DDevice9* const device = GetD3DDevice();
  read_ = device && SUCCEEDED(device->GetViewport(&saved_));
}

// Delegating first reads the old viewport before it is replaced.
scoped_viewport_t::scoped_viewport_t(const D3DVIEWPORT9& viewport) : scoped_viewport_t() {
  if (read_) D3D_SetViewport(&viewport);
}

scoped_viewport_t::~scoped_viewport_t() {
  // Goes through D3D_SetViewport, not the device, so that the application record's copy is put
  // back too.
  if (read_) D3D_SetViewport(&saved_);
}

scoped_transform_t::scoped_transform_t(const D3DTRANSFORMSTATETYPE type, const D3DMATRIX& matrix)
    : device_(GetD3DDevice()), type_(type) {
  read_ = device_ && SUCCEEDED(device_->GetTransform(type_, &saved_));
  if (read_) device_->SetTransform(type_, &matrix);
}

scoped_transform_t::~scoped_transform_t() {
  if (read_) device_->SetTransform(type_, &saved_);
}

scoped_states_t::scoped_states_t(const std::initializer_list<state_setting_t> settings) : device_(GetD3DDevice()) {
  // Checked before any state is touched, because the destructor does not run for a constructor
  // that throws and so could not undo a partial set.
  if (settings.size() > saved_.size()) throw std::length_error("scoped_states_t: too many states");
  if (!device_) return;
  // Failed reads take a slot as well. If a key is listed twice, the second slot holds the first
  // setting's value; restoring backwards writes the original last, so the caller's state still
  // comes back.
  for (const state_setting_t& setting : settings) saved_[count_++] = save_and_apply(device_, setting);
}

scoped_states_t::~scoped_states_t() {
  while (count_ > 0) restore(device_, saved_[--count_]);
}

}  // namespace tovrane::graphic
