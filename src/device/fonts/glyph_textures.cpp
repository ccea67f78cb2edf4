// The texture pair a font's glyphs go into, made on the device in the first alpha format the
// device accepts.
#include "device/fonts/glyph_textures.h"

#include "device/fonts/d3d_font.h"

namespace device_fonts {

namespace {

// Creates a single-level square texture and hands its one reference to the caller; *out stays null
// on failure.
HRESULT CreateOne(IDirect3DDevice9* device, UINT side, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                  IDirect3DTexture9** out) {
  *out = nullptr;
  IDirect3DTexture9* texture = nullptr;
  HRESULT hr = device->CreateTexture(side, side, 1, usage, format, pool, &texture, nullptr);
  if (FAILED(hr)) return hr;
  D3DSURFACE_DESC desc{};
  hr = texture->GetLevelDesc(0, &desc);
  // A texture that reports another format than the one asked for counts as a failure, so the
  // caller goes on to its next choice.
  if (FAILED(hr) || desc.Format != format) {
    texture->Release();
    return FAILED(hr) ? hr : D3DERR_WRONGTEXTUREFORMAT;
  }
  *out = texture;
  return S_OK;
}

// Tries a default-pool texture with a system-memory twin first. If either fails, nothing of the
// pair is kept and a single dynamic texture is tried, with *staging null.
HRESULT CreatePair(IDirect3DDevice9* device, UINT side, D3DFORMAT format, IDirect3DTexture9** drawn,
                   IDirect3DTexture9** staging) {
  HRESULT hr = CreateOne(device, side, 0, format, D3DPOOL_DEFAULT, drawn);
  if (SUCCEEDED(hr)) {
    hr = CreateOne(device, side, 0, format, D3DPOOL_SYSTEMMEM, staging);
    if (SUCCEEDED(hr)) {
      (*staging)->AddDirtyRect(nullptr);
      return S_OK;
    }
    (*drawn)->Release();
    *drawn = nullptr;
  }
  *staging = nullptr;
  // A default-pool texture can be locked only when it is dynamic, and without a staging copy the
  // glyph upload locks this one.
  return CreateOne(device, side, D3DUSAGE_DYNAMIC, format, D3DPOOL_DEFAULT, drawn);
}

}  // namespace

HRESULT CreateGlyphTextures(IDirect3DTexture9** drawn, IDirect3DTexture9** staging, UINT side, bool anti_aliased) {
  *drawn = *staging = nullptr;
  IDirect3DDevice9* device = D3DFont::Device();
  if (!device) return D3DERR_INVALIDCALL;
  std::vector<D3DFORMAT> formats;
  D3DCAPS9 caps{};
  // TextBatch draws A8 textures with a per-stage white constant, so A8 is offered only where the
  // device has that capability.
  if (SUCCEEDED(device->GetDeviceCaps(&caps)) && (caps.PrimitiveMiscCaps & D3DPMISCCAPS_PERSTAGECONSTANT))
    formats.push_back(D3DFMT_A8);
  if (anti_aliased)
    formats.insert(formats.end(), {D3DFMT_A8L8, D3DFMT_A4L4});
  else
    formats.insert(formats.end(), {D3DFMT_A4L4, D3DFMT_A8L8});
  formats.insert(formats.end(), {D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_A2B10G10R10, D3DFMT_A1R5G5B5});
  HRESULT hr = E_FAIL;
  // The first format that works ends the search; otherwise the error of the last one is returned.
  for (const D3DFORMAT format : formats) {
    hr = CreatePair(device, side, format, drawn, staging);
    if (SUCCEEDED(hr)) return hr;
  }
  return hr;
}

}  // namespace device_fonts
