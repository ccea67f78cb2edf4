// The stage-0 texture for a scope: read at construction and replaced, put back (and the counted
// reference of the read released) at the end. Without a device it does nothing.
#pragma once

#include "device/d3d/d3d_application.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane::graphic {

class scoped_stage0_texture_t {
 public:
  explicit scoped_stage0_texture_t(IDirect3DBaseTexture9* const texture) : device_(GetD3DDevice()) {
    if (!device_) return;
    read_ = SUCCEEDED(device_->GetTexture(0, &saved_));
    device_->SetTexture(0, texture);
  }
  ~scoped_stage0_texture_t() {
    if (!device_) return;
    device_->SetTexture(0, read_ ? saved_ : nullptr);
    if (saved_) saved_->Release();
  }
  scoped_stage0_texture_t(const scoped_stage0_texture_t&) = delete;
  scoped_stage0_texture_t& operator=(const scoped_stage0_texture_t&) = delete;

 private:
  IDirect3DDevice9* device_;
  IDirect3DBaseTexture9* saved_ = nullptr;
  bool read_ = false;
};

}  // namespace tovrane::graphic
