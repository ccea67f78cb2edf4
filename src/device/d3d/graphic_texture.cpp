// Widget textures: loading by file name, the one-time resolution, and the stage scope.
#include "device/d3d/graphic_texture.h"

#include "device/d3d/d3d_application.h"
#include "device/d3d/device_lock.h"
#include "device/d3d/shell_globals.h"

namespace tovrane {

// Loads widget textures from files on first use and binds them to device stages. A
// scoped_stage_texture_t remembers what its stage held, set() resolves the widget texture and
// binds the result, and the destructor puts the old texture back. Resolving calls the virtual
// load(), which fills the shared D3DTexture, and then takes a separate reference on the Direct3D
// texture inside it. The outcome is kept in resolution_state, so later calls return at once.
texture_ptr_t make_texture_ptr(D3DTexture* const texture) {
  return texture_ptr_t(texture, [](D3DTexture* const held) {
    if (held) held->Release();
  });
}

namespace graphic {

texture_t::~texture_t() {
  if (direct3d_texture) direct3d_texture->Release();
}

void texture_t::resolve() {
  // Both 1 and -1 stop here, so a failed load is not tried again on each draw.
  if (resolution_state != 0) return;
  load();
  if (!texture) {
    resolution_state = -1;
    return;
  }
  IDirect3DBaseTexture9* const taken = texture->texture;
  // This reference is the handle's own, apart from the one the D3DTexture holds; the destructor
  // gives it back.
  if (taken) taken->AddRef();
  if (direct3d_texture) direct3d_texture->Release();
  direct3d_texture = taken;
  if (taken) {
    resolution_state = 1;
  } else {
    // A wrapper without a Direct3D texture is dropped, so state -1 leaves no texture held.
    texture.reset();
    resolution_state = -1;
  }
}

namespace {
bool MipMapsEnabled() {
  const D3DApplication* const app = GetD3DApplication();
  return ShellGlobals().MipMapSetting != 0 && app && (app->caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) != 0;
}
}  // namespace

void file_texture_t::load() {
  // Texture loads share the device layer's lock.
  const DeviceLockScope lock;
  // The level count reaches the loader through a shared setting, not an argument. It is saved,
  // changed and put back under one lock, so other loads taking that lock don't see this value.
  const UINT previous = GetTextureMipLevels();
  SetTextureMipLevels(MipMapsEnabled() ? static_cast<UINT>(mip_levels) : 1u);
  D3DTexture* loaded = nullptr;
  const WCHAR* const name = file_name.empty() ? u"" : file_name.c_str();
  if (SUCCEEDED(D3D_LoadTexture(name, &loaded, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT)) && loaded) {
    texture = make_texture_ptr(loaded);
  }
  SetTextureMipLevels(previous);
}

std::shared_ptr<file_texture_t> make_file_texture(const WCHAR* const path) {
  return std::make_shared<file_texture_t>(to_basic_string_t(path ? path : u""));
}

}  // namespace graphic

scoped_stage_texture_t::scoped_stage_texture_t(const std::int32_t stage_index) : stage(stage_index) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  // GetTexture adds a reference to what it returns, which the destructor releases. An empty stage
  // also counts as saved, with a null texture, and is then restored to empty.
  saved = device && SUCCEEDED(device->GetTexture(static_cast<DWORD>(stage), &saved_texture));
}

scoped_stage_texture_t::~scoped_stage_texture_t() {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (saved && device) device->SetTexture(static_cast<DWORD>(stage), saved_texture);
  if (saved_texture) saved_texture->Release();
}

void scoped_stage_texture_t::set(const std::shared_ptr<graphic::texture_t>& widget_texture) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device) return;
  if (!widget_texture) {
    device->SetTexture(static_cast<DWORD>(stage), nullptr);
    return;
  }
  // The first call for a texture reads its file here, so it can take far longer than later ones.
  widget_texture->resolve();
  IDirect3DBaseTexture9* const bound = widget_texture->direct3d_texture;
  // Held across the call so the texture outlives a release from elsewhere.
  if (bound) bound->AddRef();
  device->SetTexture(static_cast<DWORD>(stage), bound);
  if (bound) bound->Release();
}

}  // namespace tovrane
