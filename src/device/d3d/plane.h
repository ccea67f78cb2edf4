// D3DPlane: a picture on the screen, a few pre-transformed vertices (normally a quad) with a
// texture or a pair of off-screen surfaces. Vertices are re-transformed on the CPU only when a
// change bit says position, pivot, scale, rotation, colour or alpha changed. Planes are
// reference counted and live in the plane set so resets and the frame loop reach them.
#pragma once

#include <cstdint>
#include <vector>

#include "device/d3d/live_set.h"
#include "device/d3d/texture.h"
#include "platform/d3dx/d3dx9.h"

namespace tovrane {

class D3DPlane;
// The per-frame function: non-zero to carry on.
using PlaneCallback = int (*)(D3DPlane* plane, double elapsed, void* user);

inline constexpr std::uint32_t PlaneHasTexture = 0x1;
inline constexpr std::uint32_t PlaneHasSurfaces = 0x2;
inline constexpr std::uint32_t PlaneHasVertices = 0x4;
inline constexpr std::uint32_t PlanePositionsChanged = 0x10000;
inline constexpr std::uint32_t PlaneColorChanged = 0x20000;
inline constexpr std::uint32_t PlaneAlphaChanged = 0x40000;
inline constexpr std::uint32_t PlaneAdvancePending = 0x80000;
inline constexpr std::uint32_t PlaneDrawnEachFrame = 0x100000;
inline constexpr std::uint32_t PlaneQuadOfCreateTexture = 0x200000;
inline constexpr std::uint32_t PlaneMirroredU = 0x400000;
inline constexpr std::uint32_t PlanePixelCentres = 0x800000;

// Load flag of D3DPlane::LoadTexture: mirror the texture coordinates horizontally.
inline constexpr DWORD PlaneLoadMirrorU = 0x400000;

inline constexpr DWORD PlaneFvfTex1 = 0x144;
inline constexpr DWORD PlaneFvfTex2 = 0x244;

class D3DPlane : public D3DLiveObject {
 public:
  D3DPlane();
  virtual ~D3DPlane();
  D3DPlane(const D3DPlane&) = delete;
  D3DPlane& operator=(const D3DPlane&) = delete;

  int Release();

  static HRESULT CreateFromFile(const WCHAR* path, D3DPlane** out, bool textured, DWORD load_flags, D3DFORMAT format,
                                D3DPOOL pool);
  static HRESULT CreateForTexture(D3DTexture* texture, D3DPlane** out, const RECT* source);
  HRESULT LoadTexture(const WCHAR* path, DWORD load_flags, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  HRESULT CreateTexture(UINT width, UINT height, DWORD usage, D3DFORMAT format, bool size_from_texture);
  HRESULT LoadImage(const WCHAR* path, D3DFORMAT format, D3DPOOL pool);
  HRESULT CreateSurfaces(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, const WCHAR* name_for_messages);
  HRESULT CreateVB(D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices, int count, DWORD usage, D3DPOOL pool);
  HRESULT ConvertToTex2();
  HRESULT UpdateVertices(bool copy_all);
  HRESULT ReleaseVertices();
  HRESULT Draw(bool set_blend);
  HRESULT Advance(double elapsed);
  // Sets the owned name (copied).
  HRESULT SetName(const WCHAR* text);
  // Replaces the alpha byte of `color`; at the next draw every vertex takes it and keeps its own
  // red, green and blue.
  void SetAlpha(BYTE alpha);

  void OnLostDevice() override;
  HRESULT OnResetDevice() override;
  void DestroyForShutdown() override { delete this; }
  const WCHAR* LiveName() const override { return name; }

  std::int32_t reference_count = 1;
  std::uint32_t flags = 0;
  WCHAR* name = nullptr;
  IDirect3DSurface9* video_surface = nullptr;
  IDirect3DSurface9* system_surface = nullptr;
  PALETTEENTRY palette[256]{};
  D3DPRIMITIVETYPE primitive_type = D3DPT_POINTLIST;
  std::int32_t vertex_stride = 0;
  DWORD fvf = 0;
  std::vector<BYTE> vertex_copy;
  IDirect3DVertexBuffer9* vertex_buffer = nullptr;
  std::int32_t vertex_count = 0;
  D3DTexture* texture = nullptr;
  D3DPOOL surface_pool = D3DPOOL_DEFAULT;
  PlaneCallback callback = nullptr;
  void* user_data = nullptr;
  float bounds[4]{};
  float position[3]{};
  std::int32_t content_width = 0, content_height = 0;
  float pivot[2]{};
  float scale[2]{1.0f, 1.0f};
  float rotation = 0;
  D3DCOLOR color = 0xFFFFFFFF;
  D3DTEXTUREFILTERTYPE texture_filter = D3DTEXF_NONE;
  D3DBLEND source_blend = D3DBLEND_SRCALPHA;
  D3DBLEND destination_blend = D3DBLEND_INVSRCALPHA;

 private:
  void DropTexture();
  void ReleaseSurfaces();
  void LogFailure(HRESULT hr) const;
  HRESULT MakeQuad(float w, float h, float u_max, float v_max, bool mirrored, D3DPOOL pool);
};

// The frame loop's two phases over the plane set: advance every plane with a callback once,
// then draw every plane marked for drawing, in set order.
void AdvancePlanes(double elapsed);
void DrawPlanes();

}  // namespace tovrane
