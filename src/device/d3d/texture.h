// D3DTexture: the reference-counted texture handle all graphics code passes around. It
// remembers where its pixels came from and how large image and surface are, keeps a
// system-memory backup to survive device resets, and may sit in the process-wide name map
// (upper-cased path → textures, several per key) that makes loads by name shared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/d3d/d3d_application.h"
#include "device/d3d/image_bytes.h"
#include "device/d3d/live_set.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane {

inline constexpr std::uint32_t D3DTextureMadeEmpty = 0x1;
inline constexpr std::uint32_t D3DTextureCube = 0x2;
// D3D_LoadTexture flags.
inline constexpr DWORD D3DLoadFresh = 0x1;

struct PendingImage {
  ImageBytes bytes;
  DWORD byte_count = 0;
  RECT rect{};
};

class D3DTexture final : public D3DLiveObject {
 public:
  D3DTexture();
  D3DTexture(const D3DTexture&) = delete;
  D3DTexture& operator=(const D3DTexture&) = delete;

  // The new count; at zero the texture is destroyed.
  int Release();
  // Copies the path and enters the texture in the name map under its upper-cased form
  // (a null or empty path takes it out). True when the path copy exists.
  bool SetKey(const WCHAR* path);
  void RemoveKey();
  // S_OK, or E_OUTOFMEMORY for a null text.
  HRESULT SetFileName(const WCHAR* text);

  HRESULT CreateFromFileInMemory(const void* data, UINT byte_count, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                 const WCHAR* name);
  HRESULT CreateCubeTex(const void* data, UINT byte_count);
  // An empty texture (render target, work texture): flags become D3DTextureMadeEmpty.
  HRESULT Create(UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool);

  HRESULT Load(const void* data, UINT byte_count, const RECT* destination);
  HRESULT LoadImageAt(const WCHAR* path, int x, int y);
  HRESULT AddPendingImage(const WCHAR* path, int x, int y);
  HRESULT ColorFill(const RECT* rect, D3DCOLOR color);

  HRESULT BackupForReset();
  HRESULT RestoreAfterReset();

  void OnLostDevice() override;
  HRESULT OnResetDevice() override;
  void DestroyForShutdown() override;
  const WCHAR* LiveName() const override { return display_name; }

  // The Direct3D texture as a plain texture (null for cubes or when there is none).
  IDirect3DTexture9* Plain() const;
  // The name failure lines show.
  const WCHAR* NameOrNoName() const;

  std::int32_t reference_count = 1;
  std::uint32_t flags = 0;
  WCHAR* path = nullptr;
  WCHAR* display_name = nullptr;
  std::u16string key;
  IDirect3DBaseTexture9* texture = nullptr;
  IDirect3DBaseTexture9* backup = nullptr;
  DWORD usage = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  D3DPOOL pool = D3DPOOL_DEFAULT;
  DWORD filter = 0;
  std::vector<PendingImage> pending_images;
  std::uint32_t surface_width = 0, surface_height = 0;
  std::uint32_t used_width = 0, used_height = 0;
  std::uint32_t image_width = 0, image_height = 0;

 private:
  ~D3DTexture();
  void RecordLevel0();
};

// Load options, set around a load and restored afterwards by their callers.
void SetTextureMipLevels(UINT levels);
UINT GetTextureMipLevels();
void SetTextureSizeDivisor(UINT divisor);
UINT GetTextureSizeDivisor();
void SetImageCacheBypass(bool bypass);
bool GetImageCacheBypass();

HRESULT D3D_LoadTexture(const WCHAR* name, D3DTexture** out, DWORD flags, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool);
HRESULT D3D_LoadCubeTexture(const WCHAR* name, D3DTexture** out);
D3DTexture* D3D_FindTexture(const WCHAR* name, DWORD flags, D3DFORMAT format);
D3DTexture* D3D_FindTextureByFileName(const WCHAR* display_name);
HRESULT D3D_CreateTexture(D3DTexture** out, UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool);
HRESULT D3D_CreateTextureFromMemory(const void* data, UINT byte_count, D3DTexture** out, D3DFORMAT format);

// The 2D blit: a screen-space quad with a source rectangle in image pixels.
HRESULT D3D_SetTexture(D3DTexture* texture, const D3DFloatRect* destination, const D3DFloatRect* source,
                       D3DCOLOR color, float rotation);
HRESULT D3D_SetTextureRect(D3DTexture* texture, const RECT* destination, const RECT* source, D3DCOLOR color,
                           float rotation);
HRESULT D3D_DrawTexturedQuad(D3DTexture* texture, DWORD fvf, const void* vertices, UINT stride);

// The vertices D3D_SetTexture draws: {x, y, z, rhw, colour, u, v} × 4 as a triangle strip.
struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);
void BuildTextureQuad(const D3DTexture* texture, const D3DFloatRect& destination, const D3DFloatRect* source,
                      D3DCOLOR color, float rotation, ScreenVertex out[4]);

// The shared helpers of the device layer's textures.
std::u16string to_upper_wstring(const WCHAR* text);
// The bytes of a texture's image file: the image-bytes cache or a private read.
ImageBytes ReadTextureBytes(const WCHAR* name, bool use_cache, DWORD* byte_count);
// The wide failure line "%S: %S \"%s\"" with an empty first part.
void LogObjectFailure(HRESULT result, const WCHAR* name);
// The format test and fallback chain: D3D_OK with the usable format, or the failure.
HRESULT ChooseSupportedFormat(D3DRESOURCETYPE type, D3DFORMAT* format);
// Empties the name map (shutdown).
void ClearTextureNameMap();
std::size_t TextureNameMapSize();

}  // namespace tovrane
